#pragma once
// The page's terms in the engine's: key codes and canvas sizes. Plain
// arithmetic and text, so it is built and tested on the desktop too.
#include <string_view>

#include "engine/core/MathTypes.h"
#include "engine/input/Key.h"

namespace eng::platform {

// The browser's KeyboardEvent.code ("KeyA", "ArrowLeft", "Enter"...) to the
// engine's key: the physical key, whatever the keyboard layout prints on it.
// Anything the game does not read is Key::None.
Key KeyFromDomCode(std::string_view code);

// The device pixel ratio the canvas is drawn at: the screen's own, within
// reason (a ratio above 3 costs fill rate no eye sees; a broken one is 1).
double DrawingRatio(double devicePixelRatio);
// Framebuffer pixels for a canvas of `cssWidth` x `cssHeight` CSS pixels at
// `ratio`: rounded, at least 1 and at most 8192 a side.
Vec2 FramebufferFor(double cssWidth, double cssHeight, double ratio);

}  // namespace eng::platform
