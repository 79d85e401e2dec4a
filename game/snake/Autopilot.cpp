#include "game/snake/Autopilot.h"

#include <array>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"
#include "game/snake/PlayerController.h"
#include "game/snake/SnakeMovement.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/Layers.h"
#include "game/world/MapGenerator.h"

namespace tarrowin {
namespace {
constexpr int kDirections = 24;
constexpr double kFanStep = 2.0 * eng::kPi / kDirections;  // radians between two headings
constexpr float kLook = 4.0f;       // how far ahead walls and the body matter
constexpr float kEnemyRadius = 1.4f;
constexpr float kEnemyProbe = 3.0f;  // how far along a heading enemies matter
constexpr float kPartRadius = 0.5f;
constexpr float kPartProbe = 2.5f;
constexpr float kEnemyReach = kEnemyProbe + kEnemyRadius + 0.05f;
constexpr float kPartReach = kPartProbe + kPartRadius + 0.05f;

float FlatDistanceSquared(eng::Vec3 a, eng::Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Where an enemy really is: its moving part, not the cell it stands on.
eng::Vec3 EnemyPosition(eng::Node* n) {
    for (eng::Node* c : n->Children())
        if (c->ActiveSelf()) return c->Position();
    return n->Position();
}

// The headings it weighs, all round.
const std::array<eng::Vec3, kDirections> kFan = [] {
    std::array<eng::Vec3, kDirections> fan;
    for (int i = 0; i < kDirections; ++i) {
        const float a = static_cast<float>(i) / kDirections * 2.0f * eng::kPi;
        fan[size_t(i)] = eng::Vec3(eng::math::Sin(a), 0, eng::math::Cos(a));
    }
    return fan;
}();

float SegmentDistance(eng::Vec3 p, eng::Vec3 a, eng::Vec3 b) {
    eng::Vec3 ab = b - a;
    ab.y = 0;
    eng::Vec3 ap = p - a;
    ap.y = 0;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    eng::Vec3 d = ap - ab * t;
    return glm::length(eng::Vec2(d.x, d.z));
}
}  // namespace

const std::vector<eng::Node*>& Autopilot::CandidatesOf(eng::Node* chunk, const std::vector<eng::Node*>& blocks) {
    // One list per standing chunk, found by the chunk's id, reused when the
    // chunk goes; a chunk only grows while it is built, so only new blocks
    // are looked at, and a shrunk one (a pickup taken) is read again.
    ChunkCandidates* slot = nullptr;
    for (ChunkCandidates& c : candidates_)
        if (c.chunk == chunk->Id()) slot = &c;
    if (!slot) {
        for (ChunkCandidates& c : candidates_)
            if (!eng::objects::Resolve(c.chunk)) slot = &c;
        if (!slot) slot = &candidates_[0];
        slot->chunk = chunk->Id();
        slot->scanned = 0;
        slot->nodes.clear();
    }
    if (blocks.size() < slot->scanned) {
        slot->scanned = 0;
        slot->nodes.clear();
    }
    for (; slot->scanned < blocks.size(); ++slot->scanned) {
        eng::Node* n = blocks[slot->scanned];
        if (n->layer == layers::kPickup) slot->nodes.push_back(n);  // floors and props: nothing to chase or flee
    }
    return slot->nodes;
}

void Autopilot::Survey(MapGenerator& map, eng::Vec3 origin, eng::Vec3 forward, float turnRadius) {
    enemyCount_ = 0;
    float bestCost = 1e9f;
    for (const auto& [key, ref] : map.chunksInMemory) {
        eng::Node* chunk = ref.Get();
        auto* gen = chunk ? chunk->GetComponent<ChunkGenerator>() : nullptr;
        if (!gen) continue;
        for (eng::Node* n : CandidatesOf(chunk, gen->chunkBlocks)) {
            if (n->Parent() != chunk) continue;  // taken and given back since it was listed
            if (n->CompareTag("Enemy")) {
                eng::Vec3 p = EnemyPosition(n);
                if (enemyCount_ < 64 && glm::length(eng::Vec2(p.x - origin.x, p.z - origin.z)) < 8) enemies_[enemyCount_++] = p;
            } else if (n->CompareTag("Pickup")) {
                eng::Vec3 p = n->Position();
                eng::Vec3 to = p - origin;
                to.y = 0;
                float dist = glm::length(to);
                if (dist < 0.05f || dist > 30) continue;
                // Inside the turning circle on either side it cannot be reached now.
                eng::Vec3 right(forward.z, 0, -forward.x);
                float side = glm::dot(to, right);
                eng::Vec3 centre = right * (side > 0 ? turnRadius : -turnRadius);
                if (glm::length(to - centre) < turnRadius * 0.95f) continue;
                float behind = 1.0f - glm::dot(to / dist, forward);  // 0 ahead .. 2 behind
                float cost = dist + behind * turnRadius * 2.0f;
                if (cost < bestCost) {
                    bestCost = cost;
                    bestPickup_ = p;
                }
            }
        }
    }
    seesPickup_ = bestCost < 1e8f;
}

float Autopilot::RoomAlong(eng::PhysicsWorld& physics, eng::Vec3 origin, eng::Vec3 dir, float look,
                           eng::LayerMask walls, eng::LayerMask body) {
    // The nearest hit of either kind, in one walk for both, is the answer
    // unless it is a floor-like face on the walls' layers, which is not a
    // wall: only then is what lies behind it looked for on each apart.
    eng::RaycastHit hit;
    if (!physics.Raycast(origin, dir, look, walls | body, &hit)) return look;
    if (body.Contains(hit.node->layer) || hit.normal.y <= 0.1f) return hit.distance;
    float free = look;
    if (physics.Raycast(origin, dir, look, walls, &hit) && hit.normal.y <= 0.1f) free = hit.distance;
    if (physics.Raycast(origin, dir, look, body, &hit)) free = std::min(free, hit.distance);
    return free;
}

void Autopilot::Poll(eng::InputState& input, float deltaSeconds) {
    MapGenerator* map = MapGenerator::Instance.Get();
    eng::Node* head = map ? map->_player.Get() : nullptr;
    PlayerController* pc = head ? head->GetComponent<PlayerController>() : nullptr;
    SnakeMovement* snake = pc ? pc->_snakeMovement.Get() : nullptr;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::Current();
    if (!head || !snake || !physics) return;

    // The stick is read by the physics step alone, so a frame with no step
    // since the last look has nothing new to decide: the stick stays put.
    const eng::FrameClock* clock = eng::FrameClock::Current();
    if (clock && clock->fixedTime == decidedAt_ && decided_) {
        input.SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::Script, stickH_);
        input.SetAxisSource(eng::Axis::Vertical, eng::AxisSource::Script, stickV_);
        sinceDecision_ += deltaSeconds;
        return;
    }
    decidedAt_ = clock ? clock->fixedTime : 0.0f;
    decided_ = true;

    const eng::Vec3 origin = head->Position();
    eng::Vec3 forward = head->Forward();
    forward.y = 0;
    if (glm::length(forward) < 1e-4f) forward = {0, 0, 1};
    forward = glm::normalize(forward);
    const float turnRadius = snake->speed / std::max(1.0f, snake->rotationSpeed * eng::kDegToRad);

    // A fresh look around every other step: enemies move a couple of
    // hundredths of a unit in between, and the layer test keeps it cheap.
    if (++sinceSurvey_ >= 2) {
        sinceSurvey_ = 0;
        Survey(*map, origin, forward, turnRadius);
    }
    const eng::Vec3* enemies = enemies_;
    const int enemyCount = enemyCount_;
    lookAround_ -= deltaSeconds + sinceDecision_;
    sinceDecision_ = 0;
    if (seesPickup_ && (!hasTarget || lookAround_ <= 0 || glm::length(target - bestPickup_) > 0.1f)) {
        target = bestPickup_;
        hasTarget = true;
        lookAround_ = 0.5f;
    } else if (!seesPickup_) {
        hasTarget = false;
    }

    // Its own body near the head, looked up once for the whole fan.
    int nearCount = 0;
    for (size_t b = 3; b < snake->BodyParts.size() && nearCount < kMaxNearParts; ++b) {
        eng::Node* part = snake->BodyParts[b].Get();
        if (!part) continue;
        const eng::Vec3 p = part->Position();
        if (std::fabs(p.x - origin.x) > 3.5f || std::fabs(p.z - origin.z) > 3.5f) continue;
        nearParts_[nearCount++] = p;
    }

    // Of those, the ones a heading's probe can come near at all: a piece
    // more than the probe's length plus its reach away weighs on no heading,
    // nor does such an enemy (with room for rounding).
    int reachCount = 0;
    for (int b = 0; b < nearCount; ++b)
        if (FlatDistanceSquared(nearParts_[b], origin) < kPartReach * kPartReach) nearParts_[reachCount++] = nearParts_[b];
    int threatCount = 0;
    for (int e = 0; e < enemyCount; ++e)
        if (FlatDistanceSquared(enemies[e], origin) < kEnemyReach * kEnemyReach) threats_[threatCount++] = enemies[e];

    // Score a fan of headings: room ahead, the target, no enemies, small turns.
    const bool measure = ++sinceRays_ >= 2;
    if (measure) sinceRays_ = 0;
    float scores[kDirections];
    for (int i = 0; i < kDirections; ++i) {
        if (measure) {
            // The head moves a few hundredths of a unit a frame: every other
            // frame is often enough to look for walls and the body.
            room_[i] = RoomAlong(*physics, origin, kFan[i], kLook, pc->_obstaclesLayer, pc->_playerLayer);
        }
        const float room = room_[i];
        scores[i] = 3.0f * room / kLook;
        if (room < 1.0f) scores[i] -= 4.0f;
    }
    // Its own body, piece by piece: the colliders along it have gaps. A piece
    // can come within its radius only of the headings pointing near it, so
    // only those are measured; the rest, well clear, would add nothing.
    for (int b = 0; b < reachCount; ++b) {
        const eng::Vec3 p = nearParts_[b];
        const float dx = p.x - origin.x, dz = p.z - origin.z;
        const float away = std::sqrt(dx * dx + dz * dz);
        int first = 0, last = kDirections - 1;
        if (away > kPartRadius * 1.05f) {
            // Off a heading by an angle a, a piece is at least away * sin(a)
            // from its probe (away, once behind it). The margins are far
            // wider than any rounding, so the headings chosen never differ.
            const double spread = std::asin(std::min(1.0, kPartRadius * 1.02 / away)) + 0.02;
            const double bearing = std::atan2(double(dx), double(dz));
            first = int(std::ceil((bearing - spread) / kFanStep));
            last = int(std::floor((bearing + spread) / kFanStep));
        }
        for (int k = first; k <= last; ++k) {
            const int i = ((k % kDirections) + kDirections) % kDirections;
            const float near = SegmentDistance(p, origin, origin + kFan[i] * kPartProbe);
            if (near < kPartRadius) scores[i] -= 2.5f * (1.0f - near / kPartRadius) + 0.5f;
        }
    }
    eng::Vec3 toTarget(0.0f);
    bool towardTarget = false;
    if (hasTarget) {
        eng::Vec3 to = target - origin;
        to.y = 0;
        if (glm::length(to) > 1e-3f) {
            toTarget = glm::normalize(to);
            towardTarget = true;
        }
    }
    float bestScore = -1e9f;
    eng::Vec3 choice = forward;
    for (int i = 0; i < kDirections; ++i) {
        const eng::Vec3 d = kFan[i];
        float score = scores[i];
        for (int e = 0; e < threatCount; ++e) {
            float near = SegmentDistance(threats_[e], origin, origin + d * kEnemyProbe);
            if (near < kEnemyRadius) score -= 6.0f * (1.0f - near / kEnemyRadius) + 1.0f;
        }
        if (towardTarget) score += 2.0f * glm::dot(d, toTarget);
        score += 0.6f * glm::dot(d, forward);
        // Sticking with the last choice keeps it from dithering between two
        // near-equal headings, which would leave the head turning in place.
        score += 1.2f * glm::dot(d, heading);
        if (score > bestScore) {
            bestScore = score;
            choice = d;
        }
    }
    heading = choice;

    // The stick that gives this heading: V (1, 0, 1) + H (1, 0, -1).
    float v = (choice.x + choice.z) * 0.5f;
    float h = (choice.x - choice.z) * 0.5f;
    float m = std::max(std::fabs(v), std::fabs(h));
    if (m > 1e-5f) {
        v /= m;
        h /= m;
    }
    stickH_ = h;
    stickV_ = v;
    input.SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::Script, h);
    input.SetAxisSource(eng::Axis::Vertical, eng::AxisSource::Script, v);
}

}  // namespace tarrowin
