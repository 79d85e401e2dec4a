#include "game/scenes/Scenes.h"

#include "engine/scene/SceneGraph.h"

namespace tarrowin {

void RegisterScenes(eng::SceneGraph& scenes) {
    // The menu scene stands empty until the front end is built.
    scenes.RegisterScene({"menu", "scenes/menu", [](eng::SceneGraph& g) { g.CreateNode("Menu"); }});
}

}  // namespace tarrowin
