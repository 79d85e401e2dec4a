#pragma once
// A player made of code, for bots, balance runs and demos: every frame it
// looks at the snake and the world around it, picks a heading (toward a
// pickup it can reach, away from enemies, walls and its own body) and pushes
// the joystick axes toward it, the same axes a player's stick feeds. The
// game cannot tell it from a person.
#include "engine/core/MathTypes.h"
#include "engine/input/InputState.h"

namespace tarrowin {

class Autopilot : public eng::InputSource {
public:
    void Poll(eng::InputState& input, float deltaSeconds) override;

    // What it decided last (for tests and the demo's debug view).
    eng::Vec3 heading{0, 0, 1};
    bool hasTarget = false;
    eng::Vec3 target{0, 0, 0};

private:
    float lookAround_ = 0;  // seconds until it reconsiders its target
};

}  // namespace tarrowin
