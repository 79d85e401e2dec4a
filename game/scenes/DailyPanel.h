#pragma once
// The daily run's panel on the menu's carousel screen: today's level, the
// player's best of the day and the time until the next day's run, on one
// button that starts the run ("Daily", through the menu controller, so
// touch, mouse, keys and a gamepad all reach it).
namespace eng {
class Node;
class SceneGraph;
}  // namespace eng

namespace tarrowin {

// Builds the panel under `view` (the carousel's screen). Entering the menu
// ends any daily run: the next Play is the player's own world again. The
// caller lays the panel out.
eng::Node* BuildDailyPanel(eng::SceneGraph& g, eng::Node* view);

}  // namespace tarrowin
