#pragma once
// The game in a window: the GL ES renderer, OpenAL sound, keyboard, mouse
// and gamepad, pause on focus loss or Escape, and the screenshot and
// profile modes used by the tests and the docs.
#include <chrono>

#include "app/Options.h"

namespace tarrowin::app {

// `started` is when the process began, for the start-up figure.
int RunWindowed(const Options& options, std::chrono::steady_clock::time_point started);

}  // namespace tarrowin::app
