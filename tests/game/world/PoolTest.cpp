/*
 * Checks the pools that lend world nodes to chunks and take them back. A node waits off screen
 * under the pool's root, moves under a chunk when handed out, and returns to the list of free
 * nodes when given back to the pool that made it. The tests look at what must hold through this
 * cycle: membership of the lists, rotation, colliders, animations and exact placement. One test
 * plays a whole level instead, to see that the room for tweens stays as it was after the warm-up.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "engine/core/FloatText.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Animations.h"
#include "game/world/ObjectPool.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/support/PlayingLevel.h"

using namespace tarrowin;

namespace {
struct Pool : worldtest::WorldFixture {
    eng::Node* root = nullptr;
    eng::Node* chunk = nullptr;
    void SetUp() override {
        root = rt.Scene().CreateNode("pools");
        chunk = rt.Scene().CreateNode("chunk");
    }
    // Every node the pool made is parked or handed out, never both.
    static void ExpectInvariant(const ObjectPool& p) {
        // Copying the list into a set drops repeats, so a node parked twice makes the sizes
        // differ.
        std::set<eng::Node*> parked(p.available.begin(), p.available.end());
        EXPECT_EQ(parked.size(), p.available.size()) << "parked twice";
        for (eng::Node* n : p.used) EXPECT_FALSE(parked.count(n)) << "parked and handed out";
        for (eng::Node* n : p.available) {
            EXPECT_EQ(n->Parent(), p.mainPoolRoot.Get());
            EXPECT_EQ(n->Position(), p.offscreenPosition);
        }
    }
};
}  // namespace

TEST_F(Pool, GrowsByOneWhenDryAndReportsItsFigures) {
    ObjectPool pool(Template("rock"), 3, root);
    EXPECT_EQ(pool.available.size(), 3u);
    // The first three calls empty the pool and the fourth has to make a new node, hence the total
    // of 4 against an initial size of 3.
    for (int i = 0; i < 4; ++i) ASSERT_NE(pool.Instantiate({float(i), 0, 0}, chunk), nullptr);
    EXPECT_EQ(pool.TotalCount(), 4u);
    ExpectInvariant(pool);
    eng::LogCapture log;
    pool.DumpChunkInfo();
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0].text;
    EXPECT_NE(line.find(": chunk info: initial size 3; current free: 0; used 4; MAX: 4"), std::string::npos) << line;
    // Searching backwards from position 0 can match only at the start of the line.
    EXPECT_EQ(line.rfind("0: chunk info", 0), 0u) << "starts with the game time";
}

// A pool asked for INT_MAX nodes up front would overflow and exhaust memory.
TEST_F(Pool, AnOutOfRangeInitialSizeIsBoundedWithAWarning) {
    // One value beyond each end of the range: -5 becomes 0 and INT32_MAX becomes kMaxInitialSize.
    for (int asked : {-5, INT32_MAX}) {
        SCOPED_TRACE(asked);
        eng::LogCapture log;
        ObjectPool pool(Template("rock"), asked, root);
        EXPECT_TRUE(log.ContainsSubstring("from 0 to 20000"));
        EXPECT_EQ(pool.available.size(), asked < 0 ? 0u : size_t(ObjectPool::kMaxInitialSize));
    }
}

TEST_F(Pool, ReuseIsLastInFirstOutAndGivingBackIsChecked) {
    ObjectPool pool(Template("rock"), 2, root);
    ObjectPool other(Template("tree"), 2, root);
    eng::Node* a = pool.Instantiate({1, 0, 0}, chunk);
    eng::Node* b = pool.Instantiate({2, 0, 0}, chunk);
    EXPECT_EQ(a->Parent(), chunk);
    EXPECT_EQ(a->Position(), eng::Vec3(1, 0, 0));
    EXPECT_TRUE(pool.Destroy(a));
    EXPECT_FALSE(pool.Destroy(a)) << "already parked";
    // The refusal must leave b handed out, because its own pool has to accept it a few lines
    // below.
    EXPECT_FALSE(other.Destroy(b)) << "another pool's node";
    EXPECT_FALSE(pool.Destroy(chunk)) << "never made by a pool";
    EXPECT_EQ(std::count(pool.available.begin(), pool.available.end(), a), 1);
    EXPECT_TRUE(pool.Destroy(b));
    EXPECT_EQ(pool.Instantiate({0, 0, 0}, chunk), b) << "the node given back last comes out first";
    ExpectInvariant(pool);
    ExpectInvariant(other);
}

TEST_F(Pool, WeightedVariantsAndTheFirstTemplatesRotation) {
    eng::Random::Seed(3);
    eng::Node* A = Template("A");
    eng::Node* B = Template("B");
    A->SetLocalRotation(eng::math::TurnY(90));
    B->SetLocalRotation(eng::math::TurnY(180));
    std::vector<int32_t> weights{0, 5};
    ObjectPool pool({A, B}, 6000, root, &weights);
    int as = 0;
    for (eng::Node* n : pool.available) as += n->name == "A";
    // A weight of 0 does not rule a variant out: with 0 and 5, A is expected once in six, about
    // 1000 of the 6000 nodes. The tolerance of 0.02 allows 120 nodes either way.
    EXPECT_NEAR(as / 6000.0, 1.0 / 6.0, 0.02);
    for (int i = 0; i < 20; ++i) {
        eng::Node* n = pool.Instantiate({0, 0, 0}, chunk);
        // B has its own turn of 180 degrees, which must not show in any node handed out.
        EXPECT_LT(eng::math::Angle(n->Rotation(), A->Rotation()), 0.01f) << "every variant gets the first rotation";
    }
}

TEST_F(Pool, AHandedOutPickupHasItsSphereOn) {
    eng::Node* t = Template("gem", "Pickup");
    t->AddComponent<eng::SphereCollider>(0.35f);
    // With a single node in the pool, the next hand-out must return the one whose sphere was
    // switched off.
    ObjectPool pool(t, 1, root);
    eng::Node* n = pool.Instantiate({0, 0, 0}, chunk);
    n->GetComponent<eng::SphereCollider>()->enabled = false;  // taken by the snake
    pool.Destroy(n);
    eng::Node* again = pool.Instantiate({0, 0, 0}, chunk);
    ASSERT_EQ(again, n);
    EXPECT_TRUE(again->GetComponent<eng::SphereCollider>()->enabled);
}

TEST_F(Pool, AnimationsPauseWhenParkedAndRestartWhenHandedOut) {
    eng::Node* t = Template("enemy");
    // The animation sits on a child, so the patrol moves the body while the pool places the
    // parent.
    eng::Node* body = rt.Scene().CreateNode("body", t);
    body->AddComponentWith<eng::PathAnimation>([](eng::PathAnimation& p) {
        p.waypoints = {{-2, 0, 0}};
        p.duration = 10;  // still walking out when the test looks
        p.ease = eng::Ease::Linear;
    });
    ObjectPool pool(t, 1, root);
    eng::Node* n = pool.available.back();
    auto* path = n->GetComponentInChildren<eng::PathAnimation>(true);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->update, eng::UpdateMode::Physics);
    EXPECT_GE(path->delay, 0.0f);
    EXPECT_LE(path->delay, 1.0f);
    rt.Run(30, 0.02f);
    EXPECT_EQ(n->FindChild("body")->LocalPosition(), eng::Vec3(0)) << "parked: the patrol holds still";
    pool.Instantiate({5, 0, 5}, chunk);
    rt.Run(100, 0.02f);  // 2 s: past the start delay (at most 1 s), into the walk
    // The walk covers 2 units in 10 s, or 0.2 a second. After the longest delay of 1 s, one second
    // of walking remains and brings the body to about -0.2, a little past the limit.
    EXPECT_LT(n->FindChild("body")->LocalPosition().x, -0.15f);
    pool.Destroy(n);
    float x = n->FindChild("body")->LocalPosition().x;
    rt.Run(20, 0.02f);
    EXPECT_EQ(n->FindChild("body")->LocalPosition().x, x) << "paused again";
}

// Every pooled pickup and enemy keeps its animation's tween for as long as
// it lives, so the tween pool is sized as the pools are built. A seeded
// minute of play, with the restarts after each game over, never grows it
// after the level has warmed up (nor says "Tween pool full").
TEST(PoolTweens, ASeededMinuteOfPlayNeverGrowsTheTweenPoolAfterWarmUp) {
    eng::LogCapture log;
    tw_test::PlayingLevel level(0, 11);
    level.PlayFor(2.0f);
    // These figures are the baseline. They are taken after two seconds of play, so growth during
    // the warm-up is not held against the pool.
    const eng::TweenStats warm = level.Runtime().Tweens().Stats();
    EXPECT_GT(warm.reserved, 0) << "the pools asked for room for their animations";
    EXPECT_LE(warm.alive, warm.capacity);
    int restarts = 0;
    bool wasPlaying = true;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        level.Tick();
        const bool playing = level.Playing();
        // Counts each change from playing to not playing once, however many frames the pause
        // lasts. The number is recorded but not tested.
        restarts += wasPlaying && !playing;
        wasPlaying = playing;
    }
    const eng::TweenStats after = level.Runtime().Tweens().Stats();
    EXPECT_EQ(after.capacity, warm.capacity);
    EXPECT_EQ(after.grown, warm.grown);
    EXPECT_FALSE(log.ContainsSubstring("Tween pool full"));
    RecordProperty("restarts", restarts);
}

// A chunk takes nodes straight into its cells. The placement must be the one
// the world round trip (place at the scene's origin, keep it there under the
// chunk, then move it to the cell) gave, to the bit: rays and rules read it.
TEST_F(Pool, HandingOutAtALocalPlaceMatchesTheWorldRoundTripBitForBit) {
    // Comparing the raw bits is stricter than comparing floats, where 0 and -0 count as equal.
    auto bits = [](const eng::Quat& q) {
        return std::array<uint32_t, 4>{eng::BitCast<uint32_t>(q.w), eng::BitCast<uint32_t>(q.x),
                                       eng::BitCast<uint32_t>(q.y), eng::BitCast<uint32_t>(q.z)};
    };
    // The three turns are those of the template, the pool's root and the chunk, all of which can
    // enter the rotation of a node that is moved between parents.
    struct Case {
        const char* what;
        eng::Quat templateTurn, shelfTurn, chunkTurn;
        eng::Vec3 chunkAt;
    };
    std::vector<Case> cases = {
        {"plain", eng::QuatIdentity(), eng::QuatIdentity(), eng::QuatIdentity(), {15, 0, -30}},
        {"turned template", eng::math::TurnY(90), eng::QuatIdentity(), eng::QuatIdentity(), {-15, 0, 15}},
    };
    // Turns of every kind: one rounding step more or less shows in some.
    eng::Random::Seed(17);
    auto anyTurn = [] {
        return glm::normalize(eng::Quat(eng::Random::Range(-1.0f, 1.0f), eng::Random::Range(-1.0f, 1.0f),
                                        eng::Random::Range(-1.0f, 1.0f), eng::Random::Range(-1.0f, 1.0f)));
    };
    for (int i = 0; i < 40; ++i) {
        const eng::Quat t = anyTurn();
        cases.push_back({"turned template on a plain shelf", t, eng::QuatIdentity(), eng::QuatIdentity(), {15, 0, 0}});
        cases.push_back({"turned everything", anyTurn(), anyTurn(), anyTurn(), {2.5f, 1, 7}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Node* t = Template("rock");
        t->SetLocalRotation(c.templateTurn);
        root->SetLocalRotation(c.shelfTurn);
        chunk->SetLocalRotation(c.chunkTurn);
        chunk->SetLocalPosition(c.chunkAt);
        // A pool of one sends the same node down both routes, so a difference must come from the
        // route.
        ObjectPool pool(t, 1, root);
        const eng::Vec3 cell{4, 1.47f, 9};
        eng::Node* viaWorld = pool.Instantiate({0, 0, 0}, chunk);
        viaWorld->SetLocalPosition(cell);
        // The turn and place are copied before the node is given back, since the direct route will
        // overwrite them on the same node.
        const eng::Quat turn = viaWorld->LocalRotation();
        const eng::Vec3 at = viaWorld->Position();
        ASSERT_TRUE(pool.Destroy(viaWorld));
        eng::Node* direct = pool.InstantiateLocal(cell, chunk);
        ASSERT_EQ(direct, viaWorld) << "the same node comes back";
        EXPECT_EQ(direct->Parent(), chunk);
        EXPECT_EQ(bits(direct->LocalRotation()), bits(turn));
        EXPECT_EQ(direct->LocalPosition(), cell);
        EXPECT_EQ(direct->Position(), at);
        EXPECT_TRUE(pool.IsUsed(direct));
        ASSERT_TRUE(pool.Destroy(direct));
        EXPECT_EQ(direct->Parent(), root) << "parked again";
        // The root may be turned here, so the world position goes through a rotation and can be
        // off by a rounding error. ExpectInvariant, used with an unturned root, can compare
        // exactly.
        EXPECT_LT(glm::distance(direct->Position(), pool.offscreenPosition), 1e-3f);
    }
}
