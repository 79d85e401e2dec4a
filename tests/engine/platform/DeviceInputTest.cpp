/*
 * Feeds made-up GLFW key, cursor, mouse, touch and gamepad reports into a DeviceInput and checks
 * what the game then reads from the InputState it was built on. Reports come first, and
 * InputState::BeginFrame then turns them into that frame's held keys, edges, axes and touches. A
 * table covers translations that fit in one frame. The later tests run over several frames, where
 * the questions are edges, which device holds a key, loss of focus, bad numbers and allocation.
 * Gamepad states are built in memory, so no window or real pad is needed.
 */
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/platform/DeviceInput.h"
#include "tests/support/AllocCounter.h"

using eng::InputState;
using eng::Key;
using eng::TouchPhase;
using eng::Vec2;
using eng::platform::DeviceInput;

namespace {

// Ordered comparisons with NaN are false, so a range test written one way round would let it
// through. It is fed in below as stick, scale, height and touch position.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Framebuffer pixels per cursor unit, one factor for each axis: with k2x a cursor x of 640 becomes
// pixel 1280.
const Vec2 k1x(1.0f, 1.0f);
const Vec2 k2x(2.0f, 2.0f);

// Starts from a zeroed state, every button up, so a case names just what it tests. GLFW's stick y
// grows downwards, so a stick pushed up is passed as -1. The values in pressed index the button
// array directly and must be GLFW_GAMEPAD_BUTTON constants.
GLFWgamepadstate Pad(float stickX, float stickY, std::initializer_list<int> pressed = {}) {
    GLFWgamepadstate s{};
    s.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = stickX;
    s.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = stickY;
    // The other axes rest off centre, as triggers do, and must not leak into the game.
    s.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = 0.9f;
    s.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = -1.0f;
    for (int b : pressed) s.buttons[b] = GLFW_PRESS;
    return s;
}

// PollGamepad takes a pointer, with null meaning no pad. Taking the state by value here lets a
// temporary from Pad be passed, and the copy lives until the call returns.
void PollPad(DeviceInput& d, GLFWgamepadstate s) { d.PollGamepad(&s); }

// Walks the key values upwards, so the result is in enum order and a list compared with it must be
// in that order too.
std::vector<Key> HeldKeys(const InputState& in) {
    std::vector<Key> held;
    for (int k = 0; k < eng::kKeyCount; ++k)
        if (in.GetKey(static_cast<Key>(k))) held.push_back(static_cast<Key>(k));
    return held;
}

// The value of each axis with keys and stick combined; a single source is read through
// AxisSourceValue.
Vec2 Axes(const InputState& in) { return Vec2(in.GetAxis("Horizontal"), in.GetAxis("Vertical")); }

// One row of the table: the reports to make on a fresh device and what the next frame must show.
// Members left out of a row keep their defaults, so such a row expects no mouse button and no
// touches.
struct DeviceCase {
    const char* name;
    std::function<void(DeviceInput&)> act;  // reports made before the frame
    // These must read as held and as newly pressed on that frame. Any order will do, since the
    // loop sorts a copy.
    std::vector<Key> held;
    Vec2 axes;
    bool mouseHeld = false;
    // In framebuffer pixels, y counted up from the bottom. Empty means the position is not
    // checked.
    std::optional<Vec2> mouse;
    std::vector<eng::Touch> touches;  // fingerId, phase, position
};

}  // namespace

TEST(DeviceInput, DeviceReportsBecomeKeysAxesAndTouches) {
    // Past a dead zone of 0.2 the remaining 0.8 of travel is stretched over 0 to 1, so movement
    // starts gently instead of jumping: 0.21 gives 0.0125 and 0.6 gives 0.5.
    const float edge = (0.21f - 0.2f) / 0.8f;
    // One component of a diagonal of length 1. The raw corner (1, -1) is about 1.41 long and has
    // to be cut back to the unit circle, or diagonals would be faster than straight lines.
    const float corner = 0.70710678f;
    const DeviceCase cases[] = {
        {"letter", [](DeviceInput& d) { d.OnKey(GLFW_KEY_Q, GLFW_PRESS); }, {Key::Q}, {0, 0}},
        {"digits, function keys and modifiers",
         [](DeviceInput& d) {
             for (int k : {GLFW_KEY_0, GLFW_KEY_7, GLFW_KEY_F1, GLFW_KEY_F12, GLFW_KEY_LEFT_SHIFT,
                           GLFW_KEY_RIGHT_CONTROL, GLFW_KEY_LEFT_ALT, GLFW_KEY_TAB, GLFW_KEY_BACKSPACE})
                 d.OnKey(k, GLFW_PRESS);
         },
         {Key::Digit0, Key::Digit7, Key::Tab, Key::Backspace, Key::F1, Key::F12, Key::LeftShift, Key::RightCtrl,
          Key::LeftAlt},
         {0, 0}},
        {"keypad Enter is Enter", [](DeviceInput& d) { d.OnKey(GLFW_KEY_KP_ENTER, GLFW_PRESS); }, {Key::Enter}, {0, 0}},
        {"keys the game does not read",
         [](DeviceInput& d) {
             // GLFW_KEY_UNKNOWN is -1 and 100000 lies far above GLFW's last key, so both ends
             // outside the valid range are covered along with real keys that have no Key.
             for (int k : {GLFW_KEY_UNKNOWN, GLFW_KEY_KP_1, GLFW_KEY_F13, GLFW_KEY_MENU, GLFW_KEY_APOSTROPHE, 100000})
                 d.OnKey(k, GLFW_PRESS);
         },
         {}, {0, 0}},
        {"a repeat alone holds nothing", [](DeviceInput& d) { d.OnKey(GLFW_KEY_SPACE, GLFW_REPEAT); }, {}, {0, 0}},
        {"arrows and WASD steer",
         [](DeviceInput& d) {
             // One key from each set: Up gives vertical +1 and A gives horizontal -1, so both sets
             // feed the same two axes.
             d.OnKey(GLFW_KEY_UP, GLFW_PRESS);
             d.OnKey(GLFW_KEY_A, GLFW_PRESS);
         },
         {Key::A, Key::Up}, {-1, 1}},
        {"stick at rest", [](DeviceInput& d) { PollPad(d, Pad(0, 0)); }, {}, {0, 0}},
        {"stick inside the dead zone", [](DeviceInput& d) { PollPad(d, Pad(0.12f, -0.15f)); }, {}, {0, 0}},
        {"stick on the dead zone's edge", [](DeviceInput& d) { PollPad(d, Pad(0.2f, 0)); }, {}, {0, 0}},
        {"stick just outside the dead zone", [](DeviceInput& d) { PollPad(d, Pad(0.21f, 0)); }, {}, {edge, 0}},
        {"stick halfway right", [](DeviceInput& d) { PollPad(d, Pad(0.6f, 0)); }, {}, {0.5f, 0}},
        {"stick pushed up reads up", [](DeviceInput& d) { PollPad(d, Pad(0, -1)); }, {}, {0, 1}},
        {"stick pulled down reads down", [](DeviceInput& d) { PollPad(d, Pad(0, 1)); }, {}, {0, -1}},
        {"stick full tilt on a diagonal", [](DeviceInput& d) { PollPad(d, Pad(-0.6f, 0.8f)); }, {}, {-0.6f, -0.8f}},
        {"stick corner beyond the circle", [](DeviceInput& d) { PollPad(d, Pad(1, -1)); }, {}, {corner, corner}},
        {"stick reporting NaN", [](DeviceInput& d) { PollPad(d, Pad(kNaN, kNaN)); }, {}, {0, 0}},
        {"d-pad holds the arrows",
         [](DeviceInput& d) { PollPad(d, Pad(0, 0, {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, GLFW_GAMEPAD_BUTTON_DPAD_DOWN})); },
         {Key::Right, Key::Down}, {1, -1}},
        {"d-pad left and up",
         [](DeviceInput& d) { PollPad(d, Pad(0, 0, {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, GLFW_GAMEPAD_BUTTON_DPAD_UP})); },
         {Key::Left, Key::Up}, {-1, 1}},
        {"A is Enter, Start is Escape, B is Backspace (back), others nothing",
         [](DeviceInput& d) {
             PollPad(d, Pad(0, 0, {GLFW_GAMEPAD_BUTTON_A, GLFW_GAMEPAD_BUTTON_START, GLFW_GAMEPAD_BUTTON_B,
                                   GLFW_GAMEPAD_BUTTON_LEFT_BUMPER}));
         },
         {Key::Enter, Key::Escape, Key::Backspace}, {0, 0}},
        {"cursor top-left is the framebuffer's top",
         [](DeviceInput& d) { d.OnCursor(0, 0, k1x, 360); }, {}, {0, 0}, false, Vec2(0, 360)},
        {"cursor on a 2x screen lands on framebuffer pixels",
         [](DeviceInput& d) { d.OnCursor(640, 360, k2x, 720); }, {}, {0, 0}, false, Vec2(1280, 0)},
        {"pressing the mouse on a 2x screen begins the mouse's touch there",
         [](DeviceInput& d) {
             // The position is scaled first and y flipped afterwards: x is 100.5 * 2 = 201 and y
             // is 720 - 50 * 2 = 620.
             d.OnCursor(100.5, 50, k2x, 720);
             d.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
         },
         {}, {0, 0}, true, Vec2(201, 620),
         {{InputState::kMouseFingerId, TouchPhase::Began, {201, 620}, {0, 0}}}},
        {"other mouse buttons are ignored",
         [](DeviceInput& d) {
             // No cursor report is made in this row, so the position is expected at its starting
             // (0, 0).
             d.OnMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS);
             d.OnMouseButton(GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS);
         },
         {}, {0, 0}, false, Vec2(0, 0)},
        {"touches on a 1.5x screen",
         [](DeviceInput& d) {
             d.OnTouch(3, TouchPhase::Began, 10, 20, Vec2(1.5f, 1.5f), 900);
             d.OnTouch(8, TouchPhase::Began, 200, 0, Vec2(1.5f, 1.5f), 900);
             // A move before the touch's first frame updates its position but not its phase: it
             // still reads Began, now at (210 * 1.5, 900 - 2 * 1.5) = (315, 897).
             d.OnTouch(8, TouchPhase::Moved, 210, 2, Vec2(1.5f, 1.5f), 900);
         },
         {}, {0, 0}, false, std::nullopt,
         {{3, TouchPhase::Began, {15, 870}, {0, 0}}, {8, TouchPhase::Began, {315, 897}, {0, 0}}}},
        {"a touch that ends before the frame still shows it began",
         [](DeviceInput& d) {
             d.OnTouch(4, TouchPhase::Began, 5, 5, k1x, 100);
             // Unlike a move, an end does not shift the touch in its first frame: it shows at its
             // starting point (5, 95), not at x = 6.
             d.OnTouch(4, TouchPhase::Ended, 6, 5, k1x, 100);
         },
         {}, {0, 0}, false, std::nullopt, {{4, TouchPhase::Began, {5, 95}, {0, 0}}}},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row so that nothing held carries over, and declared before the
        // device, which reports into it, so that it outlives the device.
        InputState in;
        DeviceInput device(in);
        c.act(device);
        in.BeginFrame(1.0f / 60.0f);

        // Rows list their keys in reading order, while HeldKeys returns enum order.
        std::vector<Key> expectedHeld = c.held;
        std::sort(expectedHeld.begin(), expectedHeld.end());
        EXPECT_EQ(HeldKeys(in), expectedHeld);
        for (Key k : c.held) EXPECT_TRUE(in.GetKeyDown(k));
        EXPECT_NEAR(Axes(in).x, c.axes.x, 1e-5f);
        EXPECT_NEAR(Axes(in).y, c.axes.y, 1e-5f);
        EXPECT_EQ(in.GetMouseButton(), c.mouseHeld);
        if (c.mouse) {
            EXPECT_FLOAT_EQ(in.MousePosition().x, c.mouse->x);
            EXPECT_FLOAT_EQ(in.MousePosition().y, c.mouse->y);
        }
        // Fatal, because the loop below indexes c.touches up to the device's own count. A mismatch
        // also ends the test before the remaining rows.
        ASSERT_EQ(in.TouchCount(), static_cast<int>(c.touches.size()));
        for (int i = 0; i < in.TouchCount(); ++i) {
            EXPECT_EQ(in.GetTouch(i).fingerId, c.touches[i].fingerId);
            EXPECT_EQ(in.GetTouch(i).phase, c.touches[i].phase);
            EXPECT_FLOAT_EQ(in.GetTouch(i).position.x, c.touches[i].position.x);
            EXPECT_FLOAT_EQ(in.GetTouch(i).position.y, c.touches[i].position.y);
        }
    }
}

// A tap shorter than a frame has to be spread over two frames, down on the first and up on the
// second, or game code that looks once a frame would miss it.
TEST(DeviceInput, PressAndReleaseBetweenFramesIsSeenAndPadButtonsGiveOneEdge) {
    InputState in;
    DeviceInput device(in);
    device.OnKey(GLFW_KEY_SPACE, GLFW_PRESS);
    device.OnKey(GLFW_KEY_SPACE, GLFW_REPEAT);
    device.OnKey(GLFW_KEY_SPACE, GLFW_RELEASE);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(Key::Space));
    // Nothing new was reported: this is the release held back from the frame before.
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyUp(Key::Space));
    EXPECT_FALSE(in.GetKey(Key::Space));

    // A held A button goes down once, however many frames it is polled.
    int downs = 0;
    // Each poll hands over the full button state, not a change, so the press edge may appear on
    // the first of the five frames only.
    for (int frame = 0; frame < 5; ++frame) {
        PollPad(device, Pad(0, 0, {GLFW_GAMEPAD_BUTTON_A}));
        in.BeginFrame();
        downs += in.GetKeyDown(Key::Enter);
        EXPECT_TRUE(in.GetKey(Key::Enter));
    }
    EXPECT_EQ(downs, 1);
    PollPad(device, Pad(0, 0));
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyUp(Key::Enter));
    // Polling again with the button still up must not repeat the release.
    PollPad(device, Pad(0, 0));
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyUp(Key::Enter));
}

// Holds are kept per device: Enter is pressed on the keyboard and by the pad's A at once, and goes
// up only when both have let go. Both orders of letting go are tried.
TEST(DeviceInput, PadDisconnectReleasesOnlyWhatThePadHeld) {
    InputState in;
    DeviceInput device(in);
    device.OnKey(GLFW_KEY_ENTER, GLFW_PRESS);
    PollPad(device, Pad(0.9f, -0.5f, {GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_GAMEPAD_BUTTON_A, GLFW_GAMEPAD_BUTTON_START}));
    in.BeginFrame();
    EXPECT_EQ(HeldKeys(in), (std::vector<Key>{Key::Up, Key::Enter, Key::Escape}));
    // Reads the stick apart from the keys. The raw stick is about 1.03 long and is cut back to
    // length 1, which leaves x near 0.87.
    EXPECT_GT(in.AxisSourceValue(eng::Axis::Horizontal, eng::AxisSource::Gamepad), 0.5f);

    // Null reports that no pad is connected, which must release its buttons and bring the stick
    // back to rest.
    device.PollGamepad(nullptr);
    in.BeginFrame();
    // Enter is still down on the keyboard.
    EXPECT_EQ(HeldKeys(in), (std::vector<Key>{Key::Enter}));
    EXPECT_TRUE(in.GetKeyUp(Key::Up));
    EXPECT_TRUE(in.GetKeyUp(Key::Escape));
    EXPECT_FLOAT_EQ(in.AxisSourceValue(eng::Axis::Horizontal, eng::AxisSource::Gamepad), 0.0f);
    EXPECT_FLOAT_EQ(in.AxisSourceValue(eng::Axis::Vertical, eng::AxisSource::Gamepad), 0.0f);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.0f);

    // Nor does the keyboard letting go of a key release what the pad holds.
    PollPad(device, Pad(0, 0, {GLFW_GAMEPAD_BUTTON_A}));
    // The pad has taken hold of Enter by now, so the key stays down while its holder changes.
    device.OnKey(GLFW_KEY_ENTER, GLFW_RELEASE);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKey(Key::Enter));
    // The last holder lets go, and only now does the key go up.
    PollPad(device, Pad(0, 0));
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyUp(Key::Enter));
}

// Losing focus takes the place of the releases that may not come: keys go up, the mouse's touch
// ends and fingers are cancelled, while the pad keeps its hold because its state comes from
// polling.
TEST(DeviceInput, FocusLossLetsGoOfKeysMouseAndTouchesSoNothingSticks) {
    InputState in;
    DeviceInput device(in);
    device.OnKey(GLFW_KEY_W, GLFW_PRESS);
    device.OnKey(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
    device.OnCursor(10, 10, k1x, 100);
    device.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    device.OnTouch(7, TouchPhase::Began, 50, 50, k1x, 100);
    PollPad(device, Pad(0, 0, {GLFW_GAMEPAD_BUTTON_DPAD_LEFT}));
    in.BeginFrame();
    // Finger 7 and the touch the mouse button makes.
    ASSERT_EQ(in.TouchCount(), 2);

    device.OnFocus(false);
    in.BeginFrame();
    EXPECT_EQ(HeldKeys(in), (std::vector<Key>{Key::Left}));  // the pad is read regardless of focus
    EXPECT_TRUE(in.GetKeyUp(Key::W));
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.0f);
    EXPECT_FALSE(in.GetMouseButton());
    EXPECT_TRUE(in.GetMouseButtonUp());
    // A finished touch stays listed for one more frame with its final phase, so the game can react
    // to it, and is gone after the next BeginFrame.
    ASSERT_EQ(in.TouchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);     // the mouse's touch
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Canceled);  // finger 7
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);

    // The releases that went astray may still arrive; they change nothing,
    // and the devices work as before once focus is back.
    device.OnFocus(true);
    device.OnKey(GLFW_KEY_W, GLFW_RELEASE);
    device.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    device.OnTouch(7, TouchPhase::Ended, 50, 50, k1x, 100);
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyUp(Key::W));
    EXPECT_FALSE(in.GetMouseButtonUp());
    device.OnKey(GLFW_KEY_W, GLFW_PRESS);
    device.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(Key::W));
    EXPECT_TRUE(in.GetMouseButtonDown());
    // Just the mouse's new touch; the late end of finger 7 has not brought that finger back.
    EXPECT_EQ(in.TouchCount(), 1);
}

// Two ways of falling back: a position that is not finite is dropped and the last good one kept,
// while a bad scale or height is replaced and the position still used.
TEST(DeviceInput, BadPositionsAndScalesAreLoggedAndFallBack) {
    eng::LogCapture log;
    InputState in;
    DeviceInput device(in);
    device.OnCursor(20, 30, k1x, 100);
    device.OnCursor(std::numeric_limits<double>::infinity(), 5, k1x, 100);
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.MousePosition().x, 20);
    // From the first report, 100 - 30; the infinite one left no trace, not even its finite y.
    EXPECT_FLOAT_EQ(in.MousePosition().y, 70);
    EXPECT_TRUE(log.ContainsSubstring("ignores a cursor position"));

    // The position itself is fine here. With scale 1 and height 0 in place of the bad values it
    // lands at (20, 0 - 30).
    device.OnCursor(20, 30, Vec2(0, kNaN), kNaN);
    // The mouse's touch owns this id, -1, so a finger reporting it is turned away.
    device.OnTouch(InputState::kMouseFingerId, TouchPhase::Began, 1, 1, k1x, 100);
    device.OnTouch(2, TouchPhase::Began, kNaN, 1, k1x, 100);
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.MousePosition().x, 20);
    EXPECT_FLOAT_EQ(in.MousePosition().y, -30);
    EXPECT_EQ(in.TouchCount(), 0);
    EXPECT_TRUE(log.ContainsSubstring("using scale 1 and height 0"));
    EXPECT_TRUE(log.ContainsSubstring("ignores touch id -1"));
}

TEST(DeviceInput, AllocatesNothingPerFrame) {
    eng::LogCapture log;
    InputState in;
    DeviceInput device(in);
    auto frame = [&](int f) {
        // Odd and even frames take turns with the keys: D goes down at f = 0 and up at f = 2,
        // Right down at 1 and up at 3, so each is pressed and released once every four frames.
        device.OnKey(f % 2 ? GLFW_KEY_RIGHT : GLFW_KEY_D, f % 4 < 2 ? GLFW_PRESS : GLFW_RELEASE);
        device.OnCursor(f, 2 * f, k2x, 720);
        device.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, f % 3 ? GLFW_PRESS : GLFW_RELEASE);
        // The finger is never reported as ended, so every fifth frame begins id 1 again.
        device.OnTouch(1, f % 5 ? TouchPhase::Moved : TouchPhase::Began, f, f, k2x, 720);
        PollPad(device, Pad(0.5f, -0.5f, {f % 2 ? GLFW_GAMEPAD_BUTTON_A : GLFW_GAMEPAD_BUTTON_DPAD_UP}));
        // Comes after this frame's poll, so the pad's presses and its disconnect fall within the
        // same frame.
        if (f % 7 == 0) device.PollGamepad(nullptr);
        in.BeginFrame(1.0f / 60.0f);
    };
    for (int f = 0; f < 10; ++f) frame(f);
    // The ten frames before this let buffers grow to their working size; only the 190 frames that
    // follow are counted.
    tw_test::AllocationScope scope;
    for (int f = 10; f < 200; ++f) frame(f);
    EXPECT_EQ(scope.Count(), 0u);
}
