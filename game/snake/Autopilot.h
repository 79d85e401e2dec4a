#pragma once
// A player made of code, for bots, balance runs and demos: once per physics
// step (the only time the stick is read) it looks at the snake and the world
// around it, picks a heading (toward a pickup it can reach, away from
// enemies, walls and its own body) and pushes the joystick axes toward it,
// the same axes a player's stick feeds. The game cannot tell it from a
// person.
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/input/InputState.h"
#include "engine/physics/LayerMask.h"
#include "engine/scene/Object.h"

namespace eng {
class Node;
class PhysicsWorld;
}

namespace tarrowin {

class Autopilot : public eng::InputSource {
public:
    void Poll(eng::InputState& input, float deltaSeconds) override;

    // How far it can go along `dir` (unit, flat) before a wall (a face on
    // `walls` that is not floor-like) or its own body (`body`), up to `look`.
    static float RoomAlong(eng::PhysicsWorld& physics, eng::Vec3 origin, eng::Vec3 dir, float look,
                           eng::LayerMask walls, eng::LayerMask body);

    // What it decided last (for tests and the demo's debug view).
    eng::Vec3 heading{0, 0, 1};
    bool hasTarget = false;
    eng::Vec3 target{0, 0, 0};

    Autopilot() {
        for (ChunkCandidates& c : candidates_) c.nodes.reserve(128);
    }

private:
    // The enemies and pickups of one standing chunk.
    struct ChunkCandidates {
        eng::ObjectId chunk;
        size_t scanned = 0;  // blocks of the chunk looked at so far
        std::vector<eng::Node*> nodes;
    };
    const std::vector<eng::Node*>& CandidatesOf(eng::Node* chunk, const std::vector<eng::Node*>& blocks);
    void Survey(class MapGenerator& map, eng::Vec3 origin, eng::Vec3 forward, float turnRadius);

    static constexpr int kMaxNearParts = 64;

    float lookAround_ = 0;  // seconds until it reconsiders its target
    float decidedAt_ = 0;   // the physics clock at the last decision
    bool decided_ = false;
    float sinceDecision_ = 0;  // frame seconds that passed without a decision
    float stickH_ = 0, stickV_ = 0;
    eng::Vec3 nearParts_[kMaxNearParts];  // body pieces near the head, this decision
    ChunkCandidates candidates_[16];
    int sinceSurvey_ = 1000;
    // What the last look around showed (a person does not re-read the whole
    // screen every frame either).
    eng::Vec3 enemies_[64];
    int enemyCount_ = 0;
    eng::Vec3 threats_[64];  // of those, the ones near enough to weigh on a heading
    eng::Vec3 bestPickup_{0, 0, 0};
    float room_[32] = {};  // free distance per heading, re-measured every other frame
    int sinceRays_ = 1000;
    bool seesPickup_ = false;
};

}  // namespace tarrowin
