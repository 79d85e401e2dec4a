/*
 * Exercises a trail that lays points behind a moving node, ages them and keeps them in a ring of
 * fixed capacity. Tick advances the age of the points, drops those older than the trail's time and
 * adds one where the node stands if it has moved far enough; AddPosition puts points in directly.
 * Indices run from the oldest point to the newest, and the tests read the trail back in that
 * order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/SceneGraph.h"
#include "tests/support/AllocCounter.h"

using namespace eng;

namespace {
struct TrailFixture : ::testing::Test {
    SceneGraph scene;
    Node* node = scene.CreateNode("tail");
    TrailRenderer* trail = node->AddComponent<TrailRenderer>(8);

    std::vector<float> Xs() const {
        std::vector<float> xs;
        for (int i = 0; i < trail->PositionCount(); ++i) xs.push_back(trail->GetPosition(i).x);
        return xs;
    }
};
}  // namespace

TEST_F(TrailFixture, LaysPointsAsTheNodeMovesAndDropsThemWhenTooOld) {
    // The limit lies between two multiples of the 0.1 step, so rounding in the summed ages cannot
    // decide which tick drops a point.
    trail->time = 0.35f;
    trail->minVertexDistance = 0.5f;
    trail->Tick(0.1f);  // first point where the node stands
    node->SetPosition({0.3f, 0, 0});
    trail->Tick(0.1f);  // too close: no point
    node->SetPosition({1, 0, 0});
    trail->Tick(0.1f);
    node->SetPosition({2, 0, 0});
    trail->Tick(0.1f);
    EXPECT_EQ(Xs(), (std::vector<float>{0, 1, 2}));
    EXPECT_NEAR(trail->Age(0), 0.3f, 1e-5f);

    trail->Tick(0.1f);  // the first point is 0.4 old now
    EXPECT_EQ(Xs(), (std::vector<float>{1, 2}));
    trail->emitting = false;
    node->SetPosition({5, 0, 0});
    // The remaining points were 0.2 and 0.1 old and reach 0.5 and 0.4, both over the limit; the
    // move to x = 5 lays nothing.
    trail->Tick(0.3f);
    EXPECT_EQ(Xs(), (std::vector<float>{})) << "aging goes on while not emitting";

    // Frozen time: nothing ages.
    trail->emitting = true;
    trail->Tick(0.0f);
    for (int i = 0; i < 20; ++i) trail->Tick(0.0f);
    EXPECT_EQ(trail->PositionCount(), 1);
}

TEST_F(TrailFixture, AFullRingOverwritesTheOldestAndAnOriginShiftKeepsTheShape) {
    trail->time = 100.0f;
    // Eleven points go into a ring of eight, so 0, 1 and 2 are overwritten and index 0 is then the
    // point at x = 3.
    for (int i = 0; i < 11; ++i) trail->AddPosition({float(i), 0, float(i % 2)});
    EXPECT_EQ(trail->PositionCount(), 8);
    EXPECT_EQ(Xs(), (std::vector<float>{3, 4, 5, 6, 7, 8, 9, 10}));

    // What the snake's origin shift does: every point moves by the offset.
    const Vec3 shift{-15, 0, 30};
    std::vector<Vec3> before;
    for (int i = 0; i < trail->PositionCount(); ++i) before.push_back(trail->GetPosition(i));
    for (int i = 0; i < trail->PositionCount(); ++i) trail->SetPosition(i, trail->GetPosition(i) + shift);
    ASSERT_EQ(trail->PositionCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(trail->GetPosition(i), before[size_t(i)] + shift) << i;
        EXPECT_EQ(trail->GetPoint(i).time, 0.0f) << "only the position changes";
    }

    LogCapture log;
    // Valid indices are 0 to 7. Reading past them gives the zero vector and writing outside them
    // changes nothing, with one warning for each.
    EXPECT_EQ(trail->GetPosition(8), Vec3(0));
    trail->SetPosition(-1, {1, 1, 1});
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);

    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
    trail->SetPosition(0, {1, 2, 3});  // an empty trail shifts nothing
    EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(TrailFixture, TheColourBlendsOverTheFadeShareAtTheOldEndAndHoldsAfterIt) {
    trail->startColor = {0.2f, 0.2f, 0.2f, 0.4f};
    trail->endColor = {0.2f, 0.2f, 0.2f, 0};
    struct Case { float share, f, alpha; };
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.2f}, {1.0f, 1.0f, 0.4f},   // the whole length blends
        {0.25f, 0.125f, 0.2f}, {0.25f, 0.25f, 0.4f}, {0.25f, 0.9f, 0.4f},
        {0.0f, 0.5f, 0.2f},  // no share at all: the whole length, not a division by zero
    };
    // Alpha rises from the end colour at f = 0 to the start colour at f = share: 0.125 of a 0.25
    // share is halfway, so 0.4 gives 0.2.
    for (const Case& c : cases) {
        trail->fadeShare = c.share;
        EXPECT_NEAR(trail->ColorAt(c.f).w, c.alpha, 1e-6f) << c.share << " at " << c.f;
    }
}

TEST_F(TrailFixture, AMovingTrailAllocatesNothingPerFrame) {
    // Each tick moves the node by 1, well over the minimum distance, and so lays a point. At 0.02
    // per tick only ages 0, 0.02 and 0.04 stay within the limit, hence at most three points.
    trail->time = 0.05f;
    trail->minVertexDistance = 0.1f;
    for (int i = 0; i < 20; ++i) {  // warm-up fills and drains the ring
        node->SetPosition({float(i), 0, 0});
        trail->Tick(0.02f);
    }
    tw_test::AllocationScope scope;
    for (int i = 20; i < 500; ++i) {
        node->SetPosition({float(i), 0, 0});
        trail->Tick(0.02f);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_LE(trail->PositionCount(), 3);
}
