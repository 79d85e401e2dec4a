#include "game/scenes/Scenes.h"

#include "engine/scene/SceneGraph.h"
#include "game/scenes/DailyRun.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelScene.h"
#include "game/scenes/MenuScene.h"

namespace tarrowin {

// A scene's path names it as its third piece, without the extension: the
// level selector reads a level's best-time key that way.
void RegisterScenes(eng::SceneGraph& scenes) {
    daily::Install();
    scenes.RegisterScene({"menu", "tarrowin/scenes/menu.scene", [](eng::SceneGraph& g) { BuildMenuScene(g); }});
    for (int i = 0; i < kLevelCount; ++i) {
        std::string name = "level" + std::to_string(i + 1);
        scenes.RegisterScene({name, "tarrowin/scenes/" + name + ".scene", [i](eng::SceneGraph& g) { BuildLevelScene(g, i); }});
    }
}

}  // namespace tarrowin
