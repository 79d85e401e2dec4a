#pragma once
// Registers the game's scenes in build order: the menu at build index 0, the
// level with index i at build index i + 1 (named "level" + (i + 1)).
namespace eng {
class SceneGraph;
}

namespace tarrowin {

void RegisterScenes(eng::SceneGraph& scenes);

}  // namespace tarrowin
