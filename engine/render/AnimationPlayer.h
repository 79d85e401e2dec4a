#pragma once
// Plays named animation states on a node, one at a time. A state has a
// length in seconds and may loop; the player advances the current state's
// normalized time each frame tick (0 at the start, 1 at the end; a looping
// state keeps counting, its whole part being the loops done). What a state
// moves is up to its owner, which samples NormalizedTime().
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace eng {

struct AnimationState {
    std::string name;
    float length = 1.0f;  // seconds; 0 or less ends at once
    bool loop = false;
};

class AnimationPlayer final : public ComponentOf<AnimationPlayer> {
public:
    std::vector<AnimationState> states;
    float speed = 1.0f;
    bool useUnscaledTime = false;  // keeps playing while the game is frozen

    void AddState(std::string name, float length, bool loop = false);
    bool HasState(std::string_view name) const;
    // Starts the state from `normalizedTime`, restarting it when it already
    // plays. An unknown name logs a warning and changes nothing.
    bool Play(std::string_view name, float normalizedTime = 0.0f);
    void Stop() { playing_ = false; }

    bool IsPlaying() const { return playing_; }
    // The state played last (it stays current after it ends); empty before any.
    const std::string& CurrentState() const;
    float NormalizedTime() const { return normalizedTime_; }

    void Update() override;
    void Tick(float dt);

private:
    int current_ = -1;
    float normalizedTime_ = 0.0f;
    bool playing_ = false;
};

}  // namespace eng
