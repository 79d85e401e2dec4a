#pragma once
// Keys and a gamepad on the UI: the selected control (ui::Selected) is the
// focus. Arrows (or the pad's d-pad) move it to the nearest reachable
// control ahead in that direction (in line with the focus, or wholly past
// its far edge and aside by at most the focus's own size), or leave it where
// it is when there is none; Enter (the pad's A)
// presses it; on a focused slider Left and Right move the value instead. A control is reachable when
// it is interactable and a tap at its centre would land on it, so what a
// dialogue or an overlay covers cannot take the focus.
//
// The focus ring shows only after a key moved or pressed the focus; the
// pointer hides it again. Mouse hover is tracked here too, for the tint.
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/Rect.h"

namespace eng {

class InputState;
class Node;

namespace ui {

// Every reachable control, in no particular order.
void Reachable(Vec2 screenSize, std::vector<Node*>& out);
bool IsReachable(const Node* node, Vec2 screenSize);
// The first control under `root` (itself included) that keys could press,
// in the order the tree was built, among active nodes; null when none. A
// screen that opens gives it the focus.
Node* FirstControl(Node* root);
// Moves the focus one step in `direction` (screen axes, y up). With no
// reachable focus it takes the top-left reachable control. False when
// nothing changed.
bool MoveFocus(Vec2 direction, Vec2 screenSize);
// The focus's rectangle in screen pixels; false without a focus.
bool FocusRect(Vec2 screenSize, Rect& out);

bool FocusVisible();
void SetFocusVisible(bool visible);

// Once per frame after the pointer: arrows move, Enter presses, sliders
// take Left and Right; the mouse hovering over a button is noted.
void NavigateWithKeys(InputState& input, Vec2 screenSize);

// The button under the mouse (null when none, or a touch screen).
Node* Hovered();

}  // namespace ui
}  // namespace eng
