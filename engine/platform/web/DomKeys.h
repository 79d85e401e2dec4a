#pragma once
// The browser's KeyboardEvent.code ("KeyA", "ArrowLeft", "Enter"...) to the
// engine's key: the physical key, whatever the keyboard layout prints on it.
// Anything the game does not read is Key::None. Plain text, so it is tested
// on the desktop too.
#include <string_view>

#include "engine/input/Key.h"

namespace eng::platform {

Key KeyFromDomCode(std::string_view code);

}  // namespace eng::platform
