#include <gtest/gtest.h>

#include <random>

#include "engine/physics/Physics.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "tests/engine/physics/PhysicsTestWorld.h"
#include "tests/support/AllocCounter.h"

using namespace eng;
using tw_test::BuildPlayArea;
using tw_test::PlayArea;

namespace {

const LayerMask kGround = LayerMask::Of(tw_test::kGroundLayer);

struct PlayAreaFixture : ::testing::Test {
    SceneGraph scene;
    PhysicsWorld world;
    PlayArea area = BuildPlayArea(scene, 1);
};

// Casts the same seeded rays into two worlds that should hold the same
// shapes, and expects the same hits; returns how many hit.
int SameHits(PhysicsWorld& a, PhysicsWorld& b, unsigned seed, int rays) {
    std::mt19937 rng(seed);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int hits = 0;
    for (int i = 0; i < rays; ++i) {
        const Vec3 o(u(-20, 20), u(-1, 4), u(-20, 20)), d(u(-1, 1), u(-1, 0.3f), u(-1, 1));
        const float length = i % 3 == 0 ? kInfiniteDistance : u(0.1f, 12);
        RaycastHit ha, hb;
        const bool foundA = a.Raycast(o, d, length, LayerMask::Everything(), &ha);
        const bool foundB = b.Raycast(o, d, length, LayerMask::Everything(), &hb);
        EXPECT_EQ(foundA, foundB) << i;
        if (!foundA || !foundB) continue;
        ++hits;
        EXPECT_NEAR(ha.distance, hb.distance, 2e-3f) << i;
        EXPECT_NEAR(ha.point.x, hb.point.x, 2e-3f) << i;
        EXPECT_EQ(ha.node->name, hb.node->name) << i;
    }
    return hits;
}

TEST_F(PlayAreaFixture, ShortRaysTestOnlyTheCollidersNearThem) {
    ASSERT_GT(world.ColliderCount(), 4900u);
    struct Case {
        const char* name;
        Vec3 origin, dir;
        float length;
        LayerMask mask;
        uint32_t maxBoxTests;
    } cases[] = {
        {"pickup probe", {3.3f, 0.45f, 4.2f}, {1, 0, 0.3f}, 0.5f, LayerMask::Of(tw_test::kPickupLayer), 20},
        {"ground probe", {-8.4f, 5.45f, 11.7f}, {0, -1, 0}, 10, kGround, 20},
        {"self probe among 200 pieces", {7.1f, 0.45f, 7.0f}, {1, 0, 0}, 0.1f, LayerMask::Of(tw_test::kPlayerLayer), 40},
        {"obstacle probe over a cell corner", {2.0f, 0.45f, 2.0f}, {-1, 0, -1}, 0.2f,
         LayerMask::Of(tw_test::kObstacleLayer), 40},
    };
    for (const Case& c : cases) {
        world.Raycast(c.origin, c.dir, c.length, c.mask, nullptr);
        const QueryStats& s = world.LastQuery();
        EXPECT_LE(s.cells, 3u) << c.name;
        EXPECT_LT(s.candidates, c.maxBoxTests) << c.name;
        EXPECT_LE(s.shapeTests, 3u) << c.name;
    }
    // A ray across the whole area, on a layer nothing is on, looks at the
    // cells along its way and nothing else.
    world.Raycast({-20, 0.3f, -20}, {1, 0, 1}, kInfiniteDistance, LayerMask::Of(30), nullptr);
    EXPECT_GT(world.LastQuery().cells, 20u);
    EXPECT_LT(world.LastQuery().candidates, 1000u);
    EXPECT_EQ(world.LastQuery().shapeTests, 0u);
    // An endless ray that meets something close stops walking there.
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({-20, 0.2f, -20}, {1, 0, 1}, kInfiniteDistance, LayerMask::Everything(), &hit));
    EXPECT_LT(hit.distance, 10.0f);
    EXPECT_LE(world.LastQuery().cells, 2 + 2 * uint32_t(hit.distance / world.Grid().CellSize()) + 2);
}

// The same area in a world whose single huge cell makes every ray test every
// collider: both must find the same hits, including rays along cell
// boundaries and through cell corners, before and after the areas went
// through the same origin shifts, pool hand-outs and snake steps.
TEST(Broadphase, GridAgreesWithTestingEveryCollider) {
    SceneGraph sceneA;
    PhysicsWorld gridded;
    PlayArea a = BuildPlayArea(sceneA, 3, 80, 60, 60);
    SceneGraph sceneB;
    PhysicsWorld everything(PhysicsSettings{.cellSize = 1e6f});
    PlayArea b = BuildPlayArea(sceneB, 3, 80, 60, 60);
    ASSERT_EQ(gridded.ColliderCount(), everything.ColliderCount());

    auto compare = [&](unsigned seed) {
        std::mt19937 rng(seed);
        auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        int hits = 0;
        for (int i = 0; i < 1500; ++i) {
            Vec3 o(u(-24, 24), u(-1, 4), u(-24, 24));
            Vec3 d(u(-1, 1), u(-1, 0.3f), u(-1, 1));
            if (i % 4 == 1) o.x = std::round(o.x / 2) * 2;                    // on a cell boundary
            if (i % 4 == 2) d = Vec3(1, 0, 1) * (i % 8 < 4 ? 1.0f : -1.0f);  // diagonal through corners
            if (i % 4 == 3) d = Vec3(0, 0, 1);                                  // along a boundary
            float length = i % 3 == 0 ? kInfiniteDistance : u(0.1f, 12);
            RaycastHit ha, hb;
            bool foundA = gridded.Raycast(o, d, length, LayerMask::Everything(), &ha);
            bool foundB = everything.Raycast(o, d, length, LayerMask::Everything(), &hb);
            EXPECT_EQ(foundA, foundB) << i << " from " << o.x << "," << o.y << "," << o.z;
            if (!foundA || !foundB) continue;
            ++hits;
            EXPECT_NEAR(ha.distance, hb.distance, 1e-4f) << i;
            EXPECT_EQ(ha.node->name, hb.node->name) << i;
        }
        return hits;
    };
    EXPECT_GT(compare(11), 300);

    for (int step = 0; step < 60; ++step) {
        std::mt19937 rng(100 + step);
        std::uniform_real_distribution<float> cell(0, 14);
        const Vec3 spot(cell(rng), 0.5f, cell(rng));
        for (PlayArea* area : {&a, &b}) {
            if (step % 20 == 0)
                for (Node* c : area->chunks) c->Translate({step % 40 == 0 ? -15.0f : 15.0f, 0, 0});
            Node* pooled = area->parked[size_t(step) % area->parked.size()];
            if (step % 3 != 2) {
                pooled->SetPosition(spot);
                pooled->SetParent(area->chunks[size_t(step) % 9], true);
            } else {
                pooled->SetPosition({-1000, 0, -1000});
                pooled->SetParent(area->poolRoot, true);
            }
            for (Node* piece : area->snake) piece->Translate({0.07f, 0, 0.05f});
        }
        gridded.Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);  // syncs as it goes
    }
    EXPECT_GT(compare(12), 300);
}

// The floating origin: one area whose world moves the grid's origin with each
// shift, one that re-files everything; a post that stays put while the rest
// moves. Both find the same hits after short and long runs of shifts (far
// enough for the origin to be set back to zero), and the moving grid
// re-files only what did not move with the shift.
TEST(OriginShift, MovingTheGridsOriginFindsWhatReFilingFinds) {
    // Each area joins the world made just before it.
    auto build = [](SceneGraph& scene) {
        PlayArea area = BuildPlayArea(scene, 4, 60, 300, 80);
        area.poolRoot->SetParked(true);
        Node* post = scene.CreateNode("post");
        post->SetLocalPosition({4.5f, 1, 4.5f});
        post->AddComponent<BoxCollider>(Vec3(0.6f, 3, 0.6f));
        return area;
    };
    SceneGraph sceneA;
    PhysicsWorld shifting;
    PlayArea a = build(sceneA);
    SceneGraph sceneB;
    PhysicsWorld refiling;
    PlayArea b = build(sceneB);
    ASSERT_EQ(shifting.ColliderCount(), refiling.ColliderCount());
    PhysicsWorld* worlds[2] = {&shifting, &refiling};
    PlayArea* areas[2] = {&a, &b};
    auto compare = [&](unsigned seed) { return SameHits(shifting, refiling, seed, 800); };
    // The snake walks a chunk on (everything moves, as in play), then the
    // origin shift brings it all back: the scene stays where it was while
    // the grid's origin drifts.
    auto move = [&](Vec3 offset, bool originShift) {
        for (PlayArea* area : areas) {
            for (Node* c : area->chunks) c->Translate(offset);
            for (Node* piece : area->snake) piece->Translate(offset);
        }
        if (originShift) shifting.ShiftOrigin(offset);
        for (PhysicsWorld* w : worlds) w->Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    };
    auto walkAndShift = [&](Vec3 offset) {
        move(-offset, false);
        move(offset, true);
    };
    EXPECT_GT(compare(21), 150);

    move({-15, 0, 0}, true);
    EXPECT_EQ(shifting.LastSync().refiled, 1u) << "only the post, which stayed put";
    EXPECT_GT(refiling.LastSync().refiled, 2000u);
    EXPECT_GT(compare(22), 150);
    move({15, 0, 0}, true);

    // A run of shifts with play in between, then a long way off in one
    // direction (ten chunks at a time), which sets the origin back to zero
    // on the way.
    for (int step = 0; step < 30; ++step) {
        walkAndShift(step % 3 == 0 ? Vec3(0, 0, 15) : Vec3(-15, 0, 0));
        for (int k = 0; k < 2; ++k) {
            Node* pooled = areas[k]->parked[size_t(step)];
            pooled->SetPosition({float(step % 14), 0.5f, 3});
            pooled->SetParent(areas[k]->chunks[4], true);
            for (Node* piece : areas[k]->snake) piece->Translate({0.07f, 0, 0.05f});
        }
    }
    EXPECT_GT(compare(23), 150);
    bool rebased = false;
    for (int step = 0; step < 16; ++step) {
        const float before = std::fabs(shifting.Origin().x);
        walkAndShift({150, 0, 0});
        rebased = rebased || std::fabs(shifting.Origin().x) < before;
    }
    EXPECT_TRUE(rebased) << "the origin was set back once it had drifted far";
    EXPECT_GT(compare(24), 150);
}

// The shift as the map streamer makes it: the grid's origin moves, then the
// chunks through Node::ShiftWithOrigin and the snake piece by piece. The
// chunks' shapes are kept as they were, without a refresh or a full pass;
// only the snake is refreshed, and rays find what a world that re-derives
// and re-files everything finds. A chunk shifted by another offset than the
// origin's, and the shift that sets the origin back to zero, are refreshed
// like any move.
TEST(OriginShift, ChunksShiftedWithTheOriginKeepTheirShapes) {
    const PhysicsSettings manual{.syncMode = SyncMode::Manual};
    SceneGraph sceneA;
    PhysicsWorld shifting(manual);
    PlayArea a = BuildPlayArea(sceneA, 8, 40, 100, 30);
    SceneGraph sceneB;
    PhysicsWorld refiling(manual);
    PlayArea b = BuildPlayArea(sceneB, 8, 40, 100, 30);
    for (PlayArea* area : {&a, &b}) area->poolRoot->SetParked(true);
    const uint32_t chunkColliders = 225 + 40, snake = 30;
    auto compare = [&](unsigned seed) {
        refiling.Sync();
        return SameHits(shifting, refiling, seed, 600);
    };
    // The world walks by -offset (as seen from the snake), then the shift
    // brings it back; `chunkOffset` is what the first chunk is shifted by.
    auto shift = [&](Vec3 offset, Vec3 chunkOffset) {
        for (PlayArea* area : {&a, &b}) {
            for (Node* c : area->chunks) c->Translate(-offset);
            for (Node* piece : area->snake) piece->Translate(-offset);
        }
        shifting.Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
        shifting.ShiftOrigin(offset);
        for (size_t c = 0; c < a.chunks.size(); ++c) {
            a.chunks[c]->ShiftWithOrigin(c == 0 ? chunkOffset : offset);
            b.chunks[c]->Translate(c == 0 ? chunkOffset : offset);
        }
        for (PlayArea* area : {&a, &b})
            for (Node* piece : area->snake) piece->Translate(offset);
        shifting.Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    };
    shifting.Sync();
    EXPECT_GT(compare(31), 150);

    shift({-15, 0, 0}, {-15, 0, 0});
    EXPECT_FALSE(shifting.LastSync().fullPass);
    EXPECT_EQ(shifting.LastSync().refreshed, snake) << "the chunks kept their shapes";
    EXPECT_GT(compare(32), 150);

    shift({0, 0, 15}, {0, 0, 15.5f});
    EXPECT_FALSE(shifting.LastSync().fullPass);
    EXPECT_EQ(shifting.LastSync().refreshed, snake + chunkColliders) << "the chunk that moved otherwise";
    EXPECT_GT(compare(33), 150);

    bool rebased = false;
    for (int step = 0; step < 16 && !rebased; ++step) {
        const float before = std::fabs(shifting.Origin().x);
        shift({150, 0, 0}, {150, 0, 0});
        rebased = std::fabs(shifting.Origin().x) < before;
    }
    ASSERT_TRUE(rebased);
    EXPECT_GE(shifting.LastSync().refreshed, 9 * chunkColliders) << "set back to zero: every shape is re-derived";
    EXPECT_GT(compare(34), 150);
}

// A chunk on its way out, as the map streamer tears one down: retired, then
// moved away by a chunk-sized jump. Rays pass it by as they pass by a chunk
// really moved away, yet none of its colliders is refreshed or re-filed for
// the move; one that moves later (back to its pool, or anywhere) is refreshed
// and hit where it now stands.
TEST(OriginShift, ARetiredChunkIsPassedByWithoutReFiling) {
    const PhysicsSettings manual{.syncMode = SyncMode::Manual};
    SceneGraph sceneA;
    PhysicsWorld retiring(manual);
    PlayArea a = BuildPlayArea(sceneA, 9, 40, 100, 30);
    SceneGraph sceneB;
    PhysicsWorld moving(manual);
    PlayArea b = BuildPlayArea(sceneB, 9, 40, 100, 30);
    retiring.Sync();
    moving.Sync();
    const size_t leaving = 4;  // the middle chunk, under most rays
    retiring.Retire(*a.chunks[leaving]);
    a.chunks[leaving]->ShiftWithOrigin({100, 0, 100});
    b.chunks[leaving]->Translate({100, 0, 100});
    retiring.Sync();
    EXPECT_EQ(retiring.LastSync().refreshed, 0u) << "nothing re-filed for the move away";
    EXPECT_GT(SameHits(retiring, moving, 41, 600), 100);

    // One block of it comes back into play: refreshed, and hit again.
    Node* block[2] = {a.chunks[leaving]->Child(7), b.chunks[leaving]->Child(7)};
    for (Node* n : block) n->SetParent(nullptr, true);
    for (Node* n : block) n->SetPosition({2.5f, 3, 2.5f});
    retiring.Sync();
    EXPECT_EQ(retiring.LastSync().refreshed, 1u);
    RaycastHit hit;
    ASSERT_TRUE(retiring.Raycast({2.5f, 10, 2.5f}, {0, -1, 0}, 20, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, block[0]);
    EXPECT_GT(SameHits(retiring, moving, 42, 600), 100);
}

// A block handed from one chunk to another (as a pool hands its nodes on)
// goes with its new chunk's shifts: here only the chunk it left is shifted
// with the origin, so the block, which stayed put, must be re-filed where it
// stands, not kept as if it had moved with the shift.
TEST(OriginShift, ABlockHandedToAnotherChunkGoesWithThatChunksShifts) {
    SceneGraph scene;
    PhysicsWorld world(PhysicsSettings{.syncMode = SyncMode::Manual});
    Node* left = scene.CreateNode("left");
    Node* joined = scene.CreateNode("joined");
    Node* stays = scene.CreateNode("stays", left);
    stays->SetLocalPosition({-6, 0, 0});
    stays->AddComponent<BoxCollider>();
    Node* block = scene.CreateNode("block", left);
    block->SetLocalPosition({2, 0, 2});
    block->AddComponent<BoxCollider>();
    world.Sync();
    block->SetParent(joined, true);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({2, 5, 2}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, block);

    world.ShiftOrigin({-15, 0, 0});
    left->ShiftWithOrigin({-15, 0, 0});
    ASSERT_TRUE(world.Raycast({2, 5, 2}, {0, -1, 0}, 10, LayerMask::Everything(), &hit)) << "where it stands";
    EXPECT_EQ(hit.node, block);
    EXPECT_FALSE(world.Raycast({-13, 5, 2}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr)) << "not where it was";
    ASSERT_TRUE(world.Raycast({-21, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, stays) << "the chunk that was shifted";
}

TEST(OriginShift, ASphereThatOnlyTurnsIsNotReFiled) {
    SceneGraph scene;
    PhysicsWorld world(PhysicsSettings{.syncMode = SyncMode::Manual});
    Node* piece = scene.CreateNode("piece");
    piece->AddComponent<SphereCollider>(0.3f);
    world.Sync();
    piece->SetLocalRotation(math::TurnY(40));
    world.Sync();
    EXPECT_EQ(world.LastSync().refreshed, 1u);
    EXPECT_EQ(world.LastSync().refiled, 0u);
    piece->SetLocalPosition({3, 0, 0});
    world.Sync();
    EXPECT_EQ(world.LastSync().refiled, 1u);
}

TEST_F(PlayAreaFixture, SyncRefreshesOnlyWhatMoved) {
    world.Sync();
    const uint32_t all = world.LastSync().checked;
    EXPECT_EQ(all, world.ColliderCount());
    world.Sync();
    EXPECT_EQ(world.LastSync().refreshed, 0u);

    area.chunks[4]->Translate({-15, 0, 0});
    for (int k = 0; k < 10; ++k) area.snake[k]->Translate({0.1f, 0, 0});
    world.Sync();
    EXPECT_EQ(world.LastSync().checked, all);
    EXPECT_EQ(world.LastSync().refreshed, 225u + 80u + 10u);
}

TEST_F(PlayAreaFixture, SyncAndQueriesAllocateNothingAfterWarmUp) {
    std::mt19937 rng(5);
    auto u = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // One physics step: the snake moves, probes run; now and then the origin
    // shifts and pooled nodes go out and come back.
    auto step = [&](int i) {
        for (size_t k = 0; k < area.snake.size(); ++k)
            area.snake[k]->SetLocalPosition({7 + 0.3f * float(k % 20) + 0.05f * float(i % 10), 0.45f,
                                             7 + 0.3f * float(k / 20)});
        if (i % 10 == 0) {
            const float dx = (i / 10) % 2 == 0 ? -15.0f : 15.0f;
            for (Node* c : area.chunks) c->Translate({dx, 0, 0});
        }
        Node* pooled = area.parked[size_t(i) % 50];
        if (i % 2 == 0) {
            pooled->SetPosition({u(0, 14), 1, u(0, 14)});
            pooled->SetParent(area.chunks[4], true);
        } else {
            area.parked[size_t(i - 1) % 50]->SetPosition({-1000, 0, -1000});
            area.parked[size_t(i - 1) % 50]->SetParent(area.poolRoot, true);
        }
        RaycastHit hit;
        for (int p = 0; p < 6; ++p)
            world.Raycast({u(0, 14), 0.45f, u(0, 14)}, {u(-1, 1), 0, u(-1, 1)}, 0.5f,
                          LayerMask::Of(tw_test::kPickupLayer), &hit);
        world.Raycast({u(0, 14), 5.45f, u(0, 14)}, {0, -1, 0}, 10, kGround, &hit);
        world.Raycast({7, 20, -10}, {u(-0.3f, 0.3f), -1, u(0.2f, 1)}, kInfiniteDistance, kGround, &hit);
    };
    for (int i = 0; i < 200; ++i) step(i);
    tw_test::AllocationScope scope;
    for (int i = 200; i < 400; ++i) step(i);
    EXPECT_EQ(scope.Count(), 0u);
}

TEST(SyncPolicy, MovesAreSeenFromTheNextTimeStep) {
    FrameClock clock;
    SceneGraph scene;
    PhysicsWorld world;
    auto heightAt = [&](float x) {
        RaycastHit hit;
        return world.Raycast({x, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(), &hit) ? hit.point.y : -1.0f;
    };

    clock.BeginFrame(0.02f);
    clock.BeginPhysicsStep();
    EXPECT_EQ(heightAt(0), -1.0f);
    Node* n = scene.CreateNode("block");
    n->AddComponent<BoxCollider>();
    EXPECT_EQ(heightAt(0), 0.5f) << "a new collider is seen at once";
    n->SetLocalPosition({3, 0, 0});
    EXPECT_EQ(heightAt(0), -1.0f) << "moved within the step: the mover told the world, the next query sees it";
    EXPECT_EQ(heightAt(3), 0.5f);
    n->GetComponent<BoxCollider>()->enabled = false;
    EXPECT_EQ(heightAt(0), -1.0f) << "switching off is seen at once";
    n->GetComponent<BoxCollider>()->enabled = true;
    clock.EndPhysicsStep();
    EXPECT_EQ(heightAt(3), 0.5f) << "the frame's update phase is a new step";
    EXPECT_EQ(heightAt(0), -1.0f);
    n->SetLocalPosition({4, 0, 0});
    clock.BeginPhysicsStep();
    EXPECT_EQ(heightAt(4), 0.5f) << "and so is the next physics step";
    clock.EndPhysicsStep();

    n->SetLocalPosition({6, 0, 0});
    world.Sync();
    EXPECT_EQ(heightAt(6), 0.5f) << "an explicit Sync";

    PhysicsWorld eager(PhysicsSettings{.syncMode = SyncMode::EveryQuery});
    Node* m = scene.CreateNode("other");
    m->AddComponent<BoxCollider>();
    m->SetLocalPosition({0, 0, 9});
    RaycastHit hit;
    EXPECT_TRUE(eager.Raycast({0, 5, 9}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
    m->SetLocalPosition({0, 0, 12});
    EXPECT_TRUE(eager.Raycast({0, 5, 12}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
}

}  // namespace

// Colliders that travel over a whole session (a snake's world streamed for
// hundreds of runs) must not leave a trail of empty cells behind them: the
// grid is as large as what it covers at once, and still finds everything.
TEST(Broadphase, CellsLeftBehindAreTakenForNewOnes) {
    SpatialGrid grid(2.0f);
    constexpr uint32_t kProxies = 300;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(-40.0f, 40.0f);
    std::vector<Vec3> at(kProxies);
    auto boxAt = [](Vec3 c) { return Aabb{c - Vec3(0.5f), c + Vec3(0.5f)}; };
    size_t afterFirstSweep = 0;
    for (int step = 0; step < 400; ++step) {
        // The whole group drifts 3 units a step along a long diagonal.
        const Vec3 centre(float(step) * 3.0f, 0, float(step) * -2.0f);
        for (uint32_t id = 0; id < kProxies; ++id) {
            at[id] = centre + Vec3(jitter(rng), 0, jitter(rng));
            grid.Place(id, boxAt(at[id]));
        }
        if (step == 20) afterFirstSweep = grid.CellCount();
        if (step % 50 == 49) {
            // Every proxy is found where it is, and the cells it left hold nothing.
            for (uint32_t id = 0; id < kProxies; ++id) ASSERT_GE(grid.CountAt(at[id].x, at[id].z), 1u) << id;
            EXPECT_EQ(grid.CountAt(centre.x - 600, centre.z + 400), 0u);
        }
    }
    EXPECT_LT(grid.CellCount(), afterFirstSweep * 2) << "the grid grew with the distance travelled";
    for (uint32_t id = 0; id < kProxies; ++id) grid.Remove(id);
    for (uint32_t id = 0; id < kProxies; ++id) EXPECT_EQ(grid.CountAt(at[id].x, at[id].z), 0u);
}
