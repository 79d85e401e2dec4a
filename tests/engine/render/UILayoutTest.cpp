/*
 * Checks the arithmetic that turns anchors, canvas scale, screen groups and grid settings into
 * rectangles and opacities, without drawing anything. The fixture supplies a scene with one canvas
 * node, and tests hang nodes below it and ask for their rectangles at a given canvas size.
 * Coordinates are canvas units with the origin at the bottom left, so a higher y is nearer the
 * top.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/GridLayout.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/UIRect.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

struct UIFixture : ::testing::Test {
    SceneGraph scene;
    Node* canvasNode = scene.CreateNode("canvas");
    Canvas* canvas = canvasNode->AddComponent<Canvas>();

    // With anchors apart, the size is added to the span between them; with both anchors on one
    // point, it is the size itself. The position moves the pivot away from the anchors.
    UIRect* AddRect(Node* n, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
        auto* r = n->AddComponent<UIRect>();
        r->anchorMin = aMin;
        r->anchorMax = aMax;
        r->pivot = pivot;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }
};

}  // namespace

TEST(CanvasScale, FitsTheReferenceToPortraitAndLandscapeWindows) {
    struct Case {
        CanvasScaleMode mode;
        float match;
        Vec2 screen;
        float scale;
    };
    const Vec2 ref{1080, 1920};
    // For a 1920 x 1080 window the width ratio is 1920/1080 = 1.78 and the height ratio 1080/1920
    // = 0.56. A match of 0 takes the first and 1 the second, while Expand takes the smaller ratio
    // and Shrink the larger.
    const Case cases[] = {
        {CanvasScaleMode::MatchWidthOrHeight, 0.0f, {540, 960}, 0.5f},
        {CanvasScaleMode::MatchWidthOrHeight, 0.0f, {1920, 1080}, 1920.0f / 1080.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 1.0f, {1920, 1080}, 1080.0f / 1920.0f},
        // Half way blends in log space: sqrt(sx * sy).
        {CanvasScaleMode::MatchWidthOrHeight, 0.5f, {1920, 1080}, 1.0f},
        {CanvasScaleMode::Expand, 0.0f, {1920, 1080}, 1080.0f / 1920.0f},
        {CanvasScaleMode::Expand, 0.0f, {720, 1920}, 720.0f / 1080.0f},
        {CanvasScaleMode::Shrink, 0.0f, {1920, 1080}, 1920.0f / 1080.0f},
        {CanvasScaleMode::ConstantPixelSize, 0.0f, {1920, 1080}, 2.0f},
        {CanvasScaleMode::Expand, 0.0f, {0, 0}, 1.0f},  // minimised window
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.referenceResolution = ref;
        canvas.scaleMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        // Set for all the rows, though only ConstantPixelSize may answer with it; a mode that
        // wrongly multiplied it in would come out doubled.
        canvas.scaleFactor = 2.0f;
        EXPECT_NEAR(canvas.ScaleFor(c.screen), c.scale, 1e-4f) << int(c.mode) << " " << c.screen.x << "x" << c.screen.y;
    }
}

TEST_F(UIFixture, RectsFollowTheirAnchorsInPortraitAndLandscape) {
    canvas->scaleMode = CanvasScaleMode::Expand;
    // A panel inset 40 units from every edge; a button in its bottom-right
    // corner; a label centred at the top of the canvas.
    Node* panel = scene.CreateNode("panel", canvasNode);
    // The negative size shrinks the stretched rectangle: 1080 - 80 = 1000 wide, and the centred
    // pivot leaves 40 on each side.
    AddRect(panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -80});
    Node* button = scene.CreateNode("button", panel);
    // The panel's bottom-right corner is (1040, 40). The offset puts the button's own corner at
    // (1020, 60), and a width of 200 then starts it at 820.
    AddRect(button, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 100});
    Node* label = scene.CreateNode("label", canvasNode);
    AddRect(label, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {300, 50});
    Node* plain = scene.CreateNode("plain", button);  // no UIRect: its parent's rectangle

    // The scale is 0.5 here, so 540 x 960 pixels make 1080 x 1920 units.
    const Vec2 portrait = canvas->SizeFor({540, 960});
    ExpectRect(Rect{0, 0, portrait.x, portrait.y}, 0, 0, 1080, 1920);
    ExpectRect(ui::RectOf(panel, portrait), 40, 40, 1000, 1840);
    ExpectRect(ui::RectOf(button, portrait), 820, 60, 200, 100);
    ExpectRect(ui::RectOf(label, portrait), 390, 1860, 300, 50);
    ExpectRect(ui::RectOf(plain, portrait), 820, 60, 200, 100);

    const Vec2 landscape = canvas->SizeFor({1920, 1080});
    // Expand scales by the height ratio 0.5625, which keeps the height at 1920 units and widens
    // the canvas to about 3413.
    const float w = 1920.0f / (1080.0f / 1920.0f);
    ExpectRect(Rect{0, 0, landscape.x, landscape.y}, 0, 0, w, 1920);
    ExpectRect(ui::RectOf(panel, landscape), 40, 40, w - 80, 1840);
    ExpectRect(ui::RectOf(button, landscape), w - 260, 60, 200, 100);
    ExpectRect(ui::RectOf(label, landscape), w / 2 - 150, 1860, 300, 50);
}

TEST_F(UIFixture, ScreenGroupOpacityIsTheProductOfTheGroupsAbove) {
    Node* outer = scene.CreateNode("outer", canvasNode);
    Node* middle = scene.CreateNode("middle", outer);
    Node* inner = scene.CreateNode("inner", middle);
    Node* leaf = scene.CreateNode("leaf", inner);
    auto* a = outer->AddComponent<ScreenGroup>();
    auto* b = inner->AddComponent<ScreenGroup>();
    a->opacity = 0.5f;
    b->opacity = 0.4f;
    // The middle node has no group and passes its parent's value through: 0.5 * 0.4 = 0.2.
    EXPECT_FLOAT_EQ(ScreenGroup::EffectiveOpacity(leaf), 0.2f);
    EXPECT_FLOAT_EQ(ScreenGroup::EffectiveOpacity(middle), 0.5f);
    EXPECT_FLOAT_EQ(ScreenGroup::EffectiveOpacity(canvasNode), 1.0f);

    b->opacity = 1.7f;  // a tween's overshoot counts as fully opaque
    EXPECT_FLOAT_EQ(ScreenGroup::EffectiveOpacity(leaf), 0.5f);
    a->enabled = false;
    // The disabled outer group drops out of the product, leaving only the inner one, which is
    // clamped to 1.
    EXPECT_FLOAT_EQ(ScreenGroup::EffectiveOpacity(leaf), 1.0f);

    b->interactable = false;
    EXPECT_FALSE(ScreenGroup::EffectiveInteractable(leaf));
    EXPECT_TRUE(ScreenGroup::EffectiveInteractable(middle));

    // Called on the component, yet it switches the whole node off, as the next check shows.
    b->SetActive(false);
    EXPECT_FALSE(inner->ActiveSelf());
    EXPECT_FALSE(b->IsActive());
}

TEST_F(UIFixture, GridPlacesActiveChildrenRowByRowAndFitsItsHeight) {
    Node* gridNode = scene.CreateNode("grid", canvasNode);
    AddRect(gridNode, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* grid = gridNode->AddComponent<GridLayout>();
    grid->cellSize = {200, 250};
    grid->spacing = {10, 20};
    // The last two values are the space above and below the rows; only they enter the height.
    grid->padding = {5, 5, 30, 40};
    grid->columns = 3;

    struct Case {
        int children;
        float minHeight;
    };
    // rows * 250 + (rows - 1) * 20 + 30 + 40
    const Case cases[] = {{0, 70}, {1, 320}, {3, 320}, {4, 590}, {6, 590}, {7, 860}};
    // Rows are rounded up: 4 children in 3 columns need 2 rows, 2 * 250 + 20 + 70 = 590, and 7
    // need 3 rows, 750 + 40 + 70 = 860. An empty grid keeps just its padding of 70.
    for (const Case& c : cases) {
        // The loop walks a copy of the child list because RemoveNow takes nodes out of the real
        // one during the walk.
        for (Node* child : std::vector<Node*>(gridNode->Children())) scene.RemoveNow(child);
        for (int i = 0; i < c.children; ++i) {
            Node* tile = scene.CreateNode("tile", gridNode);
            tile->AddComponent<UIRect>();
        }
        EXPECT_FLOAT_EQ(grid->MinHeight(), c.minHeight) << c.children << " children";
    }

    // Seven tiles; an inactive one and one without a UIRect take no cell.
    Node* hidden = scene.CreateNode("hidden", gridNode);
    hidden->AddComponent<UIRect>();
    hidden->SetActive(false);
    scene.CreateNode("decoration", gridNode);
    EXPECT_EQ(grid->CellCount(), 7);
    EXPECT_FLOAT_EQ(grid->MinHeight(), 860);
    grid->LayoutNow();

    const Vec2 canvasSize{1080, 1920};
    // The hidden node and the decoration were added after the seven tiles, so indices 0 to 6 are
    // still the tiles.
    const auto& tiles = gridNode->Children();
    struct Cell {
        int child;
        float x, y;  // bottom-left corner in canvas units
    };
    // Top of the grid at 1920; the first row's cells start 30 below it.
    const Cell cells[] = {{0, 5, 1640}, {1, 215, 1640}, {2, 425, 1640}, {3, 5, 1370}, {6, 5, 1100}};
    // Columns step by 200 + 10 and rows by 250 + 20. The first row's bottom is 1920 - 30 - 250 =
    // 1640, the second's 1370 and the third's 1100, where tile 6 stands alone.
    for (const Cell& c : cells)
        ExpectRect(ui::RectOf(tiles[size_t(c.child)], canvasSize), c.x, c.y, 200, 250);

    // Centred, the block of three columns (620 wide) sits in the middle.
    grid->alignment = GridAlign::Center;
    grid->LayoutNow();
    // 3 * 200 + 2 * 10 = 620, so the first tile starts at 230; the equal side paddings do not
    // shift the block.
    ExpectRect(ui::RectOf(tiles[0], canvasSize), 540 - 310, 1640, 200, 250);
}

TEST_F(UIFixture, GridWithoutColumnsWarnsOnceAndUsesOne) {
    Node* gridNode = scene.CreateNode("grid", canvasNode);
    auto* grid = gridNode->AddComponent<GridLayout>();
    grid->columns = 0;
    grid->cellSize = {10, 10};
    for (int i = 0; i < 3; ++i) scene.CreateNode("tile", gridNode)->AddComponent<UIRect>();
    // Has to exist before the first MinHeight call, which may already log the warning.
    LogCapture log;
    // Three tiles in one column make three rows of 10, which also relies on spacing and padding
    // being 0 by default.
    EXPECT_FLOAT_EQ(grid->MinHeight(), 30);
    grid->LayoutNow();
    // Both calls above meet the bad column count, but only one warning may come out of them.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}
