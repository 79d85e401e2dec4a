/*
 * Turns raw key, mouse, touch and gamepad reports into calls on one shared InputState. Keyboard
 * and pad meet in holders_, a set of bits per key, so a key is pressed with its first bit and
 * released with its last. Cursor and touch positions are checked for finite numbers, then scaled
 * and flipped into framebuffer pixels. The mouse button and the live touches are remembered so
 * that a loss of focus can end them.
 */
#include "engine/platform/DeviceInput.h"

#include <GLFW/glfw3.h>

#include <cmath>

#include "engine/core/Log.h"

namespace eng::platform {
namespace {

// Letters, digits and function keys run in order in both GLFW and Key.
static_assert(GLFW_KEY_Z - GLFW_KEY_A == static_cast<int>(Key::Z) - static_cast<int>(Key::A));
static_assert(GLFW_KEY_9 - GLFW_KEY_0 == static_cast<int>(Key::Digit9) - static_cast<int>(Key::Digit0));
static_assert(GLFW_KEY_F12 - GLFW_KEY_F1 == static_cast<int>(Key::F12) - static_cast<int>(Key::F1));

Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

struct PadButton {
    int button;
    Key key;
};
// Each key appears once here. PollGamepad holds or lets go row by row under the one kPad bit, so a
// second row for the same key could undo the first within a frame.
constexpr PadButton kPadButtons[] = {
    {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, Key::Left}, {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, Key::Right},
    {GLFW_GAMEPAD_BUTTON_DPAD_UP, Key::Up},     {GLFW_GAMEPAD_BUTTON_DPAD_DOWN, Key::Down},
    {GLFW_GAMEPAD_BUTTON_A, Key::Enter},        {GLFW_GAMEPAD_BUTTON_START, Key::Escape},
    {GLFW_GAMEPAD_BUTTON_B, Key::Backspace},  // back, as Escape
};

int Index(Key key) { return static_cast<int>(key); }

// A NaN length fails the dead zone test in StickToAxes and would spread to both axes, so a broken
// stick value reads as centred.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// Runs are mapped by distance from their first key: GLFW_KEY_C is 2 past GLFW_KEY_A, so it becomes
// Key::A plus 2. A code with no match gives Key::None, which Hold and LetGo drop.
Key KeyFromGlfw(int glfwKey) {
    if (glfwKey >= GLFW_KEY_A && glfwKey <= GLFW_KEY_Z) return Offset(Key::A, glfwKey - GLFW_KEY_A);
    if (glfwKey >= GLFW_KEY_0 && glfwKey <= GLFW_KEY_9) return Offset(Key::Digit0, glfwKey - GLFW_KEY_0);
    if (glfwKey >= GLFW_KEY_F1 && glfwKey <= GLFW_KEY_F12) return Offset(Key::F1, glfwKey - GLFW_KEY_F1);
    switch (glfwKey) {
    case GLFW_KEY_LEFT: return Key::Left;
    case GLFW_KEY_RIGHT: return Key::Right;
    case GLFW_KEY_UP: return Key::Up;
    case GLFW_KEY_DOWN: return Key::Down;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return Key::Enter;
    case GLFW_KEY_ESCAPE: return Key::Escape;
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_BACKSPACE: return Key::Backspace;
    case GLFW_KEY_TAB: return Key::Tab;
    case GLFW_KEY_LEFT_SHIFT: return Key::LeftShift;
    case GLFW_KEY_RIGHT_SHIFT: return Key::RightShift;
    case GLFW_KEY_LEFT_CONTROL: return Key::LeftCtrl;
    case GLFW_KEY_RIGHT_CONTROL: return Key::RightCtrl;
    case GLFW_KEY_LEFT_ALT: return Key::LeftAlt;
    case GLFW_KEY_RIGHT_ALT: return Key::RightAlt;
    default: return Key::None;
    }
}

// The y axis flips because the window counts down from the top: (100, 50) at scale 2 in a
// framebuffer 1440 high becomes (200, 1340).
Vec2 WindowToPixels(double x, double y, Vec2 pixelScale, float framebufferHeight) {
    return Vec2(static_cast<float>(x * pixelScale.x), framebufferHeight - static_cast<float>(y * pixelScale.y));
}

// Scales the whole vector, so the direction is kept. A stick at (0.6, 0) has tilt (0.6 - 0.2) /
// 0.8 = 0.5 and gives (0.5, 0). The early return also keeps a zero length out of the division.
Vec2 DeviceInput::StickToAxes(float stickX, float stickY) {
    const Vec2 stick(Finite(stickX), -Finite(stickY));
    const float length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    if (length <= kStickDeadZone) return Vec2(0.0f, 0.0f);
    // Pads report corners beyond the unit circle; full tilt is 1 in any direction.
    const float tilt = ((length < 1.0f ? length : 1.0f) - kStickDeadZone) / (1.0f - kStickDeadZone);
    return stick * (tilt / length);
}

DeviceInput::DeviceInput(InputState& input, bool mouseAsTouch) : input_(input) {
    if (mouseAsTouch) input_.SetMouseAsTouch(true);
}

// Say the keyboard holds Enter (bits 1) and the pad joins (bits 3): nothing new is sent. The
// keyboard leaving gives 2, and only the pad leaving gives 0 and a release. Repeats from one
// holder, as PollGamepad makes each frame, stop at the bit test.
void DeviceInput::Hold(Key key, Holder holder) {
    if (key == Key::None) return;
    uint8_t& h = holders_[Index(key)];
    if (h & holder) return;
    if (h == 0) input_.PressKey(key);
    h = static_cast<uint8_t>(h | holder);
}

void DeviceInput::LetGo(Key key, Holder holder) {
    if (key == Key::None) return;
    uint8_t& h = holders_[Index(key)];
    if (!(h & holder)) return;
    h = static_cast<uint8_t>(h & ~holder);
    if (h == 0) input_.ReleaseKey(key);
}

void DeviceInput::LetGoAll(Holder holder) {
    for (int k = 0; k < kKeyCount; ++k) LetGo(static_cast<Key>(k), holder);
}

void DeviceInput::OnKey(int glfwKey, int action) {
    const Key key = KeyFromGlfw(glfwKey);
    if (action == GLFW_PRESS) Hold(key, kKeyboard);
    else if (action == GLFW_RELEASE) LetGo(key, kKeyboard);
}

// mouseHeld_ pairs each release with a press, so a release that arrives after OnFocus has already
// let go is dropped.
void DeviceInput::OnMouseButton(int button, int action) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    if (action == GLFW_PRESS && !mouseHeld_) {
        mouseHeld_ = true;
        input_.PressMouse();
    } else if (action == GLFW_RELEASE && mouseHeld_) {
        mouseHeld_ = false;
        input_.ReleaseMouse();
    }
}

// Repairs the caller's values in place, so the result can be ignored. The warning comes before the
// repair to show the bad values, and only once, since these arrive with every event.
bool DeviceInput::ValidSurface(Vec2& pixelScale, float& framebufferHeight) {
    const bool scaleOk = std::isfinite(pixelScale.x) && std::isfinite(pixelScale.y) && pixelScale.x > 0.0f &&
                         pixelScale.y > 0.0f;
    const bool heightOk = std::isfinite(framebufferHeight) && framebufferHeight >= 0.0f;
    if (scaleOk && heightOk) return true;
    if (!warnedSurface_)
        Log::Warning("Device input got a pixel scale of (", pixelScale.x, ", ", pixelScale.y,
                     ") and a framebuffer height of ", framebufferHeight, "; using scale 1 and height 0");
    warnedSurface_ = true;
    if (!scaleOk) pixelScale = Vec2(1.0f, 1.0f);
    if (!heightOk) framebufferHeight = 0.0f;
    return false;
}

void DeviceInput::OnCursor(double x, double y, Vec2 pixelScale, float framebufferHeight) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        if (!warnedPosition_) Log::Warning("Device input ignores a cursor position of (", x, ", ", y, ")");
        warnedPosition_ = true;
        return;
    }
    ValidSurface(pixelScale, framebufferHeight);
    input_.MoveMouse(WindowToPixels(x, y, pixelScale, framebufferHeight));
}

void DeviceInput::OnTouch(int id, TouchPhase phase, double x, double y, Vec2 pixelScale, float framebufferHeight) {
    if (id == InputState::kMouseFingerId) {
        Log::Warning("Device input ignores touch id ", id, ": it is the mouse's");
        return;
    }
    int live = -1;
    for (int i = 0; i < liveTouchCount_ && live < 0; ++i)
        if (liveTouches_[i] == id) live = i;
    if (phase == TouchPhase::Canceled) {
        if (live >= 0) ForgetTouch(id);
        input_.CancelTouch(id);
        return;
    }
    const bool positionOk = std::isfinite(x) && std::isfinite(y);
    if (!positionOk && !warnedPosition_) Log::Warning("Device input ignores a touch position of (", x, ", ", y, ")");
    warnedPosition_ = warnedPosition_ || !positionOk;
    ValidSurface(pixelScale, framebufferHeight);
    const Vec2 at = positionOk ? WindowToPixels(x, y, pixelScale, framebufferHeight) : Vec2(0.0f, 0.0f);

    switch (phase) {
    case TouchPhase::Began:
        if (!positionOk) return;
        if (live < 0 && liveTouchCount_ < InputState::kMaxTouches) liveTouches_[liveTouchCount_++] = id;
        input_.BeginTouch(id, at);
        break;
    case TouchPhase::Ended:
        if (live >= 0) ForgetTouch(id);
        // A finger that lifts at an unusable position still has to end, or it would stay down; a
        // begin or a move can be skipped.
        if (positionOk) input_.EndTouch(id, at);
        else input_.EndTouch(id);
        break;
    default:  // Moved, Stationary
        if (positionOk) input_.MoveTouch(id, at);
        break;
    }
}

void DeviceInput::ForgetTouch(int id) {
    for (int i = 0; i < liveTouchCount_; ++i) {
        if (liveTouches_[i] != id) continue;
        // The last id fills the gap, so order is not kept: forgetting 4 in {4, 7, 9} leaves {9,
        // 7}.
        liveTouches_[i] = liveTouches_[--liveTouchCount_];
        return;
    }
}

void DeviceInput::OnFocus(bool focused) {
    if (focused) return;
    LetGoAll(kKeyboard);
    if (mouseHeld_) {
        mouseHeld_ = false;
        input_.ReleaseMouse();
    }
    for (int i = 0; i < liveTouchCount_; ++i) input_.CancelTouch(liveTouches_[i]);
    liveTouchCount_ = 0;
}

void DeviceInput::PollGamepad(const GLFWgamepadstate* state) {
    // The first null after a connected pad releases its keys and centres its axes; later nulls
    // return at once. Keys the keyboard also holds stay down.
    if (!state) {
        if (!padConnected_) return;
        padConnected_ = false;
        LetGoAll(kPad);
        input_.SetAxisSource(Axis::Horizontal, AxisSource::Gamepad, 0.0f);
        input_.SetAxisSource(Axis::Vertical, AxisSource::Gamepad, 0.0f);
        return;
    }
    padConnected_ = true;
    const Vec2 axes = StickToAxes(state->axes[GLFW_GAMEPAD_AXIS_LEFT_X], state->axes[GLFW_GAMEPAD_AXIS_LEFT_Y]);
    input_.SetAxisSource(Axis::Horizontal, AxisSource::Gamepad, axes.x);
    input_.SetAxisSource(Axis::Vertical, AxisSource::Gamepad, axes.y);
    for (const PadButton& b : kPadButtons) {
        if (state->buttons[b.button] == GLFW_PRESS) Hold(b.key, kPad);
        else LetGo(b.key, kPad);
    }
}

}  // namespace eng::platform
