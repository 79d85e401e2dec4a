/*
 * Drives the on-screen stick by calling its Grab, Drag and Release directly, then reads the
 * outcome from the axes of an InputState and from the knob's anchored position. The fixture builds
 * a fresh scene for each test, so a held finger or a leftover axis value cannot leak into the
 * next. The disc texture test stands apart and samples the alpha of the generated picture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/InputState.h"
#include "engine/render/Canvas.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIJoystick.h"
#include "engine/render/UIRect.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

namespace {

// A 400-unit stick in the middle of the 1080 x 1920 canvas: its base's
// radius is 200 units around (540, 960).
struct StickFixture : ::testing::Test {
    InputState input;
    SceneGraph scene;
    Node* canvasNode = scene.CreateNode("canvas");
    Canvas* canvas = canvasNode->AddComponent<Canvas>();
    UIJoystick* stick = ui::CreateJoystick(scene, canvasNode, 400);
    const Vec2 canvasSize{1080, 1920};
    const Vec2 centre{540, 960};

    float H() const { return input.GetAxis(Axis::Horizontal); }
    float V() const { return input.GetAxis(Axis::Vertical); }
};

}  // namespace

TEST_F(StickFixture, DragsSetTheAxesByOffsetOverRadiusAndMoveTheKnob) {
    struct Case {
        Vec2 offset;  // from the base's centre, canvas units
        Vec2 axes;
        Vec2 knob;
    };
    // A drag past the rim is scaled back to it: (300, 400) is 500 units long, so it shrinks by
    // 200/500 to a knob at (120, 160), and dividing by the radius gives axes of (0.6, 0.8).
    const Case cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},
        {{100, 0}, {0.5f, 0}, {100, 0}},
        {{0, -50}, {0, -0.25f}, {0, -50}},
        {{400, 0}, {1, 0}, {200, 0}},           // held at the rim
        {{300, 400}, {0.6f, 0.8f}, {120, 160}},  // the direction kept
        {{-100, -100}, {-0.5f, -0.5f}, {-100, -100}},
    };
    // One grab serves all the rows, since each drag gives a position measured from the centre and
    // not a step from the last one.
    ASSERT_TRUE(stick->Grab(3, centre, canvasSize, input));
    for (const Case& c : cases) {
        stick->Drag(3, centre + c.offset, canvasSize, input);
        EXPECT_NEAR(H(), c.axes.x, 1e-5f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(V(), c.axes.y, 1e-5f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(input.AxisSourceValue(Axis::Horizontal, AxisSource::OnScreenJoystick), c.axes.x, 1e-5f);
        const Vec2 knob = stick->knobRect->anchoredPosition;
        EXPECT_NEAR(knob.x, c.knob.x, 1e-3f);
        EXPECT_NEAR(knob.y, c.knob.y, 1e-3f);
    }
    stick->Release(3, input);
    EXPECT_EQ(H(), 0.0f);
    EXPECT_EQ(V(), 0.0f);
    EXPECT_EQ(stick->knobRect->anchoredPosition, Vec2(0, 0)) << "recentred";
    EXPECT_FALSE(stick->IsHeld());

    stick->radius = 50;  // an explicit reach
    // 25 units over the new radius of 50 gives 0.5; the base's 200 would give 0.125.
    ASSERT_TRUE(stick->Grab(1, centre + Vec2(25, 0), canvasSize, input));
    EXPECT_NEAR(H(), 0.5f, 1e-5f) << "grabbing off centre moves it at once";
}

TEST_F(StickFixture, OnlyTheFingerThatGrabbedItMovesIt) {
    ASSERT_TRUE(stick->Grab(1, centre + Vec2(100, 0), canvasSize, input));
    EXPECT_FALSE(stick->Grab(2, centre, canvasSize, input));
    // Had finger 2 been obeyed, V would read 1 and H would read 0 below.
    stick->Drag(2, centre + Vec2(0, 200), canvasSize, input);
    stick->Release(2, input);
    EXPECT_TRUE(stick->IsHeld());
    EXPECT_EQ(stick->FingerId(), 1);
    EXPECT_NEAR(H(), 0.5f, 1e-5f);
    EXPECT_EQ(V(), 0.0f);
    stick->Release(1, input);
    EXPECT_EQ(H(), 0.0f);

    // Set after the release, so the refusal comes from this flag and not from a finger still
    // holding the stick.
    stick->interactable = false;
    EXPECT_FALSE(stick->Grab(1, centre, canvasSize, input));
}

TEST_F(StickFixture, RemovingItMidDragZeroesTheAxes) {
    ASSERT_TRUE(stick->Grab(1, centre + Vec2(-200, 200), canvasSize, input));
    EXPECT_LT(H(), -0.5f);
    scene.Remove(stick->GetNode());
    scene.EndOfFrame();
    EXPECT_EQ(H(), 0.0f);
    EXPECT_EQ(V(), 0.0f);
}

TEST(DiscTexture, IsAWhiteDiscFadingToClearAtItsRim) {
    TextureRef disc = ui::DiscTexture();
    ASSERT_TRUE(disc->IsValid());
    ASSERT_EQ(disc->width, 128);
    EXPECT_EQ(disc, ui::DiscTexture()) << "shared";
    EXPECT_EQ(disc->GetPixel(64, 64), Color(1, 1, 1, 1));
    EXPECT_EQ(disc->GetPixel(0, 0).w, 0.0f);
    EXPECT_LT(disc->GetPixel(64, 0).w, 0.1f) << "nearly clear at the rim";
    float previous = 1.0f;
    for (int x = 64; x < 128; ++x) {
        const float a = disc->GetPixel(x, 64).w;
        EXPECT_LE(a, previous) << x;
        previous = a;
    }
    EXPECT_GT(disc->GetPixel(124, 64).w, 0.0f);
    EXPECT_LT(disc->GetPixel(126, 64).w, 1.0f) << "a soft edge, not a hard one";
    // Columns 20 and 107 mirror each other in a width of 128 (20 + 107 = 127), so their alphas
    // match exactly.
    EXPECT_EQ(disc->GetPixel(20, 64).w, disc->GetPixel(107, 64).w) << "round";
}
