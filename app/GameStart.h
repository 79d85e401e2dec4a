#pragma once
// What every way of running the game starts with: the player's stored
// preferences opened in the data folder, and the scenes registered with the
// one the command line asks for loaded.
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

// Registers every scene and loads build index `level` (a level number from
// the command line), or the menu for 0, -1 or a level this build lacks
// (with an error line). Returns the build index loaded.
int StartScenes(eng::SceneGraph& scenes, int level);

// A frame-rate counter in the window's top-left corner, over every screen
// and kept across scene loads: frames per second and the mean frame time of
// the last half second of real time.
void AddFrameRateCounter(eng::SceneGraph& scenes);

}  // namespace tarrowin::app
