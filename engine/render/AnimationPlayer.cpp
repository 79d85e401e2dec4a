/*
 * Keeps the current state as an index and advances its normalized time in Tick, which Update calls
 * with scaled or unscaled time. Play also ticks once with zero time, so the rules for ending a
 * state live in one place.
 */
#include "engine/render/AnimationPlayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace eng {

void AnimationPlayer::AddState(std::string name, float length, bool loop) {
    states.push_back({std::move(name), length, loop});
}

bool AnimationPlayer::HasState(std::string_view name) const {
    for (const auto& s : states)
        if (s.name == name) return true;
    return false;
}

bool AnimationPlayer::Play(std::string_view name, float normalizedTime) {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name != name) continue;
        current_ = static_cast<int>(i);
        normalizedTime_ = normalizedTime;
        playing_ = true;
        Tick(0.0f);  // a zero-length state ends at once
        return true;
    }
    Log::Warning("AnimationPlayer on '", GetNode() ? GetNode()->name : std::string(), "' has no state named '",
                 name, "'.");
    return false;
}

const std::string& AnimationPlayer::CurrentState() const {
    static const std::string none;
    return current_ >= 0 && size_t(current_) < states.size() ? states[size_t(current_)].name : none;
}

void AnimationPlayer::Update() { Tick(useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

void AnimationPlayer::Tick(float dt) {
    // The states list is public and may have shrunk since Play, so the index is checked again.
    if (!playing_ || current_ < 0 || size_t(current_) >= states.size()) {
        playing_ = false;
        return;
    }
    const AnimationState& s = states[size_t(current_)];
    if (s.length <= 0.0f) {
        normalizedTime_ = 1.0f;
        // A looping state without length stays playing, pinned at 1.
        playing_ = s.loop;
        return;
    }
    // With a length of 4 s and speed 2, a tick of 0.5 s adds 0.25.
    if (dt > 0) normalizedTime_ += dt * speed / s.length;
    if (!s.loop && normalizedTime_ >= 1.0f) {
        normalizedTime_ = 1.0f;
        playing_ = false;
    }
}

}  // namespace eng
