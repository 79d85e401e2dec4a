/*
 * Works out where UI elements lie, in canvas units. RectOf finds the outermost canvas, RectBelow
 * climbs to it and applies each UIRect on the way back down, and nothing is cached, so changed
 * anchors count at the next call.
 */
#include "engine/render/UIRect.h"

#include "engine/render/Canvas.h"
#include "engine/scene/Node.h"

namespace eng {

// In a 200 by 100 parent at the origin, the default anchors, pivot and size with anchoredPosition
// (10, 0) put the pivot at (110, 50) and the corner at (60, 0).
Rect UIRect::Compute(const Rect& parent) const {
    const Vec2 lo = parent.Min() + anchorMin * parent.Size();
    const Vec2 hi = parent.Min() + anchorMax * parent.Size();
    const Vec2 size = (hi - lo) + sizeDelta;
    const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    const Vec2 min = pivotAt - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

void UIRect::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

namespace ui {

Canvas* RootCanvasOf(const Node* node) {
    Canvas* found = nullptr;
    // Does not stop at the first canvas: later finds overwrite earlier ones, so the outermost
    // wins.
    for (const Node* n = node; n; n = n->Parent())
        if (Canvas* c = n->GetComponent<Canvas>()) found = c;
    return found;
}

namespace {
Rect RectBelow(const Node* node, const Node* top, const Rect& canvasRect) {
    if (node == top || !node->Parent()) return canvasRect;
    const Rect parent = RectBelow(node->Parent(), top, canvasRect);
    const UIRect* r = node->GetComponent<UIRect>();
    return r ? r->Compute(parent) : parent;
}
}  // namespace

Rect RectOf(const Node* node, Vec2 canvasSize) {
    if (!node) return {};
    const Rect canvasRect{0, 0, canvasSize.x, canvasSize.y};
    const Canvas* canvas = RootCanvasOf(node);
    return RectBelow(node, canvas ? canvas->GetNode() : nullptr, canvasRect);
}

}  // namespace ui
}  // namespace eng
