// Keys on the UI: the focus moves to the nearest reachable control in the
// arrow's direction, never to one a dialogue covers; Enter presses it; a
// focused slider takes Left and Right; the ring shows only after keys.
#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "engine/render/Canvas.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIDrawList.h"
#include "engine/render/UIFocus.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

namespace {

// Sends one key at a time to ui::NavigateWithKeys and reads the focus back from ui::Selected.
struct Focus : ::testing::Test {
    const Vec2 screen{540, 960};  // the 1080 x 1920 canvas at half size
    InputState input;
    SceneGraph scene;
    Node* canvasNode = scene.CreateNode("canvas");
    Canvas* canvas = canvasNode->AddComponent<Canvas>();
    int presses = 0;

    // The selection and the ring are kept in ui, not in the fixture. Left set, they would change
    // what the first key does in the next test.
    ~Focus() override {
        ui::SetSelected(nullptr);
        ui::SetFocusVisible(false);
    }
    // The corner is relative to the parent. The dialogue below starts at (0, 0), so its children's
    // corners are canvas units too.
    Node* Element(const char* name, Vec2 corner, Vec2 size, Node* parent = nullptr) {
        Node* n = scene.CreateNode(name, parent ? parent : canvasNode);
        auto* r = n->AddComponent<UIRect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->anchoredPosition = corner;
        r->sizeDelta = size;
        n->AddComponent<UIImage>();
        return n;
    }
    Node* Button(const char* name, Vec2 corner) {
        Node* n = Element(name, corner, {200, 100});
        n->AddComponent<UIButton>()->AddListener([this] { ++presses; });
        return n;
    }
    // A whole key stroke. The first BeginFrame makes the press new for this frame; the release and
    // the second BeginFrame clear it, so that sending the same key twice counts as two strokes.
    void Key(Key k) {
        input.PressKey(k);
        input.BeginFrame(1.0f / 60);
        ui::NavigateWithKeys(input, screen);
        input.ReleaseKey(k);
        input.BeginFrame(1.0f / 60);
    }
};

TEST_F(Focus, ArrowsWalkTheReachableControlsAndEnterPressesTheFocus) {
    // A 2 x 2 block, canvas units from the bottom-left corner.
    Node* topLeft = Button("top left", {100, 1500});
    Node* topRight = Button("top right", {600, 1500});
    Node* bottomLeft = Button("bottom left", {100, 1000});
    Node* bottomRight = Button("bottom right", {600, 1000});
    Key(Key::Down);
    EXPECT_EQ(ui::Selected(), topLeft) << "nothing focused: the first key takes the top-left control";
    EXPECT_TRUE(ui::FocusVisible());
    const struct {
        // Qualified because the fixture's Key method hides the type's plain name in here.
        // Key::Right still works, since a name before :: is never taken for a function.
        eng::Key key;
        Node* lands;
    } steps[] = {{Key::Right, topRight}, {Key::Right, topRight}, {Key::Down, bottomRight},
                 {Key::Left, bottomLeft}, {Key::Up, topLeft}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(ui::Selected(), s.lands) << s.lands->name;
    }
    Key(Key::Enter);
    EXPECT_EQ(presses, 1);

    // A dialogue over everything: keys stay on what can be tapped.
    Node* dialogue = Element("dialogue", {0, 0}, {1080, 1920});
    Node* ok = Element("ok", {400, 1200}, {200, 100}, dialogue);
    ok->AddComponent<UIButton>();
    Node* cancel = Element("cancel", {700, 1200}, {200, 100}, dialogue);
    cancel->AddComponent<UIButton>();
    // Puts the focus by hand on a control that the dialogue now covers.
    ui::SetSelected(bottomLeft);
    Key(Key::Up);
    EXPECT_EQ(ui::Selected(), ok) << "from a covered control the focus goes to the dialogue";
    Key(Key::Down);
    EXPECT_EQ(ui::Selected(), ok) << "the covered controls below cannot take it";
    Key(Key::Right);
    EXPECT_EQ(ui::Selected(), cancel);
    (void)topRight;
    (void)bottomRight;
}

TEST_F(Focus, ArrowsGoWhereTheEyeExpectsOrStay) {
    // The carousel's shape: a banner above, an arrow beside a wide Play
    // button, a row of six buttons under them whose last one starts just
    // past Play's right edge.
    auto button = [&](const char* name, Vec2 corner, Vec2 size) {
        Node* n = Element(name, corner, size);
        n->AddComponent<UIButton>();
        return n;
    };
    Node* banner = button("banner", {300, 1700}, {480, 150});
    Node* arrow = button("arrow", {400, 1000}, {100, 200});
    Node* play = button("play", {610, 1000}, {260, 150});
    Node* row[6];
    const char* names[] = {"store", "settings", "credits", "boards", "journal", "quit"};
    // Buttons start every 175 units and are 160 wide. The last one starts at 10 + 175 * 5 = 885,
    // just past Play's right edge at 870.
    for (int i = 0; i < 6; ++i) row[i] = button(names[i], {10 + 175.0f * float(i), 600}, {160, 100});
    // The choice weighs distance against sideways offset. From row[5], Play is only 15 units aside
    // and nearer than the banner. From row[1], which ends at 345, the arrow at 400 is 55 aside and
    // still taken. From row[0], which ends at 170, the arrow is 230 aside, so the focus goes on to
    // the banner.
    const struct {
        Node* from;
        eng::Key key;
        Node* lands;
        const char* why;
    } cases[] = {
        {play, Key::Right, play, "the last button of the row is below, not to the right"},
        {play, Key::Left, arrow, "in line"},
        {arrow, Key::Right, play, "in line"},
        {play, Key::Down, row[4], "the one most nearly under it"},
        {row[5], Key::Up, play, "just aside and nearest, before the banner"},
        {row[1], Key::Up, arrow, "just aside"},
        {row[0], Key::Up, banner, "the arrow and Play are too far aside"},
        {row[0], Key::Right, row[1], "along the row"},
        {row[5], Key::Right, row[5], "the row's end"},
        {row[0], Key::Left, row[0], "the row's start"},
        {play, Key::Up, banner, "in line"},
        {banner, Key::Up, banner, "nothing above"},
    };
    for (const auto& c : cases) {
        // Set afresh for each case, so one wrong landing does not upset the cases after it.
        ui::SetSelected(c.from);
        Key(c.key);
        EXPECT_EQ(ui::Selected(), c.lands) << c.from->name << " -> " << c.lands->name << ": " << c.why;
    }
}

TEST_F(Focus, AFocusedSliderTakesLeftAndRightAndTheRingShowsOnlyAfterKeys) {
    Node* n = Element("slider", {100, 1000}, {800, 60});
    auto* slider = n->AddComponent<UISlider>();
    slider->SetNormalizedValue(0.5f);
    Node* below = Button("below", {100, 700});
    ui::SetSelected(n);
    UIDrawList list;
    // Built before any key, while the ring is hidden, to have a count to compare with.
    BuildUIDrawList(screen, list);
    const size_t withoutRing = list.QuadCount();
    Key(Key::Right);
    EXPECT_NEAR(slider->NormalizedValue(), 0.5f, 1e-6f) << "the first key only shows where the focus is";
    Key(Key::Right);
    // One key moves the slider by 0.05 of its range. The two Left keys after it take 0.55 down to
    // 0.45.
    EXPECT_NEAR(slider->NormalizedValue(), 0.55f, 1e-6f);
    Key(Key::Left);
    Key(Key::Left);
    EXPECT_NEAR(slider->NormalizedValue(), 0.45f, 1e-6f);
    BuildUIDrawList(screen, list);
    EXPECT_EQ(list.QuadCount(), withoutRing + 8) << "a two-tone frame of four quads each";
    // The slider uses only Left and Right; Down still moves the focus on.
    Key(Key::Down);
    EXPECT_EQ(ui::Selected(), below);
    // A press anywhere is enough: the mouse has not been moved onto a control.
    input.PressMouse();
    input.BeginFrame(1.0f / 60);
    ui::NavigateWithKeys(input, screen);
    EXPECT_FALSE(ui::FocusVisible()) << "the pointer hides the ring";
}

}  // namespace
