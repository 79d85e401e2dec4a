#pragma once
// The placement of a UI element inside its parent's rectangle, in canvas
// units: anchors (fractions of the parent), a pivot (a fraction of the
// element), the pivot's offset from the anchors, and the size beyond the
// anchors' span. Anchors at one point give a fixed size; anchors at the
// parent's corners with a zero size stretch the element over it.
#include "engine/core/MathTypes.h"
#include "engine/render/Rect.h"
#include "engine/scene/Component.h"

namespace eng {

class Canvas;
class Node;

class UIRect final : public ComponentOf<UIRect> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    Rect Compute(const Rect& parent) const;
    void Stretch();  // cover the parent exactly
    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
};

namespace ui {
// The outermost canvas above the node (itself included), or null.
Canvas* RootCanvasOf(const Node* node);
// The node's rectangle in canvas units for a canvas of `canvasSize`. The
// root canvas node covers the canvas; a node without a UIRect takes its
// parent's rectangle. A node outside every canvas is measured against the
// canvas rectangle from its top node.
Rect RectOf(const Node* node, Vec2 canvasSize);
}  // namespace ui

}  // namespace eng
