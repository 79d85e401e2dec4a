#pragma once
// A timed list of input actions for tests and bots: at a given frame or time,
// set an axis, press or release a key or the mouse, begin, move or end a
// touch. Attached to an InputState, it fires its due actions at the start of
// BeginFrame, so they read in that very frame like any device's reports.
#include <cstdint>
#include <vector>

#include "engine/input/InputState.h"

namespace eng {

class ScriptedInput final : public InputSource {
public:
    // Actions added after AtFrame(n) fire in the n-th frame this script sees
    // (0 is the first); after AtTime(t), in the first frame whose script time
    // reaches t. The script's clock reads 0 in its first frame and then adds
    // the frame durations passed to BeginFrame. Until either is called,
    // actions fire in frame 0. Actions due in one frame fire in the order added.
    ScriptedInput& AtFrame(int frame);
    ScriptedInput& AtTime(double seconds);

    ScriptedInput& SetAxis(Axis axis, float value, AxisSource source = AxisSource::Script);
    ScriptedInput& PressKey(Key key);
    ScriptedInput& ReleaseKey(Key key);
    ScriptedInput& PressMouse();
    ScriptedInput& ReleaseMouse();
    ScriptedInput& MoveMouse(Vec2 position);
    ScriptedInput& BeginTouch(int fingerId, Vec2 position);
    ScriptedInput& MoveTouch(int fingerId, Vec2 position);
    ScriptedInput& EndTouch(int fingerId);

    bool Finished() const { return next_ == actions_.size(); }
    int Frame() const { return frame_; }  // -1 before the first frame
    double Time() const { return time_; }

    void Poll(InputState& input, float deltaSeconds) override;

private:
    enum class Op : uint8_t {
        SetAxis, PressKey, ReleaseKey, PressMouse, ReleaseMouse, MoveMouse, BeginTouch, MoveTouch, EndTouch
    };
    struct Action {
        bool byTime;
        int frame;
        double time;
        Op op;
        Key key;
        Axis axis;
        AxisSource source;
        int fingerId;
        float value;
        Vec2 position;
        bool fired;
    };
    ScriptedInput& Add(Op op);
    bool Due(const Action& a) const;
    static void Run(const Action& a, InputState& input);

    std::vector<Action> actions_;
    bool byTime_ = false;
    int atFrame_ = 0;
    double atTime_ = 0;
    size_t next_ = 0;
    int frame_ = -1;
    double time_ = 0;
};

}  // namespace eng
