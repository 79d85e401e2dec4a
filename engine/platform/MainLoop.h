#pragma once
// One per-frame callback drives the game on every platform: natively a plain
// loop, in the browser the page's animation frames (the page owns the loop,
// so this returns at once there and the callback keeps being called).
#include <functional>

namespace eng::platform {

// Calls `frame` until it returns false.
void RunMainLoop(std::function<bool()> frame);

}  // namespace eng::platform
