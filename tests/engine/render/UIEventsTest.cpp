/*
 * Feeds touches and mouse presses through InputState into ui::DispatchPointer and checks which
 * control reacts. A test queues input, calls Frame to start an input frame and dispatch it, and
 * only then looks at the controls. Which finger belongs to which control is remembered inside ui
 * between frames, outside the fixture, so the fixture resets it at both ends. The recurring rule
 * is that a touch belongs to whatever it began on until it lifts.
 */
#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "engine/render/Canvas.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIEvents.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIJoystick.h"
#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

namespace {

// The 1080 x 1920 canvas in a 540 x 960 window; positions below are canvas
// units, touched at half that in pixels.
struct PointerFixture : ::testing::Test {
    const Vec2 screen{540, 960};
    InputState input;
    SceneGraph scene;
    Node* canvasNode = scene.CreateNode("canvas");
    Canvas* canvas = canvasNode->AddComponent<Canvas>();
    int clicks = 0;

    // The pointer state outlives a test, so one that stops with a finger down would otherwise leak
    // its press into the next.
    PointerFixture() { ui::ResetPointers(input); }
    ~PointerFixture() override { ui::ResetPointers(input); }

    Node* Element(const char* name, Vec2 corner, Vec2 size) {
        Node* n = scene.CreateNode(name, canvasNode);
        auto* r = n->AddComponent<UIRect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->anchoredPosition = corner;
        r->sizeDelta = size;
        n->AddComponent<UIImage>();
        return n;
    }
    // The default button covers 100 to 300 across and 100 to 200 up. Every button made here adds
    // to the same click counter.
    UIButton* Button(Vec2 corner = {100, 100}, Vec2 size = {200, 100}) {
        auto* b = Element("button", corner, size)->AddComponent<UIButton>();
        b->AddListener([this] { ++clicks; });
        return b;
    }
    static Vec2 Px(Vec2 units) { return units * 0.5f; }
    // BeginFrame must come first: it takes up the touches queued since the last frame, which the
    // dispatch then reads.
    void Frame() {
        input.BeginFrame(1.0f / 60.0f);
        ui::DispatchPointer(input, screen);
    }
};

}  // namespace

TEST_F(PointerFixture, ATapOnAButtonClicksOnceWhenItLifts) {
    UIButton* b = Button();
    input.BeginTouch(0, Px({150, 150}));
    Frame();
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(ui::PointerOverUI());
    EXPECT_TRUE(ui::FingerOverUI(0));
    // No new input at all; a resting finger must neither release the button nor click it.
    Frame();
    EXPECT_TRUE(b->IsPressed()) << "held while the finger rests";
    input.EndTouch(0);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(ui::Selected(), b->GetNode());
    EXPECT_TRUE(ui::FingerOverUI(0)) << "the lifting frame still belongs to the UI";
    // One frame to let the lifted touch go and one more to show that the click is not repeated.
    Frame();
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui::PointerOverUI());
}

TEST_F(PointerFixture, LiftingOffTheButtonOrACancelDoesNotClick) {
    UIButton* b = Button();
    input.BeginTouch(0, Px({150, 150}));
    Frame();
    input.MoveTouch(0, Px({600, 600}));
    Frame();
    // Dragging off does not end the press. Only the place where the finger lifts decides whether
    // it clicks.
    EXPECT_TRUE(b->IsPressed());
    input.EndTouch(0);
    Frame();
    EXPECT_EQ(clicks, 0) << "dragged off before letting go";

    // Back onto it before lifting still counts.
    input.BeginTouch(1, Px({150, 150}));
    Frame();
    input.MoveTouch(1, Px({600, 600}));
    Frame();
    // Just inside the button's far corner at (300, 200).
    input.MoveTouch(1, Px({290, 190}));
    Frame();
    input.EndTouch(1);
    Frame();
    EXPECT_EQ(clicks, 1);

    input.BeginTouch(2, Px({150, 150}));
    Frame();
    // The finger is still on the button, so a plain lift here would have clicked; a cancel ends
    // the press without one.
    input.CancelTouch(2);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->IsPressed());
}

TEST_F(PointerFixture, ASliderFollowsTheFingerThatGrabbedIt) {
    Node* n = Element("slider", {100, 500}, {800, 50});
    auto* slider = n->AddComponent<UISlider>(0.0f, 10.0f, 5.0f);
    // The slider starts at 100 and is 800 wide, so x = 300 is (300 - 100) / 800 = 0.25 of the way,
    // or 2.5 in a range of 0 to 10.
    input.BeginTouch(4, Px({300, 520}));
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 2.5f);
    input.MoveTouch(4, Px({700, 520}));
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 7.5f);
    // 900 / 800 goes past the end and is held at the maximum. The height of the finger does not
    // matter.
    input.MoveTouch(4, Px({1000, 1500}));  // far off the slider: still its drag
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
    // Lifts at a new position with no move before it, so the slider has to take the final position
    // from the lift itself.
    input.EndTouch(4, Px({100, 900}));
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f) << "where it lifted";

    // Begins on empty screen. Had it grabbed the slider on its way across, the value would be 5.
    input.BeginTouch(5, Px({50, 1800}));
    Frame();
    input.MoveTouch(5, Px({500, 520}));
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f) << "a finger that began elsewhere does not drag it";
}

TEST_F(PointerFixture, ATapOnEmptyScreenIsNotOverTheUI) {
    Button();
    Element("panel", {0, 1500}, {1080, 420});  // a picture, not a control
    input.BeginTouch(0, Px({700, 800}));
    Frame();
    EXPECT_FALSE(ui::PointerOverUI());
    EXPECT_FALSE(ui::FingerOverUI(0));
    input.BeginTouch(1, Px({500, 1700}));
    Frame();
    EXPECT_TRUE(ui::PointerOverUI()) << "any UI element takes the touch";
    // PointerOverUI answers for all fingers together, FingerOverUI for one: finger 0 began on
    // empty screen and stays outside the UI.
    EXPECT_FALSE(ui::FingerOverUI(0));
    EXPECT_TRUE(ui::FingerOverUI(1));
    input.EndTouch(1);
    input.MoveTouch(0, Px({100, 150}));  // sliding onto the button does not press it
    // Finger 1 still counts as over the UI in the frame it lifts, so a second frame is needed
    // before only finger 0 is left.
    Frame();
    Frame();
    EXPECT_FALSE(ui::PointerOverUI());
    input.EndTouch(0);
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerFixture, TheMouseAsATouchPressesButtons) {
    UIButton* b = Button();
    // The mouse then appears as a touch under kMouseFingerId and takes the same path as a finger.
    input.SetMouseAsTouch(true);
    input.MoveMouse(Px({200, 150}));
    input.PressMouse();
    Frame();
    EXPECT_TRUE(b->IsPressed());
    EXPECT_TRUE(ui::FingerOverUI(InputState::kMouseFingerId));
    input.ReleaseMouse();
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerFixture, AControlRemovedMidPressIsForgotten) {
    UIButton* b = Button();
    input.BeginTouch(0, Px({150, 150}));
    Frame();
    scene.Remove(b->GetNode());
    // The button is gone after this, so the dispatcher must not reach for it in the next frame.
    // The test does not use b again either.
    scene.EndOfFrame();
    Frame();
    EXPECT_TRUE(ui::PointerOverUI()) << "still the UI's touch until it lifts";
    input.EndTouch(0);
    Frame();
    EXPECT_EQ(clicks, 0);

    // The canvas itself going away mid-press is harmless too.
    Button();
    input.BeginTouch(1, Px({150, 150}));
    Frame();
    scene.Remove(canvasNode);
    scene.EndOfFrame();
    // Moves and then lifts, so both steps are tried with the control and its canvas gone.
    input.MoveTouch(1, Px({160, 150}));
    Frame();
    input.EndTouch(1);
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerFixture, TheStickKeepsItsFingerWhileOthersPressButtons) {
    UIJoystick* stick = ui::CreateJoystick(scene, canvasNode, 400);
    auto* area = stick->GetNode()->GetComponent<UIRect>();
    // Moves the stick to a known corner, so that touches can be worked out in canvas units.
    area->anchorMin = area->anchorMax = area->pivot = {0, 0};
    area->anchoredPosition = {100, 300};  // centre (300, 500), radius 200
    Button({700, 100}, {200, 100});

    input.BeginTouch(7, Px({300, 500}));
    Frame();
    EXPECT_TRUE(stick->IsHeld());
    EXPECT_TRUE(ui::FingerOverUI(7));
    // 100 units right of the centre over a radius of 200 gives an axis of 0.5.
    input.MoveTouch(7, Px({400, 500}));
    Frame();
    EXPECT_NEAR(input.GetAxis(Axis::Horizontal), 0.5f, 1e-5f);

    input.BeginTouch(8, Px({750, 150}));
    Frame();
    // 200 units below the centre. If the stick took this finger, the vertical axis would leave 0
    // and the horizontal would lose its 0.5.
    input.MoveTouch(8, Px({300, 300}));  // across the stick: not its finger
    Frame();
    input.EndTouch(8);
    Frame();
    EXPECT_EQ(clicks, 0) << "lifted off the button";
    EXPECT_NEAR(input.GetAxis(Axis::Horizontal), 0.5f, 1e-5f);
    EXPECT_EQ(input.GetAxis(Axis::Vertical), 0.0f);

    // Finger 7 is still down. The axis has to fall to 0 by itself, or the last 0.5 would go on
    // steering.
    stick->enabled = false;  // switched off mid-drag
    Frame();
    EXPECT_EQ(input.GetAxis(Axis::Horizontal), 0.0f);
    EXPECT_FALSE(stick->IsHeld());
    input.MoveTouch(7, Px({500, 500}));
    Frame();
    EXPECT_EQ(input.GetAxis(Axis::Horizontal), 0.0f);

    stick->enabled = true;
    input.EndTouch(7);
    Frame();
    // At the lower rim of the stick, a full push down, so a vertical axis of 0 after the lift
    // shows that it was reset.
    input.BeginTouch(9, Px({300, 300}));
    Frame();
    input.EndTouch(9);
    Frame();
    EXPECT_EQ(input.GetAxis(Axis::Vertical), 0.0f) << "released on lifting";
    EXPECT_FALSE(stick->IsHeld());
}

// Runs without any touch or frame. SubmitSelected returns whether it pressed something: false for
// no selection, a button that is not interactable and a removed node.
TEST_F(PointerFixture, SubmitPressesTheSelectedButton) {
    UIButton* b = Button();
    ui::SetSelected(nullptr);
    EXPECT_FALSE(ui::SubmitSelected());
    ui::SetSelected(b->GetNode());
    EXPECT_TRUE(ui::SubmitSelected());
    EXPECT_EQ(clicks, 1);
    b->interactable = false;
    EXPECT_FALSE(ui::SubmitSelected());
    EXPECT_EQ(clicks, 1);
    b->interactable = true;
    scene.Remove(b->GetNode());
    scene.EndOfFrame();
    EXPECT_FALSE(ui::SubmitSelected());
}
