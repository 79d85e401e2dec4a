#pragma once
// Asking for the screen as a picture: the game names a PNG file, and the
// backend that draws writes the frame into it once that frame is drawn (the
// window after its draw; a headless run has no screen and leaves the
// request waiting). One request waits at a time; a newer one replaces it.
#include <filesystem>
#include <optional>

namespace eng::capture {

void Request(const std::filesystem::path& file);
bool Pending();
// For the backend: the file to write, once; nullopt when none is asked for.
std::optional<std::filesystem::path> Take();

}  // namespace eng::capture
