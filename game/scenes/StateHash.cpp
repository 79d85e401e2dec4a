/*
 * Folds the live state into one 64-bit number by feeding values in a fixed order into a running
 * hash. StateHash puts the frame count and game time in first, then both entry points share
 * HashRun. The order is part of the result: moving, adding or dropping a value changes the
 * fingerprints, so ones recorded earlier stop matching.
 */
#include "game/scenes/StateHash.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/FloatText.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/snake/SnakeMovement.h"
#include "game/snake/Timer.h"
#include "game/world/MapGenerator.h"
#include "game/world/WorldObjects.h"

namespace tarrowin {
namespace {

struct Fnv {
    uint64_t h = 0xcbf29ce484222325ULL;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ULL;
    }
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    // Bits, so that -0 and 0 or two NaNs of other bits differ as the state does.
    void F(float v) { U64(eng::BitCast<uint32_t>(v)); }
    void V(const eng::Vec3& v) { F(v.x), F(v.y), F(v.z); }
    // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
    // differs from "a" then "bc".
    void S(const std::string& s) { U64(s.size()), Bytes(s.data(), s.size()); }
};

}  // namespace

static void HashRun(Fnv& f) {
    if (Timer* t = Timer::Instance.Get()) f.F(t->timeLeft), f.F(t->totalTime);
    if (MapGenerator* map = MapGenerator::Instance.Get()) {
        f.U64(uint64_t(int64_t(map->currentLocation.x))), f.U64(uint64_t(int64_t(map->currentLocation.y)));
        std::vector<std::string> keys;
        for (const auto& [key, node] : map->chunksInMemory)
            if (node) keys.push_back(key);
        // Sorted so that the result depends on which chunks stand, not on the order the container
        // yields them.
        std::sort(keys.begin(), keys.end());
        for (const std::string& k : keys) f.S(k);
        f.U64(map->pickupsTaken.size());
        // The pieces are reached through the map's player reference, so without a map they are
        // left out as well.
        if (eng::Node* head = map->_player.Get())
            if (SnakeMovement* snake = head->GetComponentInParent<SnakeMovement>())
                for (const auto& piece : snake->BodyParts)
                    if (eng::Node* n = piece.Get()) f.V(n->Position());
    }
    if (WorldObjects* world = WorldObjects::Instance.Get())
        for (const ObjectPool& pool : world->objectPools) f.U64(pool.available.size()), f.U64(pool.used.size());
    f.U64(eng::Random::State());
    // The draw count and the state together expose an extra random draw at once, before it has
    // moved anything visible.
    f.U64(eng::Random::DrawCount());
}

uint64_t StateHash() {
    Fnv f;
    f.U64(uint64_t(eng::Time::FrameCount()));
    f.F(eng::Time::GameTime());
    HashRun(f);
    return f.h;
}

uint64_t RunStateHash() {
    Fnv f;
    HashRun(f);
    return f.h;
}

std::string HashText(uint64_t hash) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    // Fills from the right, lowest four bits first, so leading zeros stay: 0xab gives fourteen
    // zeros and then "ab".
    for (int i = 15; i >= 0; --i, hash >>= 4) s[size_t(i)] = digits[hash & 15];
    return s;
}

}  // namespace tarrowin
