#pragma once
// Touches (and the mouse, playing touch InputState::kMouseFingerId) turned
// into UI presses, once per frame after input: a touch that begins on the UI
// presses the button, starts dragging the slider or grabs the joystick under
// it (ui::HitTest), and that finger keeps what it took until it lifts:
// moving drags the slider or the stick, lifting inside the button's
// rectangle clicks it, lifting elsewhere or a cancel does not. A control
// removed mid-press is simply forgotten.
//
// The game's own touch steering asks first whether the UI took the touch.
#include "engine/core/MathTypes.h"

namespace eng {

class InputState;

namespace ui {

// Non-const: the joystick reports its axes into `input`.
void DispatchPointer(InputState& input, Vec2 screenSize);

// Whether any touch of the last dispatched frame (beginning, held or
// lifting) belongs to the UI: it began on a UI element.
bool PointerOverUI();
// The same for one finger.
bool FingerOverUI(int fingerId);

// Lets go of everything held (pressed buttons released without a click,
// sticks recentred), as when a scene is replaced.
void ResetPointers(InputState& input);

// Presses the selected button (ui::Selected) as a click would, for the
// keyboard's confirm key. False when nothing interactable is selected.
bool SubmitSelected();

}  // namespace ui
}  // namespace eng
