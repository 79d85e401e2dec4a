#include "game/scenes/Scenes.h"

#include "engine/scene/SceneGraph.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelScene.h"

namespace tarrowin {

void RegisterScenes(eng::SceneGraph& scenes) {
    // The menu scene stands almost empty until the front end is built: the
    // managers that outlive scenes are made here.
    scenes.RegisterScene({"menu", "scenes/menu", [](eng::SceneGraph& g) {
                              g.CreateNode("Menu");
                              BuildPersistentManagers(g);
                          }});
    for (int i = 0; i < kLevelCount; ++i) {
        std::string name = "level" + std::to_string(i + 1);
        scenes.RegisterScene({name, "scenes/" + name, [i](eng::SceneGraph& g) { BuildLevelScene(g, i); }});
    }
}

}  // namespace tarrowin
