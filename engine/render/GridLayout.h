#pragma once
// Lays the active children of its node (those with a UIRect) out in cells,
// row by row from the top, left to right, with a fixed number of columns.
// Children keep their pivots; their anchors move to the grid's top edge and
// their size becomes the cell size. The grid lays out every LateUpdate and
// on LayoutNow; ui::ForceLayouts does a whole subtree at once.
#include <cstdint>

#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"

namespace eng {

class Node;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Where the block of columns sits across the grid's rectangle.
enum class GridAlign : uint8_t { Left, Center, Right };

class GridLayout final : public ComponentOf<GridLayout> {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Padding padding;
    int columns = 1;  // below 1 counts as 1, with a warning
    GridAlign alignment = GridAlign::Left;

    void LateUpdate() override { LayoutNow(); }
    void LayoutNow();

    // Children that take a cell: active, with a UIRect.
    int CellCount() const;
    int Rows() const;
    // The height that fits every row, padding included; likewise the width
    // of a full row.
    float MinHeight() const;
    float MinWidth() const;

private:
    int Columns() const;
    mutable bool warned_ = false;
};

namespace ui {
// Lays out every grid in the subtree now, inactive ones included, parents first.
void ForceLayouts(Node* root);
}  // namespace ui

}  // namespace eng
