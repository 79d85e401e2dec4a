#pragma once
// Device input: turns what GLFW (or the browser page) reports about the
// keyboard, the mouse, touches and a gamepad into reports on an InputState.
// Pure translation, no window: the window's callbacks call the On* methods
// and the loop calls PollGamepad once per frame before BeginFrame.
//
// Devices that share a key (the keyboard's Enter and the pad's A button) are
// counted apart, so one letting go does not release what the other holds.
#include <array>
#include <cstdint>

#include "engine/core/MathTypes.h"
#include "engine/input/InputState.h"
#include "engine/input/Key.h"

struct GLFWgamepadstate;

namespace eng::platform {

// GLFW_KEY_* to the engine's key; anything the game does not read is Key::None.
Key KeyFromGlfw(int glfwKey);

// Window coordinates (origin top-left, screen units, as GLFW and the browser
// report them) to pixels from the bottom-left of a framebuffer that is
// `framebufferHeight` pixels tall and `pixelScale` pixels per screen unit.
Vec2 WindowToPixels(double x, double y, Vec2 pixelScale, float framebufferHeight);

// A pad as the game reads it, whoever reported it: GLFW's gamepad mapping on
// the desktop, the browser's standard-mapping Gamepad on the web.
struct PadState {
    float leftX = 0, leftY = 0;  // the left stick, y positive down
    bool left = false, right = false, up = false, down = false;  // the d-pad
    bool a = false, b = false, start = false;
};

class DeviceInput {
public:
    // Inside this radius of the left stick the pad reads as centred.
    static constexpr float kStickDeadZone = 0.2f;

    // With `mouseAsTouch` the mouse also plays a single touch, so touch
    // controls work with a mouse on the desktop. A page that gets real
    // touches (and mouse events made up from them) passes false.
    explicit DeviceInput(InputState& input, bool mouseAsTouch = true);
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;

    // GLFW codes: GLFW_KEY_*, GLFW_PRESS / GLFW_RELEASE (GLFW_REPEAT is
    // ignored: a held key stays held), GLFW_MOUSE_BUTTON_LEFT.
    // (Desktop only: the browser build has no GLFW gamepad mapping.)
    void OnKey(int glfwKey, int action);
    void OnMouseButton(int button, int action);
    // The same for a key already translated and for the primary button.
    void OnKeyChange(Key key, bool down);
    void OnPrimaryButton(bool down);
    void OnCursor(double x, double y, Vec2 pixelScale, float framebufferHeight);
    // Touches in window coordinates like the cursor; `id` is the device's own
    // finger id and must not be InputState::kMouseFingerId.
    void OnTouch(int id, TouchPhase phase, double x, double y, Vec2 pixelScale, float framebufferHeight);
    // Losing focus lets go of the keys, the mouse button and the touches:
    // their releases go to the window that took focus, so they would stick.
    // The pad is read each frame whatever the focus and releases on its own.
    void OnFocus(bool focused);

    // Once per frame with the pad's state, or null when there is no pad.
    // The left stick feeds AxisSource::Gamepad (up is +Vertical); the d-pad
    // holds the arrow keys, A holds Enter, B Backspace and Start Escape.
    void PollGamepad(const GLFWgamepadstate* state);
    void PollPad(const PadState* state);

    // The left stick as the game reads it: a radial dead zone, rescaled so
    // the edge of the dead zone is 0 and full tilt is 1. Stick y is GLFW's,
    // positive down; the result is positive up.
    static Vec2 StickToAxes(float stickX, float stickY);

private:
    enum Holder : uint8_t { kKeyboard = 1, kPad = 2 };
    void Hold(Key key, Holder holder);
    void LetGo(Key key, Holder holder);
    void LetGoAll(Holder holder);
    bool ValidSurface(Vec2& pixelScale, float& framebufferHeight);
    void ForgetTouch(int id);

    InputState& input_;
    std::array<uint8_t, kKeyCount> holders_{};  // Holder bits per key
    bool mouseHeld_ = false;
    bool padConnected_ = false;
    std::array<int, InputState::kMaxTouches> liveTouches_{};
    int liveTouchCount_ = 0;
    bool warnedSurface_ = false;
    bool warnedPosition_ = false;
};

}  // namespace eng::platform
