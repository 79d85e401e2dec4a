#include <gtest/gtest.h>

#include "engine/core/Random.h"

TEST(Random, IntRangeExcludesUpperEnd) {
    eng::Random::Seed(1);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 30000; ++i) {
        int v = eng::Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        counts[v]++;
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);
    EXPECT_EQ(eng::Random::Range(5, 5), 5);
    EXPECT_EQ(eng::Random::Range(-3, -2), -3);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    eng::Random::Seed(2);
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        float v = eng::Random::Range(0.0f, 1.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
}

TEST(Random, SeedReplaysTheSameSequence) {
    eng::Random::Seed(42);
    int a[8];
    for (int& v : a) v = eng::Random::Range(0, 1000000);
    eng::Random::Seed(42);
    for (int v : a) EXPECT_EQ(v, eng::Random::Range(0, 1000000));
}

// Work done once and cached draws aside: the game's sequence goes on as if
// it had not happened, and the aside draws are the same every time.
TEST(Random, DrawsAsideLeaveTheGamesSequenceWhereItWas) {
    eng::Random::Seed(5);
    eng::Random::Next();
    const uint64_t state = eng::Random::State(), draws = eng::Random::DrawCount();
    const uint32_t next = [] {
        eng::Random::Seed(5);
        eng::Random::Next();
        return eng::Random::Next();
    }();
    eng::Random::Seed(5);
    eng::Random::Next();
    uint32_t first = 0, again = 0;
    {
        eng::Random::Aside aside(9);
        first = eng::Random::Next();
    }
    {
        eng::Random::Aside aside(9);
        again = eng::Random::Next();
    }
    EXPECT_EQ(first, again);
    EXPECT_EQ(eng::Random::State(), state);
    EXPECT_EQ(eng::Random::DrawCount(), draws);
    EXPECT_EQ(eng::Random::Next(), next);
}

// A rule that draws and ignores (a cloud's visibility while it stays put)
// may drop its draws in a batch: the sequence goes on exactly as after the calls.
TEST(Random, DiscardLeavesTheSequenceWhereTheDrawsWould) {
    struct Case { int count, a, b; };
    const Case cases[] = {{0, 0, 3}, {1, 0, 3}, {625, 0, 3}, {40, -5, 1000000}, {7, 4, 4}, {3, 9, 2},
                          // a span just over 2^31 redraws about half the time
                          {301, -1073741824, 1073741825}};
    for (const Case& k : cases) {
        eng::Random::Seed(77);
        for (int i = 0; i < k.count; ++i) eng::Random::Range(k.a, k.b);
        const uint64_t state = eng::Random::State(), draws = eng::Random::DrawCount();
        eng::Random::Seed(77);
        eng::Random::Discard(k.count, k.a, k.b);
        EXPECT_EQ(eng::Random::State(), state) << k.count << " in " << k.a << ".." << k.b;
        EXPECT_EQ(eng::Random::DrawCount(), draws);
    }
}
