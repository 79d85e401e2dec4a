#include "app/WebRun.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/GameStart.h"
#include "engine/audio/openal/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/loop/Runtime.h"
#include "engine/platform/DeviceInput.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/web/WebPage.h"
#include "engine/platform/web/WebStorage.h"
#include "engine/render/Screen.h"
#include "engine/render/UIEvents.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/storage/KeyValueStore.h"
#include "game/scenes/PauseOverlay.h"
#include "game/snake/Autopilot.h"
#include "game/snake/GameManager.h"

namespace tarrowin::app {
namespace {

EM_JS(void, tw_page_first_frame, (), {
    if (Module.twFirstFrame) Module.twFirstFrame();
});
EM_JS(void, tw_page_failed, (const char* message), {
    if (Module.twFailed) Module.twFailed(UTF8ToString(message));
});

// Everything the page's frames use; lives until the page goes.
struct Session {
    explicit Session(const Options& o) : options(o), rt({}, eng::MakeOpenALBackend()), devices(rt.Input()) {}
    Options options;
    eng::Runtime rt;
    StoredPreferences preferences;
    eng::platform::DeviceInput devices;
    std::unique_ptr<eng::platform::WebPage> page;
    eng::gl::GLRenderer renderer;
    Autopilot pilot;
    std::unique_ptr<PauseControl> pause;
    double last = 0;
    long frames = 0;
    std::string status;
};
Session* g_session = nullptr;

void SaveEverything() {
    eng::KeyValueStore& store = eng::KeyValueStore::Current();
    if (store.IsDirty()) store.Flush();
    eng::platform::web::SyncSavesNow();
}

bool Frame(Session& s) {
    s.page->BeginFrame();
    const double now = eng::platform::WebPage::Time();
    // A frame after a long stall (a hidden tab) is one ordinary frame.
    const float dt = float(std::min(now - s.last, 0.25));
    s.last = now;
    if (s.page->Hidden()) return true;
    if (s.pause->Paused()) {
        s.rt.Input().BeginFrame(dt);
        s.pause->PollResume(s.rt.Input());
        s.renderer.Render(eng::Screen::Size());
    } else {
        s.rt.Tick(dt);
    }
    if (s.frames++ == 0) tw_page_first_frame();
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
    StartScenes(s.rt.Scene(), o.level);
    if (o.autopilot) s.rt.Input().Attach(s.pilot);
    s.pause = std::make_unique<PauseControl>(s.rt.Scene(), s.rt.Audio());

    s.page->onResize = [](eng::Vec2 fb) { eng::Screen::SetSize(fb); };
    s.page->onFocus = [](bool focused) { s.pause->OnFocus(focused); };
    s.page->onVisibility = [](bool hidden) {
        if (hidden) {
            s.pause->OnFocus(false);
            SaveEverything();
        }
    };
    s.page->onContextLost = [] { SaveEverything(); };
    s.rt.onFrameStart = [] {
        eng::InputState& in = s.rt.Input();
        eng::ui::DispatchPointer(in, eng::Screen::Size());
        if (in.GetKeyDown(eng::Key::Enter)) eng::ui::SubmitSelected();
        // A page cannot close itself: Escape only pauses.
        if (in.GetKeyDown(eng::Key::Escape)) s.pause->OnEscape();
    };
    s.rt.onDraw = [] { s.renderer.Render(eng::Screen::Size()); };
    s.last = eng::platform::WebPage::Time();
    eng::platform::RunMainLoop([] { return Frame(s); });
    return 0;
}

}  // namespace tarrowin::app

// For the page's scripts and the browser tests: where the game is, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_status() {
    using tarrowin::app::g_session;
    if (!g_session) return "{}";
    tarrowin::app::Session& s = *g_session;
    const tarrowin::GameManager* gm = tarrowin::GameManager::Instance.Get();
    char text[256];
    std::snprintf(text, sizeof text,
                  "{\"frames\":%ld,\"scene\":%d,\"run\":%s,\"over\":%s,\"paused\":%s,\"width\":%d,\"height\":%d}",
                  s.frames, s.rt.Scene().ActiveSceneIndex(), tarrowin::RunInProgress() ? "true" : "false",
                  gm && !gm->gameRunning ? "true" : "false", s.pause && s.pause->Paused() ? "true" : "false",
                  int(eng::Screen::Width()), int(eng::Screen::Height()));
    s.status = text;
    return s.status.c_str();
}

// A stored preference as text ("" when absent), read from the game's store.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_pref(const char* key, int kind) {
    static std::string out;
    const eng::KeyValueStore& store = eng::KeyValueStore::Current();
    if (!store.HasKey(key)) return "";
    out = kind == 0 ? eng::ToText(store.GetInt(key)) : kind == 1 ? eng::ToText(store.GetFloat(key)) : store.GetString(key);
    return out.c_str();
}

// Flushes the store and syncs the saves; the page calls it as it goes.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_save_now() { tarrowin::app::SaveEverything(); }
