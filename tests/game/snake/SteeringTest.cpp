// Steering and terrain following: the wished heading from the joystick or a
// touch, the ride height and speed factor by ground kind, the slowdown the
// path carries, and walls.
#include "engine/render/Screen.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/Camera.h"
#include "engine/scene/SceneGraph.h"
#include "game/foundation/StoredRecords.h"
#include "tests/game/snake/SnakeFixture.h"

using namespace tarrowin;
using namespace tarrowin::snaketest;

namespace {

// Tests set the wished heading through the stick, a touch or `_direction` itself, then step the
// world and look at the controller and the head.
struct Steering : SnakeFixture {
    // The values stay in force until the next call, so one call covers any number of steps.
    void Stick(float h, float v) {
        rt.Input().SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::Script, h);
        rt.Input().SetAxisSource(eng::Axis::Vertical, eng::AxisSource::Script, v);
    }
    // Horizontal distance the head covers in one step.
    float StepLength() {
        // Measuring advances the world by one step, so a loop on this call also drives the snake.
        // Height is left out, so that settling onto the ride height does not count as speed.
        const eng::Vec3 a = head->Position();
        Step();
        const eng::Vec3 b = head->Position();
        return std::hypot(b.x - a.x, b.z - a.z);
    }
};

TEST_F(Steering, JoystickHeadingsAndDeadZone) {
    struct Case { float h, v; eng::Vec3 heading; };
    // No stick case below gives this vector, so a kept heading cannot be mistaken for a fresh one.
    const eng::Vec3 kept(0, 0, 7);  // the heading before the step
    // The stick maps to x = v + h and z = v - h, without normalising: (1, 1) gives (2, 0, 0). The
    // dead zone is left as soon as one axis passes 0.1 in size, so (0.1, 0.1) keeps the old
    // heading while (0.1, 0.11) gives (0.21, 0, 0.01).
    const Case cases[] = {
        {0, 1, {1, 0, 1}},        {1, 0, {1, 0, -1}},      {1, 1, {2, 0, 0}},
        {-1, 0, {-1, 0, 1}},      {0, -0.5f, {-0.5f, 0, -0.5f}},
        {0, 0, kept},             {0.1f, 0.1f, kept},      {-0.1f, 0.1f, kept},
        {0.1f, 0.11f, {0.21f, 0, 0.01f}},
    };
    MakeSnake(2);
    for (const Case& c : cases) {
        // Put back for each case, since the same snake runs through all of them and would
        // otherwise carry over the last heading.
        pc->_direction = kept;
        Stick(c.h, c.v);
        Step();
        ExpectNear(pc->_direction, c.heading, 1e-6f, "h " + std::to_string(c.h) + " v " + std::to_string(c.v));
    }
}

TEST_F(Steering, ReleasedStickKeepsTurningTowardTheLastHeading) {
    MakeSnake(2);
    Stick(1, 0);
    Step();
    Stick(0, 0);
    // From facing +z to (1, 0, -1) is a turn of 135 degrees. At one degree a step, the rate the
    // corner test checks, 200 steps are enough to finish it.
    Step(200);
    ExpectNear(head->Forward(), glm::normalize(eng::Vec3(1, 0, -1)), 1e-4f, "faces the last heading");
    EXPECT_NEAR(StepLength(), 0.02f, 1e-5f) << "and never stops";
}

TEST_F(Steering, StoredControlsChooseTheSchemeOnCreation) {
    struct Case { const char* name; std::optional<int> stored; int controls; bool canvasStays; };
    // Only a stored 0 selects touch and drops the joystick canvas. With no record the scheme is 1,
    // and an unknown value such as 2 is taken as it is and keeps the canvas.
    const Case cases[] = {{"absent", std::nullopt, 1, true}, {"touch", 0, 0, false}, {"joystick", 1, 1, true},
                          {"other", 2, 2, true}};
    for (const Case& c : cases) {
        store.DeleteAll();
        // Must be stored before MakeSnake, because the controller reads the record when it is
        // created.
        if (c.stored) store.SetInt(StoredRecords::CONTROLS, *c.stored);
        eng::Node* canvas = rt.Scene().CreateNode("joystick");
        MakeSnake(1, {0, 0.45f, 0}, {0, 0, 1}, [&](PlayerController& p) { p.controllerCanvas = canvas; });
        Step();
        EXPECT_EQ(pc->controls, c.controls) << c.name;
        EXPECT_EQ(pc->controllerCanvas == nullptr, !c.canvasStays) << c.name;
        // The snakes of earlier cases are not removed, so this also shows that the controller
        // found the movement of its own snake.
        EXPECT_EQ(pc->_snakeMovement.Get(), body) << c.name;
        EXPECT_EQ(store.HasKey(StoredRecords::CONTROLS), c.stored.has_value()) << c.name << ": never written";
    }
}

TEST_F(Steering, ATouchPointsTheHeadAtTheGroundUnderIt) {
    store.SetInt(StoredRecords::CONTROLS, 0);
    Floor(-20, -20, 20, 20);
    MakeSnake(2, {1, 0.45f, 1});
    // A camera straight above (5, 0, 3): the middle of the screen looks at it.
    eng::Node* camNode = rt.Scene().CreateNode("camera");
    camNode->tag = eng::Camera::kMainTag;
    camNode->SetPositionAndRotation({5, 10, 3}, eng::math::Euler(90, 0, 0));
    camNode->AddComponent<eng::Camera>();
    const eng::Vec2 middle = eng::Screen::Size() / 2.0f;

    const eng::Vec3 kept(0, 0, 7);
    pc->_direction = kept;
    Step();
    EXPECT_EQ(pc->_direction, kept) << "no touch";

    rt.Input().BeginTouch(1, middle);
    Step();
    const eng::Vec3 h = head->Position();
    // The heading was taken before this step's move, so it points from where
    // the head stood then; the head has moved 0.02 since.
    EXPECT_NEAR(pc->_direction.y, 0, 1e-6f);
    EXPECT_NEAR(std::atan2(pc->_direction.x, pc->_direction.z), std::atan2(5 - h.x, 3 - h.z), 0.01f);
    // The heading is the whole ground offset from head to touch: from about (1, 1) to (5, 3) it is
    // roughly 4.47 long.
    EXPECT_NEAR(glm::length(pc->_direction), std::hypot(5 - h.x, 3 - h.z), 0.05f) << "not normalised";

    pc->_direction = kept;
    rt.Input().BeginTouch(2, middle);
    Step();
    EXPECT_EQ(pc->_direction, kept) << "two fingers";

    rt.Input().EndTouch(2);
    camNode->SetPosition({100, 10, 100});  // over no ground
    Step(2);  // the lifted finger still counts in the frame it ends
    // One finger is still down, so the heading is kept because the ray finds no ground, not
    // because there is no touch.
    EXPECT_EQ(rt.Input().TouchCount(), 1);
    EXPECT_EQ(pc->_direction, kept) << "a ray that misses the ground";
}

TEST_F(Steering, GroundKindsSetHeightSpeedAndMarker) {
    struct Case { const char* tag; float factor; float height; float mark; };
    // Ice is the one kind that speeds the head up, and its marker goes to -1, below the floor's
    // top at 0. A tag with no rule of its own, like "Lava", behaves as "Untagged".
    const Case cases[] = {
        {"Water", 0.75f, 0.45f, 0.1f},     {"Grass", 0.9f, 0.13f, 0.1f}, {"Quicksand", 0.5f, 0.35f, 0.1f},
        {"Sand", 0.8f, 0.45f, 0.1f},       {"Snow", 0.8f, 0.13f, 0.1f},  {"Ice", 1.15f, 0.45f, -1},
        {"Untagged", 1, 0.45f, 0.1f},      {"Lava", 1, 0.45f, 0.1f},
    };
    for (const Case& c : cases) {
        eng::Node* floor = Floor(-50, -50, 50, 50, c.tag);
        eng::Node* mark = rt.Scene().CreateNode("mark");
        // The head starts at y = 1, off every expected height, so it has to settle onto the ride
        // height by itself.
        MakeSnake(3, {0, 1, 0}, {0, 0, 1}, [&](PlayerController& p) { p.elevationMark = mark; });
        Step(200);  // 4 units: every kept sample lies on this ground
        EXPECT_FLOAT_EQ(pc->lastSpeedModifier, c.factor) << c.tag;
        EXPECT_NEAR(head->Position().y, c.height, 1e-5f) << c.tag;
        // The marker is placed before the head moves, so it trails by one step: 0.02 * 0.5 = 0.01
        // in quicksand.
        ExpectNear(mark->Position(), {head->Position().x, c.mark, head->Position().z - 0.02f * c.factor}, 1e-3f,
                   c.tag);
        // The ground's factor and the one carried by the path do not multiply: a step in quicksand
        // is 0.01, not 0.005.
        EXPECT_NEAR(StepLength(), 0.02f * c.factor, 1e-5f) << c.tag;
        // The next floor covers the same area, so the old one must go or the ground check could
        // still find it.
        rt.Scene().Remove(floor);
        rt.Scene().Remove(snake);
        Step();
    }
}

TEST_F(Steering, TheMarkerHoldsStillInTheFrameOfAShift) {
    Floor(-20, -20, 40, 40);
    eng::Node* mark = rt.Scene().CreateNode("mark");
    MakeSnake(3, {7, 0.45f, 14.9f}, {0, 0, 1}, [&](PlayerController& p) { p.elevationMark = mark; });
    MakeMap();
    // Chunks are 15 units wide, so from z = 14.9 the border is about five steps of 0.02 away. The
    // limit of 20 only keeps a missing shift from looping forever.
    for (int frame = 0;; ++frame) {
        ASSERT_LT(frame, 20);
        Step();
        if (head->Position().z < 10) break;  // the shift brought the head back near z = 0
        EXPECT_TRUE(pc->moveElevationMark);
    }
    EXPECT_EQ(MapGenerator::Instance->currentLocation, eng::Vec2i(0, 1));
    EXPECT_FALSE(pc->moveElevationMark) << "lowered in the frame of the shift";
    const eng::Vec3 markAt = mark->Position();
    // The shift came after this frame's physics step; the next frame's step
    // still sees the flag down, then the streamer raises it.
    Step();
    EXPECT_EQ(mark->Position(), markAt);
    EXPECT_TRUE(pc->moveElevationMark);
    Step();
    EXPECT_NE(mark->Position(), markAt);
}

TEST_F(Steering, TheHeadApproachesItsRideHeightAtThreeUnitsASecond) {
    Floor(-50, -50, 50, 50);
    MakeSnake(2, {0, 2, 0});
    Step();
    EXPECT_NEAR(head->Position().y, 2 - 3 * kDt, 1e-5f);
    // The remaining drop to 0.45 takes about 25 more steps of 0.06. The rest show that the head
    // stays there without overshooting.
    Step(100);
    EXPECT_NEAR(head->Position().y, 0.45f, 1e-5f);
}

TEST_F(Steering, LeavingQuicksandTheSlowdownLastsAboutThreeUnits) {
    // The head covers 7 units of quicksand before the edge, more than the slowdown lasts, so the
    // path behind it is filled with slow samples by then.
    Floor(-2, -5, 2, 3, "Quicksand");
    Floor(-2, 3, 2, 30);
    MakeSnake(3, {0, 0.45f, -4});
    while (head->Position().z < 3) EXPECT_NEAR(StepLength(), 0.01f, 1e-5f) << "half speed in the quicksand";
    const float edge = head->Position().z;
    while (StepLength() < 0.015f) ASSERT_LT(head->Position().z, 10.0f);
    // The loop above ends at the first step of 0.015 or more, halfway between the slow 0.01 and
    // the full 0.02.
    const float slowFor = head->Position().z - edge;
    EXPECT_GT(slowFor, 2.4f);
    EXPECT_LT(slowFor, 3.2f);
    EXPECT_NEAR(StepLength(), 0.02f, 1e-5f);
}

TEST_F(Steering, OverAHoleHeightAndMarkerStayAndTheGroundFactorIsOne) {
    Floor(-2, -5, 2, 0, "Sand");
    eng::Node* mark = rt.Scene().CreateNode("mark");
    MakeSnake(3, {0, 0.45f, -4}, {0, 0, 1}, [&](PlayerController& p) { p.elevationMark = mark; });
    Step(300);  // 4.8 units at 0.8: over the sand's far edge into the hole
    ASSERT_GT(head->Position().z, 0.5f);
    const eng::Vec3 markAt = mark->Position();
    const float y = head->Position().y;
    Step(200);
    EXPECT_EQ(head->Position().y, y) << "no ground: height kept";
    EXPECT_EQ(mark->Position(), markAt);
    EXPECT_EQ(pc->lastSpeedModifier, 0.8f) << "the last ground found";
    // New samples carry the kept 0.8, so the history, not the ground, slows it.
    EXPECT_NEAR(StepLength(), 0.016f, 1e-5f);

    pc->lastSpeedModifier = 1;
    // The slowdown lives in two places, the controller's last factor and the speed of each path
    // sample. Both are set to 1, so what remains is the factor of the step itself.
    for (SnakePosition& p : body->_positions) p.speed = 1;
    EXPECT_NEAR(StepLength(), 0.02f, 1e-5f) << "the step's own factor is 1";
}

TEST_F(Steering, AWallIsSlidAlong) {
    Floor(-20, -20, 20, 20);
    Box(layers::kObstacle, "Untagged", {1.5f, 0.5f, 0}, {1, 2, 20});  // its face is the plane x = 1
    MakeSnake(3, {0.5f, 0.45f, -3}, {1, 0, 1});
    float nearest = 0;
    for (int i = 0; i < 400; ++i) {
        Step();
        // The furthest x of the whole run is kept, because the final position alone would miss a
        // short pass through the wall.
        nearest = std::max(nearest, head->Position().x);
    }
    EXPECT_LT(nearest, 1.0f) << "never through the wall";
    EXPECT_GT(head->Position().z, 0.0f) << "slides along it";
}

TEST_F(Steering, ACornerStopsTheHeadUntilItTurnsToFreeSpace) {
    Floor(-20, -20, 20, 20);
    Box(layers::kObstacle, "Untagged", {1.5f, 0.5f, 0}, {1, 2, 20});  // face x = 1
    Box(layers::kObstacle, "Untagged", {0, 0.5f, 1.5f}, {20, 2, 1});  // face z = 1
    // This setup runs after the helper has set `_direction` to `forward`, so the head faces the
    // corner but wishes to go the opposite way, a turn of 180 degrees.
    MakeSnake(2, {0.9f, 0.45f, 0.85f}, {1, 0, 1}, [](PlayerController& p) { p._direction = {-1, 0, -1}; });
    const eng::Vec3 at = head->Position();
    const eng::Quat facing = head->Rotation();
    Step();
    ExpectNear(head->Position(), at, 1e-6f, "stands in the corner");
    EXPECT_NEAR(eng::math::Angle(head->Rotation(), facing), 50 * kDt, 1e-3f) << "but turns";
    // The full turn takes 180 steps at one degree each, which leaves at least 120 to move away.
    Step(300);
    EXPECT_LT(head->Position().z, at.z - 1) << "and leaves once it faces free space";
    EXPECT_LT(head->Position().x, 1.0f);
}

TEST_F(Steering, SlopesNeverBlockTheHead) {
    // Boxes tilted about x: their face toward the head has a normal with
    // y = sin(tilt). Above 0.1 it is a slope, at or below it a wall.
    struct Case { float tilt; bool blocks; };
    // The sines are 0.5 for 30 degrees, about 0.139 for 8 and about 0.087 for 5, so the last two
    // lie on either side of the 0.1 limit.
    const Case cases[] = {{30, false}, {8, false}, {5, true}};
    for (const Case& c : cases) {
        eng::Node* ramp = Box(layers::kObstacle, "Untagged", {0, 0.45f, 2}, {4, 1, 1}, eng::math::Euler(c.tilt, 0, 0));
        // `ignoreCollision` does not switch off the wall check: the 5 degree case still blocks
        // with it set.
        MakeSnake(2, {0, 0.45f, 0}, {0, 0, 1}, [](PlayerController& p) { p.ignoreCollision = true; });
        Step(150);
        const float travelled = head->Position().z;
        // The near face is at about z = 1.5, so a blocked head stays short of 1.6, while a free
        // one covers 150 * 0.02 = 3 units.
        if (c.blocks) EXPECT_LT(travelled, 1.6f) << c.tilt;
        else EXPECT_NEAR(travelled, 3.0f, 1e-3f) << c.tilt;
        rt.Scene().Remove(ramp);
        rt.Scene().Remove(snake);
        Step();
    }
}

TEST_F(Steering, TheLoadingPassIgnoresWalls) {
    Box(layers::kObstacle, "Untagged", {0, 0.5f, 1.5f}, {20, 2, 1});
    // This flag, unlike `ignoreCollision`, lets the head through: the wall's face is at z = 1, yet
    // the full 3 units are covered.
    MakeSnake(2, {0, 0.45f, 0}, {0, 0, 1}, [](PlayerController& p) { p.ignoreMovementObstacles = true; });
    Step(150);
    EXPECT_NEAR(head->Position().z, 3.0f, 1e-3f);
}

}  // namespace
