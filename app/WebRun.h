#pragma once
// The game on a web page: the canvas's WebGL2 context through the GL ES
// renderer, OpenAL sound (Web Audio underneath, resumed by the page's "Tap
// to play"), touches, mouse, keys and gamepads from the page, pause when the
// page is hidden or loses focus, saves synced to browser storage. Returns at
// once: the page's animation frames run the loop from then on.
#include "app/Options.h"

namespace tarrowin::app {

int RunOnPage(const Options& options);

}  // namespace tarrowin::app
