#pragma once
// What every way of running the game starts with: the player's stored
// preferences opened in the data folder, the platform services installed,
// and the scenes registered with the one the command line asks for loaded.
#include <memory>
#include <optional>
#include <string>

#include "engine/services/FolderPushMessages.h"
#include "engine/services/HouseAdvertising.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpGamesService.h"
#include "engine/services/Links.h"
#include "engine/services/LocalGamesService.h"
#include "engine/storage/KeyValueStore.h"

namespace eng {
class SceneGraph;
}

namespace tarrowin::app {

// Current while it lives; flushed and put back when it goes.
class StoredPreferences {
public:
    StoredPreferences();
    ~StoredPreferences();
    StoredPreferences(const StoredPreferences&) = delete;
    StoredPreferences& operator=(const StoredPreferences&) = delete;
    eng::KeyValueStore& Store() { return store_; }

private:
    eng::KeyValueStore store_;
    eng::KeyValueStore* previous_;
};

// The platform services, installed while it lives: the games service (the
// scores server when one is named, with the local boards in the data folder
// behind it for a launch that cannot reach it; else the local boards alone),
// the house banner, pushed messages read from the data folder, and `links`
// (null: links are only logged, for runs without a desktop).
class PlatformServices {
public:
    struct Settings {
        std::string player = "Local Player";
        bool signInFails = false;
        std::unique_ptr<eng::services::Links> links;
        // The scores server's address; "" for none; unset: data/services.json's.
        std::optional<std::string> scoresUrl;
    };
    explicit PlatformServices(Settings settings);
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;
    eng::services::LocalGamesService& Games() { return games_; }
    // The scores server's backend; null when no server is named.
    eng::services::HttpGamesService* Online() { return online_.get(); }

private:
    eng::services::LocalGamesService games_;
    std::unique_ptr<eng::services::HttpClient> http_;
    std::unique_ptr<eng::services::HttpGamesService> online_;
    eng::services::HouseAdvertising ads_;
    eng::services::FolderPushMessages push_;
    std::unique_ptr<eng::services::Links> links_;
};

// Registers every scene, makes the journal's canvas (it survives every scene
// load; `diagnostics` adds its diagnostic keys) and the services' managers
// that live for the whole launch, and loads build index `level` (a level
// number from the command line), or the menu for 0, -1 or a level this
// build lacks (with an error line). Returns the build index loaded.
int StartScenes(eng::SceneGraph& scenes, int level, bool diagnostics = false);

// A frame-rate counter in the window's top-left corner, over every screen
// and kept across scene loads: frames per second and the mean frame time of
// the last half second of real time.
void AddFrameRateCounter(eng::SceneGraph& scenes);

}  // namespace tarrowin::app
