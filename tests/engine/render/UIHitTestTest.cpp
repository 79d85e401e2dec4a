/*
 * Checks which control ui::HitTest finds under a point, and what a button does with a press. A
 * point given in canvas units is turned into pixels, the topmost element that takes taps is
 * searched for, and the UIHit tells its node, the button or slider that should react, the canvas
 * and the point in that canvas's units. Visibility, groups, sort order and interactability are
 * changed one at a time to see the answer move. The last test calls the button directly, without a
 * hit test.
 */
#include <gtest/gtest.h>

#include "engine/render/Canvas.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIHitTest.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/render/UIText.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

namespace {

// A 1080 x 1920 canvas shown in a 540 x 960 window: one pixel is two units.
struct HitFixture : ::testing::Test {
    const Vec2 screen{540, 960};
    SceneGraph scene;
    Node* canvasNode = scene.CreateNode("canvas");
    Canvas* canvas = canvasNode->AddComponent<Canvas>();

    // An element placed by its bottom-left corner in canvas units.
    Node* Element(const char* name, Node* parent, Vec2 corner, Vec2 size) {
        Node* n = scene.CreateNode(name, parent);
        auto* r = n->AddComponent<UIRect>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->pivot = {0, 0};
        // Placed relative to the canvas whatever the parent's own corner is.
        Rect parentRect = ui::RectOf(parent, canvas->SizeFor(screen));
        r->anchoredPosition = corner - parentRect.Min();
        r->sizeDelta = size;
        return n;
    }
    // The image is what the hit test finds; the button alone would not catch a tap.
    UIButton* Button(const char* name, Node* parent, Vec2 corner, Vec2 size) {
        Node* n = Element(name, parent, corner, size);
        n->AddComponent<UIImage>();
        return n->AddComponent<UIButton>();
    }
    // Half a pixel per unit, so a test can name the same coordinates it placed its elements with.
    UIHit At(Vec2 canvasPoint) { return ui::HitTest(canvasPoint * 0.5f, screen); }
};

}  // namespace

TEST_F(HitFixture, TheTopmostButtonTakesTheTap) {
    UIButton* below = Button("below", canvasNode, {100, 100}, {400, 400});
    UIButton* above = Button("above", canvasNode, {300, 300}, {400, 400});
    // A label on the lower button does not catch taps; its own button does.
    Node* label = Element("label", below->GetNode(), {100, 100}, {400, 100});
    label->AddComponent<UIText>("Play");

    EXPECT_EQ(At({200, 200}).button, below);
    // This point lies in both buttons, which cover 100 to 500 and 300 to 700.
    EXPECT_EQ(At({400, 400}).button, above) << "later siblings are drawn on top";
    EXPECT_EQ(At({650, 650}).button, above);
    // A hit converts to bool, and one that found nothing is false.
    EXPECT_FALSE(At({800, 800})) << "nothing there";
    // The point is inside the label as well, yet the node found is the button's, so the text was
    // passed over.
    EXPECT_EQ(At({150, 150}).node, below->GetNode());

    // An image child of a button passes the tap up to the button.
    Node* icon = Element("icon", above->GetNode(), {600, 600}, {50, 50});
    icon->AddComponent<UIImage>();
    UIHit hit = At({620, 620});
    // The node is the picture that was touched, and the button is the nearest one that can answer
    // for it, here its parent.
    EXPECT_EQ(hit.node, icon);
    EXPECT_EQ(hit.button, above);
    EXPECT_EQ(hit.canvas, canvas);
    EXPECT_NEAR(hit.canvasPoint.x, 620, 1e-3f);
}

// A full-size button lies behind the screen, so each time the front one drops out the tap must
// reach the one behind instead of getting lost.
TEST_F(HitFixture, InvisibleInactiveAndPassThroughScreensAreSkipped) {
    UIButton* back = Button("back", canvasNode, {0, 0}, {1080, 1920});
    Node* screenNode = Element("screen", canvasNode, {0, 0}, {1080, 1920});
    auto* group = screenNode->AddComponent<ScreenGroup>();
    UIButton* front = Button("front", screenNode, {100, 100}, {200, 200});

    EXPECT_EQ(At({150, 150}).button, front);
    group->opacity = 0.0f;
    EXPECT_EQ(At({150, 150}).button, back) << "a faded-out screen takes no taps";
    group->opacity = 0.3f;
    EXPECT_EQ(At({150, 150}).button, front) << "a screen half way through a fade still does";
    group->blocksRaycasts = false;
    EXPECT_EQ(At({150, 150}).button, back);
    group->blocksRaycasts = true;
    group->SetActive(false);
    EXPECT_EQ(At({150, 150}).button, back);
    group->SetActive(true);
    // Everything else about the front button is back to normal here, so only the image's flag can
    // let the tap through.
    front->GetNode()->GetComponent<UIImage>()->raycastTarget = false;
    EXPECT_EQ(At({150, 150}).button, back) << "a button needs a raycast target";
}

TEST_F(HitFixture, ANonInteractableControlSwallowsTheTap) {
    UIButton* tile = Button("tile", canvasNode, {0, 0}, {1080, 1920});
    Node* dialogue = Element("dialogue", canvasNode, {200, 200}, {600, 600});
    auto* group = dialogue->AddComponent<ScreenGroup>();
    UIButton* confirm = Button("confirm", dialogue, {300, 300}, {200, 100});

    confirm->interactable = false;
    UIHit hit = At({350, 350});
    EXPECT_EQ(hit.node, confirm->GetNode());
    // The search ends at the confirm button's node even though no button is reported. Going on
    // would press the tile behind the dialogue.
    EXPECT_EQ(hit.button, nullptr) << "the tile under a disabled confirm is not pressed";

    confirm->interactable = true;
    // The button itself is interactable again, so it is the group above it that holds the press
    // back.
    group->interactable = false;
    EXPECT_EQ(At({350, 350}).button, nullptr);
    // Outside the dialogue, whose corner is at 200, so its group has no say.
    EXPECT_EQ(At({50, 50}).button, tile);
}

TEST_F(HitFixture, HigherCanvasesAreSearchedFirst) {
    UIButton* lower = Button("lower", canvasNode, {0, 0}, {500, 500});
    Node* overlayNode = scene.CreateNode("overlay");
    auto* overlay = overlayNode->AddComponent<Canvas>();
    Node* n = scene.CreateNode("cover", overlayNode);
    auto* r = n->AddComponent<UIRect>();
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->sizeDelta = {500, 500};
    n->AddComponent<UIImage>();
    auto* upperButton = n->AddComponent<UIButton>();

    EXPECT_EQ(At({100, 100}).button, upperButton) << "equal sort order: the later canvas is on top";
    overlay->sortOrder = -1;
    EXPECT_EQ(At({100, 100}).button, lower);
    // Puts the overlay on top again before switching it off, so the lower button can win only
    // because the overlay is inactive.
    overlay->sortOrder = 1;
    overlayNode->SetActive(false);
    EXPECT_EQ(At({100, 100}).button, lower);
}

TEST_F(HitFixture, SlidersAreFoundAndDraggedFromTheHit) {
    Node* sliderNode = Element("slider", canvasNode, {100, 100}, {800, 50});
    sliderNode->AddComponent<UIImage>();
    auto* slider = sliderNode->AddComponent<UISlider>();
    UIHit hit = At({300, 120});
    ASSERT_EQ(hit.slider, slider);
    EXPECT_EQ(hit.button, nullptr);
    // The hit's point and the rect must both be in canvas units. The result is (300 - 100) / 800 =
    // 0.25.
    slider->DragTo(hit.canvasPoint.x, ui::RectOf(sliderNode, canvas->SizeFor(screen)));
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.25f);
}

// Calls PointerDown and PointerUp by hand. The argument of PointerUp says whether the pointer is
// still inside, and only true makes a click.
TEST_F(HitFixture, ReleasingInsideAPressedButtonClicksAndSelectsIt) {
    UIButton* b = Button("play", canvasNode, {0, 0}, {100, 100});
    int clicks = 0;
    b->AddListener([&] { ++clicks; });

    b->PointerDown();
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(b->Tint(), b->pressedTint);
    b->PointerUp(false);  // dragged off before letting go
    EXPECT_EQ(clicks, 0);

    b->PointerDown();
    b->PointerUp(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(ui::Selected(), b->GetNode());

    // Neither call has an effect now: the count stays at 1 and the tint is the disabled one, not
    // the pressed one.
    b->interactable = false;
    b->PointerDown();
    b->PointerUp(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->Tint(), b->disabledTint);

    // A listener that adds another runs safely; the new one waits for the next click.
    b->interactable = true;
    // Invoke runs the first listener, which makes the count 2, and this one, which adds a third.
    // Had the third run in the same round, the count would be 102.
    b->AddListener([&] { b->AddListener([&] { clicks += 100; }); });
    b->Invoke();
    EXPECT_EQ(clicks, 2);

    scene.Remove(b->GetNode());
    scene.EndOfFrame();
    // The selection was set by the click above. It must become null when the node goes, or it
    // would point to a removed one.
    EXPECT_EQ(ui::Selected(), nullptr);
}
