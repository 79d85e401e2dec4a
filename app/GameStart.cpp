#include "app/GameStart.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/DataFolder.h"
#include "engine/services/MainThread.h"
#include "game/journal/JournalScreens.h"
#include "game/scenes/Scenes.h"
#include "game/services/ServiceScreens.h"
#include "game/services/ServicesConfig.h"

namespace tarrowin::app {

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
    int start = level > 0 ? level : 0;
    if (!scenes.SceneAt(start)) {
        eng::Log::Error("There is no level ", level, " in this build; starting the menu instead.");
        start = 0;
    }
    scenes.LoadSceneNow(start);
    BuildServiceManagers(scenes);
    return start;
}

}  // namespace tarrowin::app
