#pragma once
// The root of a UI tree drawn over the screen. Layout happens in canvas
// units; the canvas scales them to the window so a layout made for the
// reference resolution fits any window, in portrait or landscape:
//   MatchWidthOrHeight: blends (in log space) between fitting the width (0)
//     and fitting the height (1);
//   Expand: the whole reference area stays visible (the smaller scale);
//   Shrink: the reference area covers the window (the larger scale);
//   ConstantPixelSize: one unit is scaleFactor pixels.
// Canvases draw in ascending sortOrder; later ones cover earlier ones.
#include <cstdint>

#include "engine/core/MathTypes.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"

namespace eng {

enum class CanvasScaleMode : uint8_t { ConstantPixelSize, MatchWidthOrHeight, Expand, Shrink };

class Canvas final : public ComponentOf<Canvas> {
public:
    Canvas() = default;
    Canvas(const Canvas&) = default;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() override;
    void Awake() override;

    Vec2 referenceResolution{1080, 1920};
    CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;  // ConstantPixelSize only
    int sortOrder = 0;

    // Pixels per canvas unit for a window of `screenSize` pixels.
    float ScaleFor(Vec2 screenSize) const;
    Vec2 SizeFor(Vec2 screenSize) const { return screenSize / ScaleFor(screenSize); }
    Vec2 ScreenToCanvas(Vec2 pixels, Vec2 screenSize) const { return pixels / ScaleFor(screenSize); }
    // When it joined the registry; breaks sortOrder ties (later on top).
    uint64_t JoinOrder() const { return slot_.order; }

private:
    ListSlot slot_;
};

}  // namespace eng
