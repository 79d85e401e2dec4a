#pragma once
// The size of what is drawn to, in pixels: the window's framebuffer on the
// desktop, the canvas in the browser, a chosen size headless. The window
// sets it whenever the framebuffer changes; everything that turns touches
// into rays or lays out canvases reads it here.
#include "engine/core/MathTypes.h"

namespace eng::Screen {

// Never zero in either direction; the headless default is a portrait phone.
Vec2 Size();
void SetSize(Vec2 pixels);
inline float Width() { return Size().x; }
inline float Height() { return Size().y; }
inline bool IsPortrait() { return Size().y >= Size().x; }

}  // namespace eng::Screen
