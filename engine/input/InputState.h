#pragma once
// One frame's worth of input and the queue that feeds it. Devices (the
// window, the browser page, the on-screen joystick, scripts and bots) report
// what happened; BeginFrame, called by the loop once per frame tick before the
// game reads anything, turns those reports into this frame's state.
//
// Positions are screen pixels with the origin at the bottom-left corner; a
// device whose y axis points down flips it before reporting.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/input/Key.h"

namespace eng {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f, 0.0f};
    Vec2 deltaPosition{0.0f, 0.0f};  // since the previous frame; zero while Began
};

enum class Axis : uint8_t { Horizontal, Vertical, Count };

// Devices that set an axis value directly. The keyboard is not among them:
// its contribution follows from the keys held.
enum class AxisSource : uint8_t { Gamepad, OnScreenJoystick, Script, Count };

class InputState;

// Something that feeds input once per frame, polled by BeginFrame before the
// queued reports are applied. A source detaches itself when destroyed.
class InputSource {
public:
    InputSource() = default;
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;
    virtual ~InputSource();

    // `deltaSeconds` is what the loop passed to BeginFrame.
    virtual void Poll(InputState& input, float deltaSeconds) = 0;
    InputState* AttachedTo() const { return attachedTo_; }

private:
    friend class InputState;
    InputState* attachedTo_ = nullptr;
};

class InputState {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr int kMaxQueuedEvents = 256;
    static constexpr int kMaxSources = 8;
    // The finger id of the touch the mouse plays when SetMouseAsTouch is on.
    static constexpr int kMouseFingerId = -1;

    // Becomes the current state until destroyed (states nest, like clocks).
    InputState();
    ~InputState();
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;
    static InputState* Current();

    // Starts a frame: clears last frame's edges, promotes Began touches to
    // Stationary, drops Ended and Canceled ones, polls the attached sources,
    // then applies the queued reports in order. Each key, the mouse button
    // and each touch changes at most once per frame, so a press and release
    // reported between two frames read as down in one frame and up in the
    // next; the report that would change it a second time waits a frame.
    void BeginFrame(float deltaSeconds = 0.0f);

    // Keys: held, went down this frame, went up this frame.
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;

    // The primary mouse button.
    bool GetMouseButton() const { return mouseHeld_; }
    bool GetMouseButtonDown() const { return mouseWentDown_; }
    bool GetMouseButtonUp() const { return mouseWentUp_; }
    Vec2 MousePosition() const { return mousePosition_; }

    // Touches in the order they began; an index out of range logs a warning
    // and reads as an idle touch.
    int TouchCount() const { return touchCount_; }
    const Touch& GetTouch(int index) const;

    // "Horizontal" and "Vertical" in [-1, 1]: of the keyboard (arrows and
    // WASD) and the direct sources, the value of largest magnitude; on a tie
    // the keyboard, then the sources in their enum order. Axes are not
    // smoothed: a key moves its axis fully in the frame it goes down, so
    // GetAxis and GetAxisRaw agree. Any other name reads 0 and is warned
    // about once.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const { return GetAxis(name); }
    float GetAxis(Axis axis) const;

    // Reports, queued until the next BeginFrame. Finger ids are the device's
    // own (any int but kMouseFingerId); a begin for a finger already down
    // moves it, reports for a finger that is up are ignored.
    void PressKey(Key key);
    void ReleaseKey(Key key);
    void PressMouse();
    void ReleaseMouse();
    void MoveMouse(Vec2 position);
    void BeginTouch(int fingerId, Vec2 position);
    void MoveTouch(int fingerId, Vec2 position);
    void EndTouch(int fingerId, Vec2 position);
    void EndTouch(int fingerId);  // where it last was
    void CancelTouch(int fingerId);
    // With the mouse as a touch, a press begins touch kMouseFingerId at the
    // mouse position, a drag moves it and a release ends it. Queued like the
    // mouse reports, so it takes effect in order with them.
    void SetMouseAsTouch(bool on);

    // Direct axis values take effect at once and stay until changed;
    // clamped to [-1, 1], NaN reads as 0.
    void SetAxisSource(Axis axis, AxisSource source, float value);
    float AxisSourceValue(Axis axis, AxisSource source) const;
    // The on-screen stick reads as centred within this radius (0 to 0.9 of
    // its travel) and rescaled beyond it, so the zone's edge is 0 and full
    // tilt is 1. The player's setting; 0 by default.
    void SetStickDeadZone(float radius);
    float StickDeadZone() const { return stickDeadZone_; }

    // Sources are polled in the order attached. Attaching an attached source
    // moves it here; a full list logs a warning and ignores the source.
    void Attach(InputSource& source);
    void Detach(InputSource& source);

private:
    enum class EventType : uint8_t {
        KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, MouseAsTouch,
        TouchBegin, TouchMove, TouchEnd, TouchCancel
    };
    struct Event {
        EventType type;
        Key key;
        bool flag;  // MouseAsTouch: on; touch reports: carries a position
        int fingerId;
        Vec2 position;
    };
    enum class Outcome : uint8_t { Applied, Deferred };
    // Who a report is about; reports about one target apply in order.
    enum class Target : uint8_t { Key, Mouse, Touch };
    static Target TargetOf(EventType type);

    void Queue(const Event& e);
    void ApplyQueue();
    Outcome Apply(const Event& e);
    Outcome ApplyKey(const Event& e);
    Outcome ApplyMouse(const Event& e);
    Outcome ApplyTouch(EventType type, int fingerId, Vec2 position, bool hasPosition);
    Touch* FindTouch(int fingerId);
    void WarnUnknownAxis(std::string_view name) const;

    std::array<bool, kKeyCount> keyHeld_{};
    std::array<bool, kKeyCount> keyWentDown_{};
    std::array<bool, kKeyCount> keyWentUp_{};
    bool mouseHeld_ = false;
    bool mouseWentDown_ = false;
    bool mouseWentUp_ = false;
    bool mouseAsTouch_ = false;
    Vec2 mousePosition_{0.0f, 0.0f};

    std::array<Touch, kMaxTouches> touches_{};
    std::array<Vec2, kMaxTouches> frameStartPosition_{};
    int touchCount_ = 0;

    std::array<std::array<float, static_cast<int>(AxisSource::Count)>, static_cast<int>(Axis::Count)> axisSources_{};

    std::array<Event, kMaxQueuedEvents> queue_{};
    int queued_ = 0;
    bool warnedQueueFull_ = false;

    std::array<InputSource*, kMaxSources> sources_{};
    int sourceCount_ = 0;

    mutable std::vector<std::string> warnedAxisNames_;
    float stickDeadZone_ = 0.0f;
    InputState* previous_;
};

}  // namespace eng
