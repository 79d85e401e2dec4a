#include "app/WebRun.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "app/HeldAudioBackend.h"
#include "engine/audio/openal/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/loop/Runtime.h"
#include "engine/platform/DeviceInput.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/web/WebPage.h"
#include "engine/platform/web/WebHaptics.h"
#include "engine/platform/web/WebShareSheet.h"
#include "engine/platform/web/WebStorage.h"
#include "engine/render/CaptureRequest.h"
#include "engine/render/Screen.h"
#include "engine/render/UIEvents.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/services/web/WebLinks.h"
#include "engine/storage/KeyValueStore.h"
#include "game/frontend/LevelSelector.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/FrontEndInput.h"
#include "game/scenes/PauseOverlay.h"
#include "game/snake/Autopilot.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIHitTest.h"
#include "engine/render/UIText.h"
#include "engine/render/UIImage.h"
#include "engine/render/ScreenGroup.h"
#include "game/snake/CountdownText.h"
#include "game/snake/GameManager.h"
#include "game/snake/PlayerController.h"
#include "game/snake/TutorialScript.h"
#include "game/services/ServiceScreens.h"

namespace tarrowin::app {
namespace {

EM_JS(void, tw_page_first_frame, (), {
    if (Module.twFirstFrame) Module.twFirstFrame();
});
EM_JS(void, tw_page_leave, (), {
    if (Module.twLeave) Module.twLeave();
});
EM_JS(void, tw_page_failed, (const char* message), {
    if (Module.twFailed) Module.twFailed(UTF8ToString(message));
});

std::unique_ptr<eng::AudioBackend> HeldOpenAL(HeldAudioBackend*& held) {
    auto backend = std::make_unique<HeldAudioBackend>(eng::MakeOpenALBackend());
    held = backend.get();
    return backend;
}

// Everything the page's frames use; lives until the page goes.
struct Session {
    explicit Session(const Options& o) : options(o), rt({}, HeldOpenAL(audio)), devices(rt.Input()) {}
    Options options;
    // The menu's music starts (is synthesised and uploaded) after the first
    // frame is up: the page's sound waits for a tap anyway.
    HeldAudioBackend* audio = nullptr;
    eng::Runtime rt;
    StoredPreferences preferences;
    std::unique_ptr<PlatformServices> services;
    eng::platform::DeviceInput devices;
    std::unique_ptr<eng::platform::WebPage> page;
    eng::gl::GLRenderer renderer;
    Autopilot pilot;
    std::unique_ptr<PauseControl> pause;
    eng::platform::web::WebShareSheet share;
    eng::platform::web::WebHaptics haptics;
    double last = 0;
    long frames = 0;
    std::string status;
    // With --profile: CPU milliseconds of the last frames (update and render
    // submission), kept in a ring so a long session grows nothing.
    std::array<float, 600> frameMs{};
    std::array<float, 600> updateMs{};  // the same frames less the render submission
    double drawMs = 0;
    long profiled = 0;
    // The level's opaque cover (the loading screen, the first run's help),
    // looked for once per level scene: the GameManager it came with.
    eng::Ref<GameManager> coverOf;
    eng::Ref<eng::UIImage> cover;
};
Session* g_session = nullptr;

void SaveEverything() {
    eng::KeyValueStore& store = eng::KeyValueStore::Current();
    if (store.IsDirty()) store.Flush();
    eng::platform::web::SyncSavesNow();
}

// True while the level's cover hides the whole world. Software WebGL (a
// phone without a GPU driver, the tests' SwiftShader) crawls through the
// loading pass's thousands of copies that nobody sees.
bool WorldCovered(Session& s) {
    GameManager* gm = GameManager::Instance.Get();
    if (gm != s.coverOf.Get()) {
        s.coverOf = gm;
        s.cover = nullptr;
        if (gm)
            if (const CountdownText* c = s.rt.Scene().FindObjectOfType<CountdownText>()) s.cover = c->fade;
    }
    const eng::UIImage* image = s.cover.Get();
    return image && image->IsActiveAndEnabled() &&
           image->color.w * eng::ScreenGroup::EffectiveOpacity(image->GetNode()) >= 0.999f;
}

bool Frame(Session& s) {
    s.page->BeginFrame();
    const double now = eng::platform::WebPage::Time();
    // A frame after a long stall (a hidden tab) is one ordinary frame.
    const float dt = float(std::min(now - s.last, 0.25));
    s.last = now;
    if (s.page->Hidden()) return true;
    const double t0 = eng::platform::WebPage::Time();
    if (s.pause->Paused()) {
        s.rt.Input().BeginFrame(dt);
        s.pause->PollPaused(s.rt.Input());
        s.renderer.Render(eng::Screen::Size());
    } else {
        s.drawMs = 0;
        s.rt.Tick(dt);
        if (s.options.profile) {
            const size_t i = size_t(s.profiled++ % long(s.frameMs.size()));
            s.frameMs[i] = float((eng::platform::WebPage::Time() - t0) * 1000.0);
            s.updateMs[i] = s.frameMs[i] - float(s.drawMs);
        }
    }
    if (s.frames++ == 0) {
        tw_page_first_frame();
        s.audio->Release();
    }
    return !(s.options.framesGiven && s.frames >= s.options.frames);
}

}  // namespace

int RunOnPage(const Options& o) {
    static Session s(o);
    g_session = &s;
    std::string error;
    s.page = eng::platform::WebPage::Open("#canvas", s.devices, error);
    if (!s.page || !s.renderer.Init()) {
        if (error.empty()) error = "the renderer could not start on this browser's WebGL2";
        std::fprintf(stderr, "tarrowin: %s\n", error.c_str());
        tw_page_failed(error.c_str());
        return 1;
    }
    eng::platform::web::KeepSavesSynced();
    eng::Screen::SetSize(s.page->FramebufferSize());
    // As on the desktop: the local games service (its boards in the saves
    // folder, kept in IndexedDB like the saves), the house banner, the push
    // folder, and links in a new tab.
    s.services = std::make_unique<PlatformServices>(
        PlatformServices::Settings{o.player, o.signInFails, std::make_unique<eng::services::WebLinks>(), o.scores});
    StartScenes(s.rt.Scene(), o.level, o.diagnostics);
    if (o.autopilot) s.rt.Input().Attach(s.pilot);
    s.pause = std::make_unique<PauseControl>(s.rt.Scene(), s.rt.Audio());

    s.page->onResize = [](eng::Vec2 fb) { eng::Screen::SetSize(fb); };
    s.page->onFocus = [](bool focused) { s.pause->OnFocus(focused); };
    // Hidden (another tab, the phone's home screen): a run pauses whether or
    // not the page ever had the focus, and the saves go to storage now, as
    // the browser may end a hidden page without notice.
    s.page->onVisibility = [](bool hidden) {
        if (hidden) {
            s.pause->Pause();
            SaveEverything();
        }
    };
    s.page->onContextLost = [] { SaveEverything(); };
    s.rt.onFrameStart = [] { FrontEndFrame(s.rt.Input(), eng::Screen::Size(), s.pause.get()); };
    // "Leave Tarrowin?" confirmed: the saves go to storage, then the page
    // leaves (an installed app's window closes, a tab goes back).
    MenuController::OnExit = [] {
        SaveEverything();
        tw_page_leave();
    };
    eng::ShareSheet::SetCurrent(&s.share);
    eng::Haptics::SetCurrent(&s.haptics);
    s.rt.onDraw = [] {
        const double t0 = eng::platform::WebPage::Time();
        s.renderer.SetCopiesPerMesh(WorldCovered(s) ? 1 : 0);
        s.renderer.Render(eng::Screen::Size());
        s.drawMs = (eng::platform::WebPage::Time() - t0) * 1000.0;
        // A share's capture: this very frame, as drawn.
        if (std::optional<std::filesystem::path> file = eng::capture::Take()) {
            if (s.renderer.Capture(*file)) eng::Log::Info("Saved the screen to ", file->string());
        }
    };
    s.last = eng::platform::WebPage::Time();
    eng::platform::RunMainLoop([] { return Frame(s); });
    return 0;
}

}  // namespace tarrowin::app

// For the page's scripts and the browser tests: where the game is, as JSON.
// "run": a run is being played (past its loading pass and countdown).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_status() {
    using tarrowin::app::g_session;
    if (!g_session) return "{}";
    tarrowin::app::Session& s = *g_session;
    const tarrowin::GameManager* gm = tarrowin::GameManager::Instance.Get();
    const tarrowin::PlayerController* player = s.rt.Scene().FindObjectOfType<tarrowin::PlayerController>();
    const eng::Vec3 heading = player ? player->_direction : eng::Vec3(0, 0, 0);
    // Played, not the loading pass or the countdown: the countdown's node is gone.
    const tarrowin::CountdownText* countdown = s.rt.Scene().FindObjectOfType<tarrowin::CountdownText>();
    const bool counting = countdown && countdown->countdownHost.Get();
    const bool run = tarrowin::RunInProgress() && !counting;
    const tarrowin::LevelSelector* carousel = tarrowin::LevelSelector::Instance.Get();
    const eng::services::GamesService* games = eng::services::GamesService::Active();
    // The control the keys and pads act on, by its label.
    std::string focus;
    if (const eng::Node* n = eng::ui::Selected())
        if (const eng::UIText* label = n->GetComponentInChildren<eng::UIText>()) focus = label->text;
    for (char& c : focus)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = ' ';
    char text[480];
    std::snprintf(text, sizeof text,
                  "{\"frames\":%ld,\"scene\":%d,\"run\":%s,\"over\":%s,\"paused\":%s,\"width\":%d,\"height\":%d,"
                  "\"heading\":[%.4f,%.4f],\"carousel\":%d,\"signedIn\":%s,\"focus\":\"%.60s\",\"help\":%s}",
                  s.frames, s.rt.Scene().ActiveSceneIndex(), run ? "true" : "false",
                  gm && !gm->gameRunning ? "true" : "false", s.pause && s.pause->Paused() ? "true" : "false",
                  int(eng::Screen::Width()), int(eng::Screen::Height()), double(heading.x), double(heading.z),
                  carousel ? carousel->selectedId : -1, games && games->IsAuthenticated() ? "true" : "false", focus.c_str(),
                  tarrowin::TutorialScript::Showing() ? "true" : "false");
    s.status = text;
    return s.status.c_str();
}

// Where on the page (CSS pixels from the top-left) a tap presses the
// button labelled `label` (or, for "@joystick", grabs the on-screen stick),
// as "[x,y]", or "" when nothing such is hit anywhere: the tests touch the
// screens the way a player does, in any layout.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_find_button(const char* label) {
    static std::string out;
    out.clear();
    if (!tarrowin::app::g_session) return "";
    const eng::Vec2 size = eng::Screen::Size();
    const eng::Vec2 scale = tarrowin::app::g_session->page->PixelScale();
    const float step = std::max(4.0f, std::min(size.x, size.y) / 90.0f);
    double sx = 0, sy = 0;
    int n = 0;
    for (float y = step / 2; y < size.y; y += step)
        for (float x = step / 2; x < size.x; x += step) {
            const eng::UIHit hit = eng::ui::HitTest(eng::Vec2(x, y), size);
            if (std::string_view(label) == "@joystick") {
                if (!hit.joystick) continue;
            } else {
                if (!hit.button || !hit.button->IsInteractable()) continue;
                const eng::UIText* text = hit.button->GetNode()->GetComponentInChildren<eng::UIText>();
                if (!text || text->text != label) continue;
            }
            sx += x, sy += y, ++n;
        }
    if (n == 0) return "";
    out = "[" + eng::ToText(sx / n / scale.x) + "," + eng::ToText((size.y - sy / n) / scale.y) + "]";
    return out.c_str();
}

// The games service's screen (leaderboards or achievements) as JSON: its
// rows, header first, or [] while it is closed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_service_screen() {
    static std::string out;
    const tarrowin::GamesServiceScreen* screen = tarrowin::GamesServiceScreen::Instance.Get();
    nlohmann::json rows = nlohmann::json::array();
    if (screen && screen->Shown()) rows = screen->Rows();
    out = rows.dump();
    return out.c_str();
}

// Opens a link through the installed links service, as a link button would.
extern "C" EMSCRIPTEN_KEEPALIVE int tw_open_link(const char* url) {
    eng::services::Links* links = eng::services::Links::Installed();
    return links && links->Open(url) ? 1 : 0;
}

// A stored preference as text ("" when absent), read from the game's store.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_pref(const char* key, int kind) {
    static std::string out;
    const eng::KeyValueStore& store = eng::KeyValueStore::Current();
    if (!store.HasKey(key)) return "";
    out = kind == 0 ? eng::ToText(store.GetInt(key)) : kind == 1 ? eng::ToText(store.GetFloat(key)) : store.GetString(key);
    return out.c_str();
}

// With --profile: the median and 99th percentile of the frame CPU time over
// the last frames played, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_profile() {
    static std::string out;
    if (!tarrowin::app::g_session) return "{}";
    const tarrowin::app::Session& s = *tarrowin::app::g_session;
    const size_t n = size_t(std::min<long>(s.profiled, long(s.frameMs.size())));
    auto stats = [n](const std::array<float, 600>& ring, const char* name) {
        std::vector<float> v(ring.begin(), ring.begin() + long(n));
        std::sort(v.begin(), v.end());
        auto at = [&](double p) { return v.empty() ? 0.0 : double(v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))]); };
        return std::string(",\"") + name + "MedianMs\":" + eng::ToText(at(0.5)) + ",\"" + name + "P99Ms\":" + eng::ToText(at(0.99));
    };
    out = "{\"frames\":" + eng::ToText(n) + stats(s.frameMs, "frame") + stats(s.updateMs, "update") + "}";
    return out.c_str();
}

// Flushes the store and syncs the saves; the page calls it as it goes.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_save_now() { tarrowin::app::SaveEverything(); }
