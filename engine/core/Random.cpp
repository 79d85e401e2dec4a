#include "engine/core/Random.h"

#include <algorithm>
#include <random>

namespace eng::Random {
namespace {
// PCG32 (O'Neill): small state, good statistics, fast.
struct Pcg32 {
    static constexpr uint64_t kMul = 6364136223846793005ULL;
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t inc = 0xda3e39cb94b95bdbULL;
    // The output drawn from a state.
    static uint32_t Output(uint64_t old) {
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    uint32_t Next() {
        uint64_t old = state;
        state = old * kMul + inc;
        return Output(old);
    }
    void Seed(uint64_t seed, uint64_t seq) {
        state = 0;
        inc = (seq << 1u) | 1u;
        Next();
        state += seed;
        Next();
    }
};
Pcg32 g_rng;
uint64_t g_draws = 0;

// Uniform in [0, bound) without modulo bias (Lemire).
uint32_t Bounded(uint32_t bound) {
    uint64_t m = uint64_t(g_rng.Next()) * bound;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < bound) {
        uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = uint64_t(g_rng.Next()) * bound;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}
}  // namespace

void Seed(uint64_t seed) {
    g_rng.Seed(seed, 0x9e3779b97f4a7c15ULL);
    g_draws = 0;
}

Aside::Aside(uint64_t seed) : state_(g_rng.state), inc_(g_rng.inc), draws_(g_draws) { Seed(seed); }

Aside::~Aside() {
    g_rng.state = state_;
    g_rng.inc = inc_;
    g_draws = draws_;
}

void SeedFromEntropy() {
    std::random_device rd;
    Seed((uint64_t(rd()) << 32) ^ rd());
}

uint32_t Next() {
    ++g_draws;
    return g_rng.Next();
}

int Range(int a, int b) {
    ++g_draws;
    if (b <= a) return a;
    uint32_t span = static_cast<uint32_t>(int64_t(b) - int64_t(a));
    return static_cast<int>(int64_t(a) + Bounded(span));
}

// The state k steps on is mul[k] * state + inc * sum[k]: the generator's
// jump, so a group of states comes from one with independent multiplies
// instead of a chain.
constexpr int kGroup = 8;
struct Jumps {
    uint64_t mul[kGroup + 1], sum[kGroup + 1];
};
constexpr Jumps kJumps = [] {
    Jumps j{};
    j.mul[0] = 1;
    j.sum[0] = 0;
    for (int k = 1; k <= kGroup; ++k) {
        j.mul[k] = j.mul[k - 1] * Pcg32::kMul;
        j.sum[k] = j.sum[k - 1] * Pcg32::kMul + 1;
    }
    return j;
}();

void Discard(int count, int a, int b) {
    if (count <= 0) return;
    g_draws += static_cast<uint64_t>(count);
    if (b <= a) return;
    const uint32_t span = static_cast<uint32_t>(int64_t(b) - int64_t(a));
    // A group of draws at a time. Bounded takes a second look (and may
    // draw again) only when a draw's low bits fall under the span; a group
    // with none of that is taken whole, any other is drawn one by one.
    uint64_t add[kGroup + 1];
    for (int k = 0; k <= kGroup; ++k) add[k] = g_rng.inc * kJumps.sum[k];
    int i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        const uint64_t s0 = g_rng.state;
        uint32_t least = UINT32_MAX;
        for (int k = 0; k < kGroup; ++k) {
            const uint64_t s = s0 * kJumps.mul[k] + add[k];
            least = std::min(least, static_cast<uint32_t>(uint64_t(Pcg32::Output(s)) * span));
        }
        if (least < span) {
            for (int k = 0; k < kGroup; ++k) (void)Bounded(span);
            continue;
        }
        g_rng.state = s0 * kJumps.mul[kGroup] + add[kGroup];
    }
    for (; i < count; ++i) (void)Bounded(span);
}

float Range(float a, float b) { return a + (b - a) * Value(); }

float Value() {
    ++g_draws;
    // 2^24 + 1 equally likely outcomes: 0, 1/2^24, ..., 1.
    return static_cast<float>(Bounded((1u << 24) + 1u)) * (1.0f / 16777216.0f);
}

uint64_t State() { return g_rng.state ^ (g_rng.inc * 0x9e3779b97f4a7c15ULL); }

uint64_t DrawCount() { return g_draws; }

}  // namespace eng::Random
