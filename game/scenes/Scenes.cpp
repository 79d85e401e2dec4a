#include "game/scenes/Scenes.h"

#include "engine/scene/SceneGraph.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelScene.h"
#include "game/scenes/MenuScene.h"

namespace tarrowin {

void RegisterScenes(eng::SceneGraph& scenes) {
    scenes.RegisterScene({"menu", "scenes/menu", [](eng::SceneGraph& g) { BuildMenuScene(g); }});
    for (int i = 0; i < kLevelCount; ++i) {
        std::string name = "level" + std::to_string(i + 1);
        scenes.RegisterScene({name, "scenes/" + name, [i](eng::SceneGraph& g) { BuildLevelScene(g, i); }});
    }
}

}  // namespace tarrowin
