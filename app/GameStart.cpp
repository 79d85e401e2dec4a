#include "app/GameStart.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/DataFolder.h"
#include "game/journal/JournalScreens.h"
#include "game/scenes/Scenes.h"

namespace tarrowin::app {

StoredPreferences::StoredPreferences()
    : store_(eng::DataFolder::File("prefs.json")), previous_(eng::KeyValueStore::SetCurrent(&store_)) {}

StoredPreferences::~StoredPreferences() {
    store_.Flush();
    eng::KeyValueStore::SetCurrent(previous_);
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
    return start;
}

}  // namespace tarrowin::app
