/*
 * Sets up what a run needs before its first frame: the preferences store becomes the current one,
 * the platform services are installed, then StartScenes registers and loads the scenes. The first
 * two are guard objects whose destructors undo their work, so the order of declaration matters.
 * Callers create the preferences before the services; C++ destroys them in reverse, and an outcome
 * delivered while the services close still finds the store current.
 */
#include "app/GameStart.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/time/Time.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/DataFolder.h"
#include "engine/services/MainThread.h"
#include "game/journal/JournalScreens.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/UIKit.h"
#include "game/services/ServiceScreens.h"
#include "game/services/ServicesConfig.h"
#include "game/world/SessionManager.h"

namespace tarrowin::app {

// SetCurrent hands back the store it replaces, which the destructor reinstates. store_ is declared
// before previous_, so it is fully built by the time its address is passed on.
StoredPreferences::StoredPreferences()
    : store_(eng::DataFolder::File("prefs.json")), previous_(eng::KeyValueStore::SetCurrent(&store_)) {}

StoredPreferences::~StoredPreferences() {
    store_.Flush();
    eng::KeyValueStore::SetCurrent(previous_);
}

namespace {

eng::services::LocalGamesService::Settings GamesSettings(const PlatformServices::Settings& s) {
    eng::services::LocalGamesService::Settings g;
    g.player = s.player;
    g.signInFails = s.signInFails;
    g.boards = ServicesConfig::Get().Boards();
    return g;
}

}  // namespace

PlatformServices::PlatformServices(Settings settings)
    : games_(GamesSettings(settings)),
      ads_(ServicesConfig::Get().houseBanner),
      links_(settings.links ? std::move(settings.links) : std::make_unique<eng::services::LoggedLinks>()) {
    // Install is given plain pointers to members of this object. That is why the class cannot be
    // copied or moved, and why the destructor clears each slot before the members go.
    eng::services::GamesService::Install(&games_);
    eng::services::Advertising::Install(&ads_);
    eng::services::PushMessages::Install(&push_);
    eng::services::Links::Install(links_.get());
}

PlatformServices::~PlatformServices() {
    // Outcomes that arrived after the last frame (a run's last post) are
    // still told; anything they start is dropped with the services.
    eng::services::MainThread::DeliverPending();
    eng::services::GamesService::Install(nullptr);
    eng::services::Advertising::Install(nullptr);
    eng::services::PushMessages::Install(nullptr);
    eng::services::Links::Install(nullptr);
    eng::services::MainThread::Discard();
}

int StartScenes(eng::SceneGraph& scenes, int level, bool diagnostics) {
    RegisterScenes(scenes);
    EnsureJournalCanvas(scenes, {.diagnostics = diagnostics});
    // Level numbers are build indices, with the menu at 0: level 3 loads index 3, and
    // lastLevelPlayed, which counts from zero, becomes 2. Negative levels fall back to the menu
    // without an error line.
    int start = level > 0 ? level : 0;
    if (!scenes.SceneAt(start)) {
        eng::Log::Error("There is no level ", level, " in this build; starting the menu instead.");
        start = 0;
    }
    scenes.LoadSceneNow(start);
    // A level opened straight from the command line (or a link's ?level=)
    // is the level played: its run's score goes to its own board, and the
    // menu comes back on it.
    if (start > 0)
        if (SessionManager* session = SessionManager::Instance.Get()) session->lastLevelPlayed = start - 1;
    BuildServiceManagers(scenes);
    return start;
}

namespace {

class FrameRateCounter final : public eng::ComponentOf<FrameRateCounter> {
public:
    eng::Ref<eng::UIText> text;
    void Update() override {
        elapsed_ += eng::Time::UnscaledDeltaTime();
        ++frames_;
        // Waiting for half a second also keeps both divisions below away from zero. 30 frames in
        // 0.5 s give "60 fps 16.7 ms".
        if (elapsed_ < 0.5f) return;
        char line[32];
        std::snprintf(line, sizeof line, "%.0f fps %.1f ms", frames_ / elapsed_, 1000.0f * elapsed_ / frames_);
        if (eng::UIText* t = text.Get()) t->text.assign(line);  // within the string's room: no allocation
        elapsed_ = 0;
        frames_ = 0;
    }
    void RemapReferences(const eng::CloneMap& map) override { text = map.Map(text); }

private:
    float elapsed_ = 0;
    int frames_ = 0;
};

}  // namespace

void AddFrameRateCounter(eng::SceneGraph& scenes) {
    eng::Node* root = scenes.CreateNode("Diagnostics");
    root->AddComponentWith<eng::Canvas>([](eng::Canvas& c) {
        c.matchWidthOrHeight = 0.5f;
        c.sortOrder = 1000;  // over every screen
    });
    root->AddComponent<eng::UIRect>();
    eng::UIText* text = uikit::Label(scenes, root, "Frame Rate", "-- fps", 34, {0, 1}, {420, 60}, {220, -40});
    text->alignment = eng::TextAnchor::MiddleLeft;
    text->raycastTarget = false;
    // The counter's buffer holds 31 characters and a terminator, so later assigns fit in this
    // room.
    text->text.reserve(31);
    root->AddComponentWith<FrameRateCounter>([&](FrameRateCounter& f) { f.text = text; });
    scenes.MarkPersistent(root);
}

}  // namespace tarrowin::app
