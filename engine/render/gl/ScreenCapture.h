#pragma once
// Pictures of what was drawn: the pixels of the default framebuffer read
// back and written as a PNG, whole or not at all.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace eng::gl {

// RGBA8 rows bottom-up, as GL reads them; the file is written top-down.
bool WritePNG(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

// Reads the framebuffer now bound for reading (call after drawing, before
// the swap). Alpha is forced opaque so the picture looks as the screen did.
std::vector<uint8_t> ReadFramebuffer(int width, int height);

// Both, with a log line naming the file on failure.
bool CaptureFramebuffer(const std::filesystem::path& file, int width, int height);

}  // namespace eng::gl
