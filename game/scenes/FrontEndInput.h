#pragma once
// What the player's hands do to the screens each frame, the same in the
// window, the browser and a scripted headless run: taps and clicks on the
// UI, arrows and Enter moving and pressing the focus, and Escape (a pad's
// Start or B) as "back": it closes an open journal list or leaderboard
// screen, pauses a run, closes a dialogue or a menu screen, leaves game
// over for the menu, and on the menu asks before quitting.
#include "engine/core/MathTypes.h"

namespace eng {
class InputState;
}

namespace tarrowin {

class PauseControl;

// After the frame's input is in, before the game runs. `pause` may be null
// (nothing can pause).
void FrontEndFrame(eng::InputState& input, eng::Vec2 screenSize, PauseControl* pause);
// Escape with no run to pause.
void GoBack();

}  // namespace tarrowin
