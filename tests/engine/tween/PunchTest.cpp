// Punches: the swell of a pop, the swings of a vibrating punch, and popping
// again while a pop runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/engine/tween/TweenFixture.h"

using namespace eng;
using tw_test::TweenFixture;

namespace {
using Punches = TweenFixture;

// Pop as the game's shared helpers do it: stop, reset, punch.
Tween Pop(Node* n, float punch = 0.1f) {
    // Kill leaves the scale wherever the old punch had it, so without the reset the new swell
    // would not start from 1.
    tween::Kill(n);
    n->SetLocalScale({1, 1, 1});
    return tween::PunchScale(n, {punch, punch, punch}, 0.5f, 1, 0.0f);
}
}  // namespace

// One swell and back, never below the start, sampled at 60 frames a second.
TEST_F(Punches, LowVibratoWithoutElasticitySwellsOnceAndEndsExactlyOnTheStart) {
    // Vibrato 0 and 1 must both give a single swell. Half of each duration falls on a whole frame,
    // 15 for 0.5 s and 12 for 0.4 s, so the sampling meets the peak closely enough for the narrow
    // tolerance below.
    struct Case {
        const char* name;
        float punch, duration;
        int vibrato;
    } cases[] = {
        {"text pop", 0.1f, 0.5f, 1},
        {"head pop", 0.25f, 0.5f, 1},
        {"press feedback, no vibration", 0.25f, 0.4f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one node, so each starts from a scale of 1.
        node->SetLocalScale({1, 1, 1});
        int completes = 0;
        Tween t = tween::PunchScale(node, {c.punch, c.punch, c.punch}, c.duration, c.vibrato, 0.0f)
                      .OnComplete([&] { ++completes; });
        // The starting values lie outside the range from 1 to 1.25, so the first sample replaces
        // both.
        float peak = 0, low = 2, peakAt = 0, time = 0;
        // The limit of 2 s ends the loop if a punch never finishes; the check of the time then
        // fails.
        while (t.IsAlive() && time < 2) {
            Scaled(1.0f / 60.0f);
            time += 1.0f / 60.0f;
            Vec3 s = node->LocalScale();
            EXPECT_EQ(s.x, s.y);
            EXPECT_EQ(s.x, s.z);
            if (s.x > peak) {
                peak = s.x;
                peakAt = time;
            }
            low = std::min(low, s.x);
        }
        EXPECT_NEAR(peak, 1 + c.punch, 1e-4f);
        EXPECT_NEAR(peakAt, c.duration / 2, 1.0f / 60.0f) << "one swell over the whole punch";
        EXPECT_GE(low, 1.0f) << "never below the start";
        EXPECT_EQ(node->LocalScale(), Vec3(1, 1, 1)) << "exactly back";
        EXPECT_NEAR(time, c.duration, 1.5f / 60.0f);
        EXPECT_EQ(completes, 1);
    }
}

// Split the sampled offset from the start into swings at each sign change.
TEST_F(Punches, HigherVibratoAlternatesWithDecayingSwingsScaledByElasticity) {
    struct Case {
        int vibrato;
        float elasticity;
    } cases[] = {{4, 1.0f}, {6, 0.5f}, {10, 0.2f}, {5, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "vibrato " << c.vibrato << ", elasticity " << c.elasticity);
        // The node starts at x = 2 and the punch goes along y, so y is the offset itself and x
        // shows whether the other axis was disturbed.
        node->SetLocalPosition({2, 0, 0});
        Tween t = tween::PunchPosition(node, {0, 1, 0}, 1.0f, c.vibrato, c.elasticity);
        // For the samples 0.4, 1, 0.3, -0.2, -0.5 the list gets 1 when the sign turns, and -0.5
        // after the loop.
        std::vector<float> swings;  // signed extreme of each swing
        float current = 0;
        // Steps of 0.0005 s need 2000 rounds for the 1 s punch; the other 100 are spare. Such fine
        // steps catch each extreme closely.
        for (int i = 0; i < 2100 && t.IsAlive(); ++i) {
            Scaled(0.0005f);
            float y = node->LocalPosition().y;
            // A sample exactly on the start belongs to no swing and has no sign to compare.
            if (y == 0) continue;
            if (current == 0 || (y > 0) != (current > 0)) {
                if (current != 0) swings.push_back(current);
                current = y;
            } else if (std::fabs(y) > std::fabs(current)) {
                current = y;
            }
        }
        // No sign change follows the last swing, so it is added here.
        if (current != 0) swings.push_back(current);
        EXPECT_FALSE(t.IsAlive());
        EXPECT_EQ(node->LocalPosition(), Vec3(2, 0, 0));
        ASSERT_FALSE(swings.empty());
        EXPECT_NEAR(swings[0], 1.0f, 1e-3f) << "the first swing reaches the full punch";
        if (c.elasticity == 0) {
            // Without elasticity the sign never turns, so neighbouring swells merge into one entry
            // and cannot be counted against the vibrato.
            for (float s : swings) EXPECT_GT(s, 0.0f) << "no swing back past the start";
            continue;
        }
        EXPECT_EQ(static_cast<int>(swings.size()), c.vibrato);
        for (size_t i = 1; i < swings.size(); ++i) {
            EXPECT_NE(swings[i] > 0, swings[i - 1] > 0) << "swings alternate, " << i;
            if (swings[i] < 0) {
                // With elasticity 0.5, a back swing after a forward one of 1.0 must reach between
                // 0.2 and 0.5.
                EXPECT_LE(-swings[i], c.elasticity * swings[i - 1] + 1e-3f) << "back swings scaled by elasticity";
                EXPECT_GE(-swings[i], 0.4f * c.elasticity * swings[i - 1]) << "but they do happen";
            } else {
                // The first swing goes forward and the signs alternate, so a later forward swing
                // has index 2 or more and i - 2 is valid.
                EXPECT_LT(swings[i], swings[i - 2]) << "forward swings die away, " << i;
            }
        }
    }
}

TEST_F(Punches, PoppingAgainMidPopRestartsFromOneWithoutCompletingTheFirst) {
    int firstCompletes = 0;
    Pop(node).OnComplete([&] { ++firstCompletes; });
    // Twelve frames are 0.2 s, shortly before the top of the 0.5 s pop at 0.25 s.
    Scaled(1.0f / 60.0f, 12);
    const float midway = node->LocalScale().x;
    ASSERT_GT(midway, 1.05f);

    // A kill alone leaves the scale where the punch had it.
    EXPECT_EQ(tween::Kill(node), 1);
    EXPECT_EQ(node->LocalScale().x, midway);
    EXPECT_EQ(manager.CountOn(node), 0);

    Pop(node);
    EXPECT_EQ(node->LocalScale(), Vec3(1, 1, 1));
    Scaled(1.0f / 60.0f);
    // One frame into a fresh swell the scale is barely above 1; going on from midway it would be
    // over 1.05.
    EXPECT_LT(node->LocalScale().x, 1.02f) << "swelling again from 1, not from " << midway;
    float peak = 0;
    // The frame above and rounds 0 to 13 make 15 frames, or 0.25 s, so the third pop comes at the
    // top. The remaining 36 frames are enough for its 30.
    for (int i = 0; i < 50; ++i) {
        // A third pop on a running one, from the punch's top.
        if (i == 14) Pop(node);
        Scaled(1.0f / 60.0f);
        peak = std::max(peak, node->LocalScale().x);
        EXPECT_GE(node->LocalScale().x, 1.0f);
    }
    // Both swells end at 1.1; a swell started from the top of another would go beyond it.
    EXPECT_NEAR(peak, 1.1f, 1e-4f) << "popping again never stacks swells";
    EXPECT_EQ(node->LocalScale(), Vec3(1, 1, 1));
    EXPECT_EQ(firstCompletes, 0);
    EXPECT_EQ(manager.Stats().alive, 0);
}

// The menu's press feedback runs while the game is frozen.
TEST_F(Punches, RealTimePunchRunsAtTimeScaleZero) {
    clock.timeScale = 0;
    bool pressed = true;
    // SetUpdate(true) lets the tween follow unscaled time, without which it would never move here.
    // The punch takes 24 of the 30 frames, so it has completed and returned to 1 by the checks.
    tween::PunchScale(node, {0.25f, 0.25f, 0.25f}, 0.4f, 0, 0).SetUpdate(true).OnComplete([&] { pressed = false; });
    float peak = 0;
    for (int i = 0; i < 30; ++i) {
        Frame(1.0f / 60.0f);
        peak = std::max(peak, node->LocalScale().x);
    }
    EXPECT_NEAR(peak, 1.25f, 1e-3f);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(node->LocalScale(), Vec3(1, 1, 1));
}
