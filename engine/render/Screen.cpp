/*
 * Holds the one shared drawing size and keeps both sides at least 1 pixel.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace eng::Screen {
namespace {
Vec2 g_size{1080, 1920};
}

Vec2 Size() { return g_size; }

void SetSize(Vec2 pixels) { g_size = Vec2(std::max(pixels.x, 1.0f), std::max(pixels.y, 1.0f)); }

}  // namespace eng::Screen
