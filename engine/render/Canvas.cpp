/*
 * Registers canvases for drawing and works out how many pixels one canvas unit covers, the factor
 * behind the header's size and point conversions. Each early return gives a positive scale, since
 * those conversions divide by it.
 */
#include "engine/render/Canvas.h"

#include <algorithm>
#include <cmath>

namespace eng {

Canvas::~Canvas() { RenderRegistry::Get().canvases_.Remove(slot_); }
void Canvas::Awake() { RenderRegistry::Get().canvases_.Add(this, slot_); }

float Canvas::ScaleFor(Vec2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // A minimised window or an unset reference would divide by zero.
    if (!(screen.x > 0 && screen.y > 0 && referenceResolution.x > 0 && referenceResolution.y > 0)) return 1.0f;
    const float sx = screen.x / referenceResolution.x;
    const float sy = screen.y / referenceResolution.y;
    switch (scaleMode) {
        case CanvasScaleMode::Expand: return std::min(sx, sy);
        case CanvasScaleMode::Shrink: return std::max(sx, sy);
        default: {
            const float t = math::Clamp01(matchWidthOrHeight);
            // Blending logarithms gives a geometric mean: scales 4 and 1 at t = 0.5 yield 2, not
            // 2.5.
            return std::exp2(math::LerpUnclamped(std::log2(sx), std::log2(sy), t));
        }
    }
}

}  // namespace eng
