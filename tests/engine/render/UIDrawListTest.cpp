/*
 * Checks what BuildUIDrawList writes into a UIDrawList: one quad for each drawn picture or glyph,
 * in window pixels, with neighbouring quads gathered into commands. Most tests put a small tree of
 * elements under a canvas, call Build and read the quads back by index in drawing order, then
 * change one property and build again into the same list. The canvases are not passed to the
 * builder; it gets only the window size and the list. The last test uses neither canvas nor list
 * and checks the quads of a TextMesh in world units.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/TextMesh.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIDrawList.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/scene/SceneGraph.h"
#include "tests/support/AllocCounter.h"

using namespace eng;

namespace {

// The tolerance of 0.001 absorbs float rounding in the scaling from units to pixels. EXPECT rather
// than ASSERT lets one failure report all four fields.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what = "") {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

// The 1080 x 1920 reference canvas in a 540 x 960 window: one unit is half a pixel.
struct DrawFixture : ::testing::Test {
    // Not const, because the sort-order test resizes the window between builds.
    Vec2 screen{540, 960};
    // Declared before the node and the canvas, whose initialisers use it; members are initialised
    // in the order they are declared.
    SceneGraph scene;
    Node* canvasNode = scene.CreateNode("canvas");
    Canvas* canvas = canvasNode->AddComponent<Canvas>();
    // Reused by each Build of a test. The allocation test relies on this, since a fresh list would
    // have to grow again.
    UIDrawList list;

    // Placed by its bottom-left corner in the parent, in canvas units.
    Node* Element(const char* name, Node* parent, Vec2 corner, Vec2 size) {
        Node* n = scene.CreateNode(name, parent);
        auto* r = n->AddComponent<UIRect>();
        // With both anchors on one point the parent's size adds nothing, so sizeDelta is the whole
        // size and anchoredPosition is the offset of the corner.
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->anchoredPosition = corner;
        r->sizeDelta = size;
        return n;
    }
    UIImage* Block(const char* name, Node* parent, Vec2 corner, Vec2 size, Color color = {1, 1, 1, 1}) {
        auto* img = Element(name, parent, corner, size)->AddComponent<UIImage>();
        img->color = color;
        return img;
    }
    // Replaces the list's former content, so quad numbers taken before a Build may mean something
    // else after it.
    void Build() { BuildUIDrawList(screen, list); }
    // Quad q owns vertices q * 4 to q * 4 + 3, and vertices 0 and 2 of the four are its minimum
    // and maximum corners. Quad 1 is read from vertices 4 and 6. The index is not checked, so
    // tests assert QuadCount first.
    Rect Quad(size_t q) const {
        return Rect::FromMinMax(list.vertices[q * 4].position, list.vertices[q * 4 + 2].position);
    }
    Rect QuadUV(size_t q) const { return Rect::FromMinMax(list.vertices[q * 4].uv, list.vertices[q * 4 + 2].uv); }
    // Reads the first vertex only; the other three are not compared.
    Color QuadColor(size_t q) const { return list.vertices[q * 4].color; }
};

}  // namespace

// Walks one tree through several states. Quads are numbered in tree order, so the index of a
// picture shifts down when an earlier one stops drawing.
TEST_F(DrawFixture, OpacityNestsAndHiddenOrDisabledPartsDrawNothing) {
    Node* screenNode = Element("screen", canvasNode, {0, 0}, {1080, 1920});
    auto* outer = screenNode->AddComponent<ScreenGroup>();
    outer->opacity = 0.5f;
    Block("a", screenNode, {0, 0}, {100, 100}, {1, 0, 0, 0.8f});
    Node* panel = Element("panel", screenNode, {200, 0}, {400, 400});
    panel->AddComponent<ScreenGroup>()->opacity = 0.5f;
    Block("b", panel, {0, 0}, {100, 100}, {0, 1, 0, 0.8f});
    UIImage* frame = Block("frame", screenNode, {600, 0}, {300, 300});
    Block("inFrame", frame->GetNode(), {10, 10}, {50, 50});
    Node* hidden = Element("hidden", screenNode, {0, 600}, {300, 300});
    Block("underHidden", hidden, {0, 0}, {10, 10});

    Build();
    // The five are a, b, frame, inFrame and underHidden. The screen, panel and hidden nodes carry
    // no image and add no quad.
    ASSERT_EQ(list.QuadCount(), 5u);
    // Own alpha times the groups above: 0.8 * 0.5 = 0.4 for a, and 0.8 * 0.5 * 0.5 = 0.2 for b,
    // which sits in both groups.
    EXPECT_FLOAT_EQ(QuadColor(0).w, 0.4f);
    EXPECT_FLOAT_EQ(QuadColor(1).w, 0.2f) << "groups multiply";
    EXPECT_EQ(QuadColor(1).y, 1.0f) << "colour itself untouched";
    // The panel starts at 200 units and b at 0 inside it, so x is 200 * 0.5 = 100 pixels.
    ExpectRect(Quad(1), 100, 0, 50, 50, "in pixels, relative to its parent");

    // Two ways to hide: an inactive node takes its whole subtree along, while a disabled image
    // loses only its own quad. That leaves a, b and inFrame.
    hidden->SetActive(false);
    frame->enabled = false;
    Build();
    ASSERT_EQ(list.QuadCount(), 3u) << "a disabled image hides only itself";
    // inFrame keeps its place although the frame is not drawn: (600 + 10) * 0.5 = 305 and 10 * 0.5
    // = 5.
    ExpectRect(Quad(2), 305, 5, 25, 25);

    panel->GetComponent<ScreenGroup>()->opacity = 0.0f;
    Build();
    EXPECT_EQ(list.QuadCount(), 2u) << "a faded-out group hides its subtree";
    // The opacity is still 0 here, so b can come back only if the disabled group is ignored. Its
    // alpha is then 0.8 * 0.5 = 0.4 from the outer group alone.
    panel->GetComponent<ScreenGroup>()->enabled = false;
    Build();
    ASSERT_EQ(list.QuadCount(), 3u) << "a disabled group has no effect";
    EXPECT_FLOAT_EQ(QuadColor(1).w, 0.4f);

    canvas->enabled = false;
    Build();
    EXPECT_EQ(list.QuadCount(), 0u);
}

// Both the rect and the texture coordinates must be cut by the same fraction; cutting only the
// rect would squeeze the whole sprite into the shorter bar.
TEST_F(DrawFixture, AFilledImageShowsTheLeftPartOfItsRectAndSprite) {
    UIImage* bar = Block("bar", canvasNode, {100, 100}, {800, 40});
    bar->sprite = Texture::Solid("bar", 4, 4, {1, 1, 1, 1});
    bar->type = ImageType::Filled;
    struct Case {
        float fill;
        float shown;  // fraction drawn; 0: nothing
    };
    // Values outside 0 to 1 are clamped: -1 draws nothing and 3 draws the full bar. At 0.25 the
    // bar is 400 * 0.25 = 100 pixels wide and u runs from 0 to 0.25.
    const Case cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {3, 1}};
    for (const Case& c : cases) {
        bar->fillAmount = c.fill;
        Build();
        // An empty bar adds no quad at all, not one of zero width, so there is nothing for Quad(0)
        // to read.
        if (c.shown == 0) {
            EXPECT_EQ(list.QuadCount(), 0u) << c.fill;
            continue;
        }
        ASSERT_EQ(list.QuadCount(), 1u) << c.fill;
        ExpectRect(Quad(0), 50, 50, 400 * c.shown, 20);
        ExpectRect(QuadUV(0), 0, 0, c.shown, 1);
    }
    bar->type = ImageType::Simple;
    bar->fillAmount = 0.1f;
    Build();
    ExpectRect(QuadUV(0), 0, 0, 1, 1, "only filled images are cut");
}

// The tint is multiplied into the image's own colour as the list is built. The icon is a child
// with no button of its own, so it stays white.
TEST_F(DrawFixture, AButtonTintsItsOwnImageButNotItsChildren) {
    UIImage* img = Block("play", canvasNode, {0, 0}, {200, 100}, {0.5f, 1, 1, 1});
    auto* button = img->GetNode()->AddComponent<UIButton>();
    Block("icon", img->GetNode(), {0, 0}, {50, 50});

    button->PointerDown();
    Build();
    ASSERT_EQ(list.QuadCount(), 2u);
    EXPECT_EQ(QuadColor(0), Color(0.5f, 1, 1, 1) * button->pressedTint);
    EXPECT_EQ(QuadColor(1), Color(1, 1, 1, 1));

    // Ends the press first, so that the next build shows the disabled tint on a button that is no
    // longer held.
    button->PointerCancel();
    button->interactable = false;
    Build();
    EXPECT_EQ(QuadColor(0), Color(0.5f, 1, 1, 1) * button->disabledTint);
    button->enabled = false;
    Build();
    EXPECT_EQ(QuadColor(0), Color(0.5f, 1, 1, 1)) << "a switched-off button tints nothing";
}

// Quads may share a command only when they follow each other in drawing order and agree in kind
// and texture. Merging across something in between would change what covers what.
TEST_F(DrawFixture, NeighboursOfOneKindAndTextureShareACommand) {
    auto spriteA = Texture::Solid("a", 2, 2, {1, 1, 1, 1});
    auto spriteB = Texture::Solid("b", 2, 2, {1, 1, 1, 1});
    auto preview = std::make_shared<Material>("preview");
    for (int i = 0; i < 3; ++i) Block("solid", canvasNode, {float(i) * 100, 0}, {90, 90});
    Node* label = Element("label", canvasNode, {0, 200}, {600, 100});
    label->AddComponent<UIText>("Go")->fontSize = 40;
    // The same kind as the first three, but the label was drawn in between, so these two need a
    // command of their own.
    Block("solid", canvasNode, {0, 400}, {90, 90});
    Block("solid", canvasNode, {100, 400}, {90, 90});
    Block("a1", canvasNode, {0, 500}, {90, 90})->sprite = spriteA;
    Block("a2", canvasNode, {100, 500}, {90, 90})->sprite = spriteA;
    Block("b", canvasNode, {200, 500}, {90, 90})->sprite = spriteB;
    UIImage* pic = Block("preview", canvasNode, {0, 700}, {300, 300});
    // Uses the same texture as a1 and a2, yet the material gives it another kind and so another
    // command.
    pic->sprite = spriteA;
    pic->material = preview;

    Build();
    struct Expected {
        UIDrawKind kind;
        const Texture* texture;
        uint32_t quads;
    };
    const Texture* atlas = &Font::Default().Atlas();
    // Eleven quads in six commands. The text counts two, one for each letter of "Go".
    const Expected expected[] = {
        {UIDrawKind::Solid, nullptr, 3}, {UIDrawKind::Text, atlas, 2},          {UIDrawKind::Solid, nullptr, 2},
        {UIDrawKind::Sprite, spriteA.get(), 2}, {UIDrawKind::Sprite, spriteB.get(), 1},
        {UIDrawKind::Material, spriteA.get(), 1},
    };
    ASSERT_EQ(list.commands.size(), std::size(expected));
    // Running start of the next command. Six indices a quad give starts of 0, 18, 30, 42, 54 and
    // 60, ending at 66; a gap or an overlap would break the chain.
    uint32_t next = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const UIDrawCommand& c = list.commands[i];
        EXPECT_EQ(c.kind, expected[i].kind) << i;
        EXPECT_EQ(c.texture, expected[i].texture) << i;
        EXPECT_EQ(c.indexCount, expected[i].quads * 6) << i;
        EXPECT_EQ(c.firstIndex, next) << "commands cover the indices in order";
        next += c.indexCount;
    }
    EXPECT_EQ(list.commands.back().material, preview.get());
    EXPECT_EQ(next, list.indices.size());
    // An index past the last vertex would make a renderer read outside the buffer. ASSERT stops at
    // the first one found.
    for (uint32_t i : list.indices) ASSERT_LT(i, list.vertices.size());
}

TEST_F(DrawFixture, CanvasesScaleToTheWindowAndDrawInSortOrder) {
    // Anchored to the top-right corner, 100 units square.
    Node* corner = scene.CreateNode("corner", canvasNode);
    auto* r = corner->AddComponent<UIRect>();
    r->anchorMin = r->anchorMax = r->pivot = {1, 1};
    // With no anchoredPosition set, the element's top-right corner lies exactly on the window's.
    r->sizeDelta = {100, 100};
    corner->AddComponent<UIImage>();
    struct Case {
        Vec2 screen;
        float scale;
    };
    // The scale follows the width in all three windows. In landscape it is 1920 / 1080, about
    // 1.78, so the side is about 178 pixels; the height would give only 1080 / 1920.
    const Case cases[] = {{{540, 960}, 0.5f}, {{1080, 1920}, 1.0f}, {{1920, 1080}, 1920.0f / 1080.0f}};
    for (const Case& c : cases) {
        screen = c.screen;
        Build();
        ASSERT_EQ(list.QuadCount(), 1u);
        const float side = 100 * c.scale;
        ExpectRect(Quad(0), c.screen.x - side, c.screen.y - side, side, side, "portrait and landscape");
    }

    // A second canvas drawn under the first by its lower sort order.
    screen = {540, 960};
    Node* backNode = scene.CreateNode("back");
    auto* back = backNode->AddComponent<Canvas>();
    // At a constant factor of 3 this canvas is 180 x 320 units in the 540 x 960 window, so
    // covering the window proves that the stretch and the scale agree.
    back->scaleMode = CanvasScaleMode::ConstantPixelSize;
    back->scaleFactor = 3;
    Node* fill = scene.CreateNode("fill", backNode);
    fill->AddComponent<UIRect>()->Stretch();
    fill->AddComponent<UIImage>()->color = {0, 0, 1, 1};
    Build();
    ASSERT_EQ(list.QuadCount(), 2u);
    // The first quad is the white corner image of the older canvas, so the blue fill comes after
    // it.
    EXPECT_EQ(QuadColor(0), Color(1, 1, 1, 1)) << "equal sort order: the one made first draws first";
    back->sortOrder = -1;
    Build();
    EXPECT_EQ(QuadColor(0), Color(0, 0, 1, 1));
    ExpectRect(Quad(0), 0, 0, 540, 960, "a stretched element covers the window");
}

// Glyph metrics in the font are per unit of font size, so a glyph's height in pixels is its quad
// height times the pixel size, here 80 * 0.5 = 40.
TEST_F(DrawFixture, TextIsLaidOutInItsRectAtItsPixelSize) {
    const Font& font = Font::Default();
    Node* label = Element("label", canvasNode, {100, 100}, {600, 200});
    auto* text = label->AddComponent<UIText>("HH");
    text->fontSize = 80;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = {1, 0, 0, 1};
    Build();
    ASSERT_EQ(list.QuadCount(), 2u);
    const FontGlyph& h = font.Glyph(U'H');
    EXPECT_NEAR(Quad(0).height, h.quad.height * 40, 1e-3f) << "80 units at half a pixel each";
    EXPECT_EQ(QuadUV(0), h.uv);
    EXPECT_EQ(QuadColor(0), Color(1, 0, 0, 1));
    // Centred: the two glyphs sit symmetrically about the rect's centre (pixels 50..350).
    const float mid = (Quad(0).x + Quad(1).x + Quad(1).width) / 2;
    EXPECT_NEAR(mid, 200, 1.0f);

    // Best fit shrinks a long caption until it fits the rect.
    text->text = "A caption far too long for one line at this size";
    text->bestFit = true;
    text->minFontSize = 10;
    text->maxFontSize = 120;
    Build();
    ASSERT_GT(list.QuadCount(), 10u);
    // The pictures' spread reaches past the ink; take it back off.
    const float size = Quad(0).height / font.Glyph(U'A').quad.height;
    // The largest size allowed is 120 units, or 60 pixels, so anything below it shows that the
    // text did shrink.
    EXPECT_LT(size, 60) << "smaller than the largest size";
    const float pad = Font::kSpread / Font::kBaseSize * size;
    // Start values far outside the window, so the first glyph replaces all four.
    float top = -1e9f, bottom = 1e9f, left = 1e9f, right = -1e9f;
    for (size_t q = 0; q < list.QuadCount(); ++q) {
        top = std::max(top, Quad(q).y + Quad(q).height - pad);
        bottom = std::min(bottom, Quad(q).y + pad);
        left = std::min(left, Quad(q).x + pad);
        right = std::max(right, Quad(q).x + Quad(q).width - pad);
    }
    // The rect covers 50 to 350 pixels across and 50 to 150 up, with one pixel of slack on each
    // side.
    EXPECT_LE(top, 150 + 1.0f);
    EXPECT_GE(bottom, 50 - 1.0f);
    EXPECT_GE(left, 50 - 1.0f);
    EXPECT_LE(right, 350 + 1.0f);

    text->color.w = 0;
    Build();
    EXPECT_EQ(list.QuadCount(), 0u) << "invisible text adds nothing";
}

TEST_F(DrawFixture, ATextMeshOnACanvasCentresOnItsPivotAndNodeScaleGrowsAboutIt) {
    Node* clock = Element("clock", canvasNode, {200, 200}, {400, 200});
    // Element placed the rect by its corner at (200, 200). Moving the pivot to the middle and the
    // position to (400, 300), half the size further on, leaves the rect where it was.
    clock->GetComponent<UIRect>()->pivot = {0.5f, 0.5f};
    clock->GetComponent<UIRect>()->anchoredPosition = {400, 300};  // pivot at (400, 300)
    auto* mesh = clock->AddComponent<TextMesh>("00");
    mesh->fontSize = 100;
    Build();
    ASSERT_EQ(list.QuadCount(), 2u);
    const Rect first = Quad(0), second = Quad(1);
    EXPECT_NEAR((first.x + second.x + second.width) / 2, 200, 1.0f) << "centred on the pivot, in pixels";
    // 100 units at half a pixel each give 50 pixels.
    EXPECT_NEAR(first.height, Font::Default().Glyph(U'0').quad.height * 50, 1e-3f);

    clock->SetLocalScale({2, 2, 1});
    Build();
    ASSERT_EQ(list.QuadCount(), 2u);
    EXPECT_NEAR(Quad(0).height, first.height * 2, 1e-3f);
    EXPECT_NEAR((Quad(0).x + Quad(1).x + Quad(1).width) / 2, 200, 1.0f) << "still centred";
    // The pivot is at 300 * 0.5 = 150 pixels up. Doubling the scale must double each distance from
    // it: an edge 20 pixels below would move to 40 below.
    EXPECT_NEAR(Quad(0).y - 150, (first.y - 150) * 2, 1e-3f);
}

// A screen is rebuilt often, so once the buffers have grown a rebuild must live off the memory it
// already holds, best-fit text included.
TEST_F(DrawFixture, RebuildingAnUnchangedScreenAllocatesNothing) {
    // Five columns by four rows: i / 5 is an integer division, so cell 7 is in column 2 of row 1,
    // at (400, 200).
    for (int i = 0; i < 20; ++i) Block("cell", canvasNode, {float(i % 5) * 200, float(i / 5) * 200}, {180, 180});
    Node* label = Element("label", canvasNode, {0, 1000}, {1080, 300});
    auto* t = label->AddComponent<UIText>("Level 3\nBest 01:23.45");
    t->bestFit = true;
    Element("panel", canvasNode, {0, 1400}, {500, 100})->AddComponent<ScreenGroup>()->opacity = 0.5f;
    // This build may allocate, and does so before the scope starts counting.
    Build();
    const size_t quads = list.QuadCount();
    tw_test::AllocationScope scope;
    for (int i = 0; i < 5; ++i) Build();
    EXPECT_EQ(scope.Count(), 0u);
    // Guards against a rebuild that allocates nothing because it draws less.
    EXPECT_EQ(list.QuadCount(), quads);
}

TEST(TextMeshQuads, SitOnTheNodeByAnchorInWorldUnits) {
    SceneGraph scene;
    auto* mesh = scene.CreateNode("popup")->AddComponent<TextMesh>("+5");
    // Multiplies the font's per-unit metrics straight into world units; no canvas scale takes
    // part.
    mesh->characterSize = 2;
    mesh->anchor = TextAnchor::LowerLeft;
    std::vector<GlyphQuad> quads;
    BuildTextMeshQuads(*mesh, quads);
    const Font& font = Font::Default();
    ASSERT_EQ(quads.size(), 2u);
    const FontGlyph& plus = font.Glyph(U'+');
    EXPECT_NEAR(quads[0].position.x, plus.quad.x * 2, 1e-4f) << "the pen starts on the origin";
    // The lower edge of the line lies on the origin, not the baseline. The baseline is therefore
    // at -Descent * 2, and the glyph's own offset is added to that.
    EXPECT_NEAR(quads[0].position.y, (plus.quad.y - font.Descent()) * 2, 1e-4f) << "the block's foot on it";
    EXPECT_NEAR(quads[0].position.height, plus.quad.height * 2, 1e-4f);

    // Emptied before each call, so that quads[0] belongs to the call being checked.
    quads.clear();
    mesh->anchor = TextAnchor::MiddleCenter;
    BuildTextMeshQuads(*mesh, quads);
    TextStyle style;
    // Must equal characterSize, so that the measured width is in the same units as the quads.
    // Centring then moves the pen left by half of it.
    style.size = 2;
    const float width = MeasureText(font, "+5", style).size.x;
    EXPECT_NEAR(quads[0].position.x, -width / 2 + plus.quad.x * 2, 1e-4f);

    quads.clear();
    mesh->text.clear();
    BuildTextMeshQuads(*mesh, quads);
    EXPECT_TRUE(quads.empty());
}
