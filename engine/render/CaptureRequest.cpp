/*
 * Keeps the waiting path in one shared optional, which Take empties.
 */
#include "engine/render/CaptureRequest.h"

namespace eng::capture {
namespace {
std::optional<std::filesystem::path> g_pending;
}

void Request(const std::filesystem::path& file) { g_pending = file; }
bool Pending() { return g_pending.has_value(); }

std::optional<std::filesystem::path> Take() {
    std::optional<std::filesystem::path> file = std::move(g_pending);
    // A moved-from optional still holds a value, so Pending would stay true.
    g_pending.reset();
    return file;
}

}  // namespace eng::capture
