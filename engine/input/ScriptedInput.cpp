/*
 * Builds a script of input actions and plays it into an InputState. The chained calls append to
 * one list, each entry stamped with the schedule in force at that moment. Poll then advances the
 * script's own frame count and clock, and hands whatever has come due to the input state.
 */
#include "engine/input/ScriptedInput.h"

namespace eng {
namespace {
// Frame durations summed in floating point drift a little below round
// numbers; an action at 1.0 s must still fire after ten frames of 0.1 s.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

// Holds for all actions added until the next AtFrame or AtTime call.
ScriptedInput& ScriptedInput::AtFrame(int frame) {
    byTime_ = false;
    atFrame_ = frame;
    return *this;
}

ScriptedInput& ScriptedInput::AtTime(double seconds) {
    byTime_ = true;
    atTime_ = seconds;
    return *this;
}

// Callers fill in the operands through actions_.back(), so this must run first; operands an op
// doesn't use stay zeroed.
ScriptedInput& ScriptedInput::Add(Op op) {
    Action a{};
    a.byTime = byTime_;
    a.frame = atFrame_;
    a.time = atTime_;
    a.op = op;
    actions_.push_back(a);
    return *this;
}

ScriptedInput& ScriptedInput::SetAxis(Axis axis, float value, AxisSource source) {
    Add(Op::SetAxis);
    actions_.back().axis = axis;
    actions_.back().value = value;
    actions_.back().source = source;
    return *this;
}

ScriptedInput& ScriptedInput::PressKey(Key key) {
    Add(Op::PressKey);
    actions_.back().key = key;
    return *this;
}

ScriptedInput& ScriptedInput::ReleaseKey(Key key) {
    Add(Op::ReleaseKey);
    actions_.back().key = key;
    return *this;
}

ScriptedInput& ScriptedInput::PressMouse() { return Add(Op::PressMouse); }
ScriptedInput& ScriptedInput::ReleaseMouse() { return Add(Op::ReleaseMouse); }

ScriptedInput& ScriptedInput::MoveMouse(Vec2 position) {
    Add(Op::MoveMouse);
    actions_.back().position = position;
    return *this;
}

ScriptedInput& ScriptedInput::BeginTouch(int fingerId, Vec2 position) {
    Add(Op::BeginTouch);
    actions_.back().fingerId = fingerId;
    actions_.back().position = position;
    return *this;
}

ScriptedInput& ScriptedInput::MoveTouch(int fingerId, Vec2 position) {
    Add(Op::MoveTouch);
    actions_.back().fingerId = fingerId;
    actions_.back().position = position;
    return *this;
}

ScriptedInput& ScriptedInput::EndTouch(int fingerId) {
    Add(Op::EndTouch);
    actions_.back().fingerId = fingerId;
    return *this;
}

// At or past the mark counts as due: with 0.2 s frames, an action at 0.5 s fires at 0.6 s.
bool ScriptedInput::Due(const Action& a) const {
    return a.byTime ? time_ + kTimeTolerance >= a.time : frame_ >= a.frame;
}

void ScriptedInput::Run(const Action& a, InputState& input) {
    switch (a.op) {
    // Takes effect at once, while the other ops queue reports that BeginFrame applies after
    // polling.
    case Op::SetAxis: input.SetAxisSource(a.axis, a.source, a.value); break;
    case Op::PressKey: input.PressKey(a.key); break;
    case Op::ReleaseKey: input.ReleaseKey(a.key); break;
    case Op::PressMouse: input.PressMouse(); break;
    case Op::ReleaseMouse: input.ReleaseMouse(); break;
    case Op::MoveMouse: input.MoveMouse(a.position); break;
    case Op::BeginTouch: input.BeginTouch(a.fingerId, a.position); break;
    case Op::MoveTouch: input.MoveTouch(a.fingerId, a.position); break;
    case Op::EndTouch: input.EndTouch(a.fingerId); break;
    }
}

void ScriptedInput::Poll(InputState& input, float deltaSeconds) {
    // The first poll is frame 0 at time 0, so its duration is not counted.
    if (frame_ < 0) {
        frame_ = 0;
    } else {
        ++frame_;
        if (deltaSeconds > 0) time_ += deltaSeconds;
    }
    // Scans past waiting actions because the list need not be in time order: one for frame 2 added
    // after one for frame 10 still fires first, and next_ stays put until the earlier entry has
    // fired.
    for (size_t i = next_; i < actions_.size(); ++i) {
        Action& a = actions_[i];
        if (a.fired || !Due(a)) continue;
        a.fired = true;
        Run(a, input);
    }
    while (next_ < actions_.size() && actions_[next_].fired) ++next_;
}

}  // namespace eng
