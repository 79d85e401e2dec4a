#pragma once
// Starting a desktop program the game does not wait for: no shell, the
// argument passed as one word, the program detached so it never lingers as
// a zombie of the game.
#include <string>

namespace eng::services {

// True once `program` (looked up in PATH) has been started with `argument`;
// otherwise false with what went wrong in `error`.
bool SpawnDetached(const std::string& program, const std::string& argument, std::string& error);

}  // namespace eng::services
