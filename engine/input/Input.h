#pragma once
// Input: what the player did this frame, as the game reads it. The module owns
// the per-frame state (touches, the primary mouse button, keyboard keys and
// the virtual axes "Horizontal" and "Vertical"), the report queue that devices
// feed, and a scripted source for tests and bots. It owns no device: the
// window, the browser page and the on-screen joystick report into it from
// their own modules.
//
// The game reads through this facade (Input::GetAxis("Horizontal") ...); the
// loop owns an InputState, which installs itself as the current one, and
// calls its BeginFrame once per frame tick before the game runs.
#include <string_view>

#include "engine/input/InputState.h"
#include "engine/input/Key.h"
#include "engine/input/ScriptedInput.h"

namespace eng::Input {

// With no current InputState every read is idle (nothing held, no touches,
// axes 0) and the first such read logs a warning.
bool GetKey(Key key);
bool GetKeyDown(Key key);
bool GetKeyUp(Key key);
bool GetMouseButton();
bool GetMouseButtonDown();
bool GetMouseButtonUp();
Vec2 MousePosition();
int TouchCount();
Touch GetTouch(int index);
float GetAxis(std::string_view name);
float GetAxisRaw(std::string_view name);

}  // namespace eng::Input
