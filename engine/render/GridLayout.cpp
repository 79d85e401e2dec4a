/*
 * Places a node's active UIRect children in rows, left to right and top to bottom, and reports the
 * size such a grid needs. Counting and placing apply the same child test, so the measured rows
 * match those laid out. Nothing is cached except the warning flag.
 */
#include "engine/render/GridLayout.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/UIRect.h"
#include "engine/scene/Node.h"

namespace eng {

int GridLayout::Columns() const {
    if (columns >= 1) return columns;
    // Layout may run often, so each component warns once. Returning 1 also keeps the divisions by
    // the column count valid.
    if (!warned_) {
        warned_ = true;
        Log::Warning("GridLayout on '", GetNode() ? GetNode()->name : std::string(), "' has ", columns,
                     " columns; laying out 1.");
    }
    return 1;
}

int GridLayout::CellCount() const {
    if (!GetNode()) return 0;
    int n = 0;
    for (const Node* child : GetNode()->Children())
        if (child->ActiveSelf() && child->GetComponent<UIRect>()) ++n;
    return n;
}

int GridLayout::Rows() const {
    const int cols = Columns();
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, and no cells give 0.
    return (CellCount() + cols - 1) / cols;
}

float GridLayout::MinHeight() const {
    const int rows = Rows();
    // Without the clamp, an empty grid would subtract one spacing.
    return padding.top + padding.bottom + float(rows) * cellSize.y + float(std::max(rows - 1, 0)) * spacing.y;
}

float GridLayout::MinWidth() const {
    const int cols = Columns();
    return padding.left + padding.right + float(cols) * cellSize.x + float(cols - 1) * spacing.x;
}

void GridLayout::LayoutNow() {
    if (!GetNode()) return;
    const int cols = Columns();
    const int used = std::min(cols, CellCount());
    // The width of the columns actually filled, so a short single row centres.
    const float blockWidth = float(used) * cellSize.x + float(std::max(used - 1, 0)) * spacing.x;
    float anchorX = 0.0f, startX = padding.left;
    if (alignment == GridAlign::Center) {
        anchorX = 0.5f;
        // Relative to the middle anchor: padding 10 left and 30 right with a block of 200 starts
        // at -110, so unequal padding shifts the centre by -10.
        startX = (padding.left - padding.right - blockWidth) * 0.5f;
    } else if (alignment == GridAlign::Right) {
        anchorX = 1.0f;
        startX = -padding.right - blockWidth;
    }
    int i = 0;
    for (Node* child : GetNode()->Children()) {
        if (!child->ActiveSelf()) continue;
        UIRect* r = child->GetComponent<UIRect>();
        if (!r) continue;
        const int row = i / cols, col = i % cols;
        r->anchorMin = r->anchorMax = {anchorX, 1.0f};
        r->sizeDelta = cellSize;
        // Positions refer to the pivot, so its share of the cell is added. Column 2 with cells of
        // 100, spacing 10 and pivot 0.5 adds 220 + 50 to startX. Y grows upward, hence the minus.
        r->anchoredPosition = {startX + float(col) * (cellSize.x + spacing.x) + r->pivot.x * cellSize.x,
                               -(padding.top + float(row) * (cellSize.y + spacing.y) + (1.0f - r->pivot.y) * cellSize.y)};
        ++i;
    }
}

namespace ui {
void ForceLayouts(Node* root) {
    if (!root) return;
    for (const auto& c : root->Components())
        if (auto* g = dynamic_cast<GridLayout*>(c.get())) g->LayoutNow();
    // Parents are laid out before their children.
    for (Node* child : root->Children()) ForceLayouts(child);
}
}  // namespace ui

}  // namespace eng
