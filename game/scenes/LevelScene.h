#pragma once
// Builds a level scene from its data: the managers that outlive scenes (made
// once, later copies remove themselves), the world, the snake, the camera,
// the clouds and the screens of a run (clock, countdown and loading cover,
// game over).
namespace eng {
class SceneGraph;
}

namespace tarrowin {

void BuildLevelScene(eng::SceneGraph& scene, int levelIndex);
// The managers every scene carries: session, audio, look collection.
void BuildPersistentManagers(eng::SceneGraph& scene);

}  // namespace tarrowin
