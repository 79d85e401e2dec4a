#pragma once
// The snake's own models: a chunky low-poly head with eyes and a rounded
// body piece. Both are white so the equipped look's materials colour them.
namespace eng {
class Node;
class SceneGraph;
}  // namespace eng

namespace tarrowin {

// The body piece template: a renderer and a sphere on the player layer,
// tagged "Enemy" (the head's own probe meets it), switched off.
eng::Node* MakeSnakePieceTemplate(eng::SceneGraph& graph);
// The head's look, added to a live head node.
void DressSnakeHead(eng::Node* head);

}  // namespace tarrowin
