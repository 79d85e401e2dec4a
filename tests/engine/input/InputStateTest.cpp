/*
 * Checks what a game reads from an InputState after devices report to it. Key, mouse button and
 * touch reports wait in the state until BeginFrame hands them out, at most one edge per key or
 * finger and frame, while axis source values can be read as soon as they are set. Most tests
 * follow the same path: report, call BeginFrame, then compare what the getters say. The static
 * eng::Input calls read whichever InputState is current, so a test's local state also serves them.
 * LogCapture and AllocationScope watch the side effects, which are warnings given once and frames
 * that must not allocate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "tests/support/AllocCounter.h"

using eng::Axis;
using eng::AxisSource;
using eng::InputState;
using eng::Key;
using eng::TouchPhase;
using eng::Vec2;

namespace {

// One row of the axis table: the keys held and the direct value of each source, all in place
// before a single BeginFrame.
struct AxisCase {
    const char* name;
    std::vector<Key> keys;
    Vec2 gamepad;
    Vec2 joystick;
    Vec2 script;
    Vec2 expected;  // (Horizontal, Vertical)
};

// Writes both axes even when a component is 0, so a row states the full value of its source and
// leaves no axis unset.
void SetSource(InputState& in, AxisSource source, Vec2 v) {
    in.SetAxisSource(Axis::Horizontal, source, v.x);
    in.SetAxisSource(Axis::Vertical, source, v.y);
}

}  // namespace

TEST(InputAxes, KeysAndDirectSourcesCombineByLargestMagnitude) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec2 none(0, 0);
    // Each axis takes the source with the largest magnitude, sign kept, with the keys as one
    // source of -1, 0 or 1. In "each axis picks its own winner" Horizontal sees 0.9, 0.2 and 0 and
    // reads 0.9, while Vertical sees 0.1, -0.7 and 0.4 and reads -0.7.
    const AxisCase cases[] = {
        {"nothing", {}, none, none, none, {0, 0}},
        {"right arrow", {Key::Right}, none, none, none, {1, 0}},
        {"left arrow", {Key::Left}, none, none, none, {-1, 0}},
        {"A", {Key::A}, none, none, none, {-1, 0}},
        {"D", {Key::D}, none, none, none, {1, 0}},
        {"up arrow", {Key::Up}, none, none, none, {0, 1}},
        {"down arrow", {Key::Down}, none, none, none, {0, -1}},
        {"W", {Key::W}, none, none, none, {0, 1}},
        {"S", {Key::S}, none, none, none, {0, -1}},
        {"A and D cancel", {Key::A, Key::D}, none, none, none, {0, 0}},
        {"left arrow and D cancel", {Key::Left, Key::D}, none, none, none, {0, 0}},
        {"right arrow and D do not add up", {Key::Right, Key::D}, none, none, none, {1, 0}},
        {"up and down cancel", {Key::Up, Key::S}, none, none, none, {0, 0}},
        {"diagonal", {Key::Up, Key::A}, none, none, none, {-1, 1}},
        {"keys off the axes", {Key::Space, Key::Q, Key::LeftShift}, none, none, none, {0, 0}},
        {"gamepad stick alone", {}, {0.3f, -0.8f}, none, none, {0.3f, -0.8f}},
        {"up key beats a weaker stick", {Key::Up}, {0, -0.5f}, none, none, {0, 1}},
        {"key wins a tie with the stick", {Key::Right}, {-1, 0}, none, none, {1, 0}},
        {"stronger joystick beats stick", {}, {0.3f, 0}, {-0.6f, 0.1f}, none, {-0.6f, 0.1f}},
        {"each axis picks its own winner", {}, {0.9f, 0.1f}, {0.2f, -0.7f}, {0, 0.4f}, {0.9f, -0.7f}},
        {"script counts like a device", {Key::Left}, none, none, {0.4f, 0.95f}, {-1, 0.95f}},
        {"out of range is clamped", {}, {1.7f, -3}, none, none, {1, -1}},
        {"NaN reads as 0", {}, {nan, nan}, none, none, {0, 0}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each row, because keys stay held until released and would leak into
        // the next case.
        InputState in;
        for (Key k : c.keys) in.PressKey(k);
        SetSource(in, AxisSource::Gamepad, c.gamepad);
        SetSource(in, AxisSource::OnScreenJoystick, c.joystick);
        SetSource(in, AxisSource::Script, c.script);
        // The key presses need this frame to count; the direct values set above do not.
        in.BeginFrame();
        EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), c.expected.x);
        EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), c.expected.y);
        // The raw value equals the plain one in the very first frame, so neither getter may ease
        // towards its target.
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), c.expected.x);
        EXPECT_FLOAT_EQ(eng::Input::GetAxis("Vertical"), c.expected.y);
    }
}

TEST(InputAxes, DirectValuesApplyAtOnceAndStayUntilChanged) {
    InputState in;
    in.SetAxisSource(Axis::Horizontal, AxisSource::OnScreenJoystick, 0.5f);
    EXPECT_FLOAT_EQ(in.GetAxis(Axis::Horizontal), 0.5f);  // no frame needed
    // Two frames without a new report: a direct value is a level that stays, not an event that a
    // frame uses up.
    in.BeginFrame();
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxis(Axis::Horizontal), 0.5f);
    in.SetAxisSource(Axis::Horizontal, AxisSource::OnScreenJoystick, 0.0f);
    EXPECT_FLOAT_EQ(in.GetAxis(Axis::Horizontal), 0.0f);
}

TEST(InputAxes, UnknownNameReadsZeroAndWarnsOncePerName) {
    InputState in;
    // Horizontal really is at 1 here, so a misspelt name that fell through to it would not read 0.
    in.PressKey(Key::Right);
    in.BeginFrame();
    eng::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(in.GetAxis("Jump"), 0.0f);
        EXPECT_EQ(in.GetAxisRaw("horizontal"), 0.0f);  // names are case-sensitive
        in.BeginFrame();
    }
    EXPECT_EQ(in.GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(log.Count("Input axis \"Jump\" is not set up; it reads 0"), 1);
    EXPECT_EQ(log.Count("Input axis \"horizontal\" is not set up; it reads 0"), 1);
    // Six reads of unknown names leave two lines, one per name whichever getter asked, and the
    // good read of "Horizontal" adds none.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// ---- edges ----

namespace {
// The member order matters: the helpers below and the step table fill it by position as held,
// down, up.
struct Edges {
    bool held, down, up;
};
Edges KeyEdges(const InputState& in, Key k) { return {in.GetKey(k), in.GetKeyDown(k), in.GetKeyUp(k)}; }
Edges MouseEdges(const InputState& in) {
    return {in.GetMouseButton(), in.GetMouseButtonDown(), in.GetMouseButtonUp()};
}
// The frame number only labels a failure; it takes no part in the comparison.
void ExpectEdges(Edges got, Edges want, int frame) {
    EXPECT_EQ(got.held, want.held) << "held, frame " << frame;
    EXPECT_EQ(got.down, want.down) << "down, frame " << frame;
    EXPECT_EQ(got.up, want.up) << "up, frame " << frame;
}
}  // namespace

TEST(InputEdges, DownAndUpLastExactlyOneFrame) {
    // One script of reports before each frame, applied to a key and to the
    // mouse button alike.
    enum Report { None, Press, Release, Tap, PressTwice };
    struct Step {
        Report report;
        Edges expected;
    };
    // The rows run in order on one state, so each depends on those before it. The Tap in frame 5
    // shows only its press there; its release is held over and comes out in frame 6, where the
    // script reports nothing.
    const Step steps[] = {
        {Press, {true, true, false}},
        {None, {true, false, false}},
        {PressTwice, {true, false, false}},  // auto-repeat is no new press
        {Release, {false, false, true}},
        {None, {false, false, false}},
        {Tap, {true, true, false}},  // pressed and released between two frames
        {None, {false, false, true}},
        {None, {false, false, false}},
        {Release, {false, false, false}},  // release of a key that is up
    };
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse button" : "key");
        InputState in;
        // Both devices go through the same two calls, so one script and one set of expectations
        // serves them.
        auto press = [&] { mouse ? in.PressMouse() : in.PressKey(Key::Space); };
        auto release = [&] { mouse ? in.ReleaseMouse() : in.ReleaseKey(Key::Space); };
        int frame = 0;
        for (const Step& s : steps) {
            // The order of these three checks is the order of the reports: Tap has to press before
            // it releases, and PressTwice sends its second press with no release between.
            if (s.report == Press || s.report == Tap || s.report == PressTwice) press();
            if (s.report == PressTwice) press();
            if (s.report == Release || s.report == Tap) release();
            in.BeginFrame();
            ExpectEdges(mouse ? MouseEdges(in) : KeyEdges(in, Key::Space), s.expected, frame++);
        }
    }
}

TEST(InputEdges, ReportsWaitForBeginFrameAndKeysKeepTheirOwnOrder) {
    InputState in;
    in.PressKey(Key::F5);
    EXPECT_FALSE(in.GetKey(Key::F5));  // not before the frame starts
    // Press, release, press again: three edges over three frames, while a
    // different key reported later is not held back.
    in.ReleaseKey(Key::F5);
    // F5 now has three edges waiting, which take three frames to come out.
    in.PressKey(Key::F5);
    in.PressKey(Key::Digit7);
    in.BeginFrame();
    // Only the first press of F5 shows, although its release and second press were reported before
    // this frame began.
    ExpectEdges(KeyEdges(in, Key::F5), {true, true, false}, 0);
    // Digit7 was reported after all three F5 edges and still arrives in the first frame, so the
    // waiting is per key and not one queue for all.
    ExpectEdges(KeyEdges(in, Key::Digit7), {true, true, false}, 0);
    in.BeginFrame();
    ExpectEdges(KeyEdges(in, Key::F5), {false, false, true}, 1);
    in.BeginFrame();
    ExpectEdges(KeyEdges(in, Key::F5), {true, true, false}, 2);
    EXPECT_FALSE(in.GetKeyDown(Key::None));
    in.PressKey(Key::None);  // a device's unmapped key
    in.BeginFrame();
    EXPECT_FALSE(in.GetKey(Key::None));
}

// ---- touches ----

TEST(InputTouches, PhasesFollowOneFingerThroughItsLife) {
    InputState in;
    in.BeginTouch(3, {100, 200});
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    // The reference is read only until the next BeginFrame; later checks ask GetTouch again, so
    // nothing here depends on it keeping up.
    const eng::Touch& t = in.GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vec2(100, 200));
    EXPECT_EQ(t.deltaPosition, Vec2(0, 0));

    // With no report at all the finger stays listed and turns from Began to Stationary.
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);

    // Several moves between frames: the last position, the delta since the
    // previous frame.
    in.MoveTouch(3, {104, 201});
    // The delta is measured from the position at the last frame, (100, 200), which gives (10, 5);
    // measured from the move to (104, 201) it would be (6, 4).
    in.MoveTouch(3, {110, 205});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(110, 205));
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(10, 5));

    in.MoveTouch(3, {110, 205});  // reported, but not moved
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(0, 0));

    // Lifting the finger somewhere else carries the last movement along: the same frame reports
    // Ended and the delta 120 - 110 = 10, with no Moved frame in between.
    in.EndTouch(3, {120, 205});
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(120, 205));
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(10, 0));

    // An ended touch is listed for exactly one frame, so a game that looks every frame can't miss
    // it.
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);
    in.MoveTouch(3, {1, 1});  // a finger that is up is ignored
    in.EndTouch(3);
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputTouches, QuickTapsAndReusedFingersShowEveryPhase) {
    InputState in;
    // Down, up, down again and up again, all between two frames.
    in.BeginTouch(0, {5, 5});
    // Given no position, the end takes the finger's last one, which is why (5, 5) is expected
    // twice below.
    in.EndTouch(0);
    in.BeginTouch(0, {50, 50});
    in.CancelTouch(0);
    // Four reports made before the first frame come out one per frame and in order, so even a tap
    // shorter than a frame shows both its start and its end. The second touch reuses finger 0 and
    // must wait until the first has ended.
    const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began, TouchPhase::Canceled};
    const Vec2 positions[] = {{5, 5}, {5, 5}, {50, 50}, {50, 50}};
    for (int frame = 0; frame < 4; ++frame) {
        in.BeginFrame();
        ASSERT_EQ(in.TouchCount(), 1) << frame;
        EXPECT_EQ(in.GetTouch(0).phase, expected[frame]) << frame;
        EXPECT_EQ(in.GetTouch(0).position, positions[frame]) << frame;
    }
    // Canceled also lasts a single frame, as Ended does.
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputTouches, SeveralFingersKeepTheirOrderUpToTheLimit) {
    InputState in;
    // Fingers 10 to 19 fill the list, so finger f + 10 sits at index f.
    for (int f = 0; f < InputState::kMaxTouches; ++f) in.BeginTouch(f + 10, {float(f), 0});
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), InputState::kMaxTouches);

    eng::LogCapture log;
    // The list is full when finger 99 arrives. Ending finger 10 makes no room in this frame, since
    // an ended touch is still listed while it reports its phase.
    in.BeginTouch(99, {0, 0});
    in.EndTouch(10);
    in.MoveTouch(12, {7, 7});
    in.BeginFrame();
    EXPECT_EQ(log.Count("Input ignores finger 99: all 10 touches are in use"), 1);
    EXPECT_EQ(in.TouchCount(), InputState::kMaxTouches);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(2).phase, TouchPhase::Moved);

    in.BeginFrame();
    // One fewer, so finger 99 was dropped for good and not kept waiting for the free place.
    ASSERT_EQ(in.TouchCount(), InputState::kMaxTouches - 1);
    // The remaining fingers move up without changing order: index 0 is now finger 11 and index 8
    // is finger 19.
    for (int i = 0; i < in.TouchCount(); ++i) EXPECT_EQ(in.GetTouch(i).fingerId, i + 11);
    // Finger 12, moved to (7, 7) while at index 2, is now at index 1.
    EXPECT_EQ(in.GetTouch(1).position, Vec2(7, 7));

    log.Clear();
    // Nine touches make 8 the last valid index. One past it is answered with a Stationary touch
    // and a warning, so the caller still gets something to read.
    EXPECT_EQ(in.GetTouch(9).phase, TouchPhase::Stationary);
    EXPECT_EQ(log.Count("Input touch index 9 is out of range; 9 touches are down"), 1);
}

TEST(InputTouches, MouseActsAsOneTouchWhenAsked) {
    InputState in;
    // The pointer's position is remembered apart from the button; the press made after the switch
    // starts its touch here without another move.
    in.MoveMouse({50, 60});
    in.PressMouse();
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonDown());
    EXPECT_EQ(in.TouchCount(), 0);  // off by default
    in.ReleaseMouse();
    in.SetMouseAsTouch(true);
    // Takes in the release, so that the next press is a new edge.
    in.BeginFrame();

    in.PressMouse();
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, InputState::kMouseFingerId);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(50, 60));
    EXPECT_TRUE(in.GetMouseButtonDown());  // still a mouse too

    // A flood of drag reports between two frames collapses to the last one.
    eng::LogCapture log;
    // These reports run from 50.02 to 69.98 and the one after them ends at 70, so the delta for
    // the whole drag is 70 - 50 = 20.
    for (int i = 1; i < 1000; ++i) in.MoveMouse({50.0f + i * 0.02f, 60});
    in.MoveMouse({70, 60});
    in.BeginFrame();
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(in.MousePosition(), Vec2(70, 60));
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(20, 0));

    in.ReleaseMouse();
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.GetMouseButtonUp());
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);

    // Switching it off while pressed cancels the touch; the mouse stays down.
    in.PressMouse();
    in.BeginFrame();
    // The button is still held at this point, so the touch can't end by itself; it must be
    // reported as Canceled for a game that is tracking it.
    in.SetMouseAsTouch(false);
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(in.GetMouseButton());
    // The later release concerns the mouse alone and must not bring back a touch that was already
    // canceled.
    in.ReleaseMouse();
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);
    EXPECT_TRUE(in.GetMouseButtonUp());
}

// ---- the facade and the frame's cost ----

TEST(InputFacade, ReadsTheCurrentStateAndIsIdleWithoutOne) {
    {
        eng::LogCapture log;
        // No InputState is alive in this block, and every read has to give a resting value.
        EXPECT_FALSE(eng::Input::GetKey(Key::A));
        EXPECT_EQ(eng::Input::TouchCount(), 0);
        EXPECT_EQ(eng::Input::GetAxis("Horizontal"), 0.0f);
        EXPECT_EQ(eng::Input::GetTouch(0).phase, TouchPhase::Stationary);
        // At most one, because a warning given earlier in the same process leaves none for this
        // test.
        EXPECT_LE(log.CountLevel(eng::LogLevel::Warning), 1);  // warned once per run, not per read
    }
    InputState outer;
    outer.PressKey(Key::A);
    outer.MoveMouse({3, 4});
    outer.BeginFrame();
    EXPECT_TRUE(eng::Input::GetKeyDown(Key::A));
    EXPECT_EQ(eng::Input::MousePosition(), Vec2(3, 4));
    EXPECT_FLOAT_EQ(eng::Input::GetAxisRaw("Horizontal"), -1.0f);
    {
        // Constructing a state makes it the current one, and destroying it hands that place back
        // to the state before it. Nested states therefore have to end in reverse order, as block
        // scope ensures here.
        InputState inner;
        EXPECT_EQ(InputState::Current(), &inner);
        EXPECT_FALSE(eng::Input::GetKey(Key::A));
    }
    EXPECT_EQ(InputState::Current(), &outer);
    EXPECT_TRUE(eng::Input::GetKey(Key::A));
}

TEST(InputFrame, AllocatesNothingAfterWarmUp) {
    eng::LogCapture log;
    InputState in;
    eng::ScriptedInput script;
    // A pattern of four frames, the last of them idle, that keeps keys, a finger, the mouse and an
    // axis changing. It is written out up to frame 198, beyond the 8 + 180 frames played below, so
    // the measured part never runs dry.
    for (int f = 0; f < 200; f += 4) {
        script.AtFrame(f).PressKey(Key::Right).BeginTouch(1, {10, 10}).SetAxis(Axis::Vertical, 0.5f);
        script.AtFrame(f + 1).MoveTouch(1, {float(f), 3}).MoveMouse({float(f), 1}).PressMouse();
        script.AtFrame(f + 2).ReleaseKey(Key::Right).EndTouch(1).ReleaseMouse();
    }
    in.Attach(script);
    in.SetMouseAsTouch(true);
    (void)in.GetAxis("Jump");  // the first warning may allocate
    // Two full rounds of the pattern, so that storage which grows on first use has grown before
    // counting starts.
    for (int i = 0; i < 8; ++i) in.BeginFrame(0.016f);

    tw_test::AllocationScope scope;
    float sum = 0;
    for (int i = 0; i < 180; ++i) {
        in.BeginFrame(0.016f);
        sum += in.GetAxis("Horizontal") + in.GetAxisRaw("Vertical") + in.GetAxis("Jump");
        // There can be two touches at once, finger 1 and the mouse acting as a finger.
        for (int t = 0; t < in.TouchCount(); ++t) sum += in.GetTouch(t).position.x;
        sum += eng::Input::GetKeyDown(Key::Right) ? 1.0f : 0.0f;
    }
    EXPECT_EQ(scope.Count(), 0u);
    // Shows that input did arrive; a loop that read only zeros would pass the allocation check for
    // nothing.
    EXPECT_GT(sum, 0.0f);
}

// The stick's dead zone is radial and rescaled: inside it nothing, at its
// edge 0, at full tilt 1, and other sources are not touched.
TEST(InputStateStickDeadZone, CentresTheStickWithinItsRadiusAndRescalesBeyond) {
    eng::InputState in;
    in.SetStickDeadZone(0.2f);
    struct Case {
        float x, y, expectX, expectY;
    } cases[] = {
        {0.15f, 0.0f, 0.0f, 0.0f},     // inside
        {0.1f, 0.1f, 0.0f, 0.0f},      // inside, diagonally (length 0.14)
        {0.6f, 0.0f, 0.5f, 0.0f},      // halfway out of the zone
        {1.0f, 0.0f, 1.0f, 0.0f},      // full tilt
        {0.0f, -1.0f, 0.0f, -1.0f},
        {0.6f, 0.8f, 0.6f, 0.8f},      // full tilt on a diagonal keeps its direction
    };
    // Both axes are set before either is read, because the zone works on the stick's length. With
    // a zone of 0.2, a tilt of 0.6 reads (0.6 - 0.2) / (1 - 0.2) = 0.5.
    for (const Case& c : cases) {
        in.SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::OnScreenJoystick, c.x);
        in.SetAxisSource(eng::Axis::Vertical, eng::AxisSource::OnScreenJoystick, c.y);
        EXPECT_NEAR(in.GetAxis(eng::Axis::Horizontal), c.expectX, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(in.GetAxis(eng::Axis::Vertical), c.expectY, 1e-5f) << c.x << "," << c.y;
    }
    // The last case left the joystick at (0.6, 0.8), which would outweigh the gamepad's 0.15
    // below.
    in.SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::OnScreenJoystick, 0);
    in.SetAxisSource(eng::Axis::Vertical, eng::AxisSource::OnScreenJoystick, 0);
    in.SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::Gamepad, 0.15f);
    EXPECT_FLOAT_EQ(in.GetAxis(eng::Axis::Horizontal), 0.15f) << "the pad keeps its own dead zone";
    // The zone is capped at 0.9, which keeps the divisor 1 - zone well away from 0.
    in.SetStickDeadZone(5.0f);
    EXPECT_FLOAT_EQ(in.StickDeadZone(), 0.9f);
    // Not a number falls back to no dead zone, so it can't spread into the axis values.
    in.SetStickDeadZone(NAN);
    EXPECT_FLOAT_EQ(in.StickDeadZone(), 0.0f);
}
