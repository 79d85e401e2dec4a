#pragma once
// Which UI element a tap lands on. Canvases are searched from the top
// (highest sortOrder, then the latest made) and each tree in reverse draw
// order (last child first, children before their parent), so the first
// element found is the one drawn on top.
//
// An element can be hit when it is active, has an enabled raycast target
// (a UIImage, or a UIText with raycastTarget) whose rectangle holds the
// point, and is under no screen group that is invisible (opacity 0) or lets
// taps through. An on-screen joystick's own rectangle is a target too. The
// hit goes to the nearest button, slider or joystick on the element or above
// it. A control that is not interactable still swallows the tap:
// what lies under a disabled confirm button is not pressed instead.
#include "engine/core/MathTypes.h"

namespace eng {

class Node;
class Canvas;
class UIButton;
class UISlider;
class UIJoystick;

struct UIHit {
    Node* node = nullptr;            // the topmost element under the point
    UIButton* button = nullptr;      // the interactable button that takes the tap
    UISlider* slider = nullptr;      // or the interactable slider
    UIJoystick* joystick = nullptr;  // or the interactable joystick
    Canvas* canvas = nullptr;
    Vec2 canvasPoint{0, 0};          // the point in that canvas's units
    explicit operator bool() const { return node != nullptr; }
};

namespace ui {
// `screenPoint` in pixels from the bottom-left corner of a window of `screenSize`.
UIHit HitTest(Vec2 screenPoint, Vec2 screenSize);
}  // namespace ui

}  // namespace eng
