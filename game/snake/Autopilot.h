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
    void Survey(class MapGenerator& map, eng::Vec3 origin, eng::Vec3 forward, float turnRadius);

    float lookAround_ = 0;  // seconds until it reconsiders its target
    int sinceSurvey_ = 1000;
    // What the last look around showed (a person does not re-read the whole
    // screen every frame either).
    eng::Vec3 enemies_[64];
    int enemyCount_ = 0;
    eng::Vec3 bestPickup_{0, 0, 0};
    float room_[32] = {};  // free distance per heading, re-measured every other frame
    int sinceRays_ = 1000;
    bool seesPickup_ = false;
};

}  // namespace tarrowin
