#pragma once
// Pictures the front end draws for itself, off-screen on the CPU: a look's
// store icon (the snake coiled in its colours, seen from above), the
// placeholder for looks not owned, the padlock, and the rounded frames the
// tiles and panels use. Each is made once and kept by name.
#include "engine/render/Texture.h"
#include "game/frontend/SnakeLookAsset.h"

namespace tarrowin::pictures {

// The look's head and body colours laid along a spiral, head on top.
eng::TextureRef LookIcon(const SnakeLookAsset& look, int size = 160);
// The same picture drawn anew, never kept (for the benchmark).
eng::TextureRef RenderLookIcon(const SnakeLookAsset& look, int size = 160);
// A grey coil: what a look not yet owned shows.
eng::TextureRef UnknownLook(int size = 160);
eng::TextureRef Padlock(int size = 96);
// A white tick, for the equipped mark.
eng::TextureRef Tick(int size = 64);
// A rounded rectangle: filled, or only its border of `border` pixels.
eng::TextureRef RoundedBox(int width, int height, int radius, int border = 0);

}  // namespace tarrowin::pictures
