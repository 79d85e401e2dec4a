// Roots that promise to hold their colliders in a box: what waits under them
// must never change what a ray finds.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneGraph.h"
#include "tests/engine/physics/PhysicsTestWorld.h"
#include "tests/support/AllocCounter.h"

using namespace eng;
using tw_test::BuildPlayArea;
using tw_test::PlayArea;

namespace {

const PhysicsSettings kManual{.syncMode = SyncMode::Manual};
// What BuildPlayArea puts in a chunk, with the pooled blocks that visit it.
const Aabb kChunkBox{Vec3(-1, -2, -1), Vec3(16.5f, 3, 16.5f)};

void Bound(PhysicsWorld& world, const PlayArea& area) {
    for (Node* c : area.chunks) world.BoundSubtree(*c, kChunkBox);
}

// The same rays into both worlds: the same answers, to the bit.
struct Compare {
    PhysicsWorld& bounded;
    PhysicsWorld& plain;
    int hits = 0;
    size_t refreshedBounded = 0, refreshedPlain = 0;
    void Ray(const Vec3& o, const Vec3& d, float length, LayerMask mask, const char* what) {
        RaycastHit ha, hb;
        const bool a = bounded.Raycast(o, d, length, mask, &ha);
        refreshedBounded += bounded.LastSync().refreshed;
        const bool b = plain.Raycast(o, d, length, mask, &hb);
        refreshedPlain += plain.LastSync().refreshed;
        ASSERT_EQ(a, b) << what << " from " << o.x << "," << o.y << "," << o.z;
        if (!a) return;
        ++hits;
        EXPECT_EQ(ha.distance, hb.distance) << what;
        EXPECT_EQ(ha.normal, hb.normal) << what;
        EXPECT_EQ(ha.node->name, hb.node->name) << what;
        EXPECT_EQ(ha.node->Parent() ? ha.node->Parent()->name : "", hb.node->Parent() ? hb.node->Parent()->name : "")
            << what;
    }
};

// Two copies of a play area, one world told of its chunks' boxes and one
// not, put through what the streamer and the pools do: origin shifts,
// blocks handed between chunks and the parked pool, a chunk moved outright,
// one re-parented under another and back, one retired, moved away and torn
// down, switches, deactivation and layer changes. Rays near a head that
// wanders over the area (and a few long ones) must find the same in both.
TEST(BoundedRoots, WaitingCollidersNeverChangeWhatARayFinds) {
    SceneGraph sceneA;
    PhysicsWorld bounded(kManual);
    PlayArea a = BuildPlayArea(sceneA, 21, 40, 60, 30);
    SceneGraph sceneB;
    PhysicsWorld plain(kManual);
    PlayArea b = BuildPlayArea(sceneB, 21, 40, 60, 30);
    for (PlayArea* area : {&a, &b}) {
        area->poolRoot->SetParked(true);
        // Names tell the chunks apart in the answers.
        for (size_t c = 0; c < area->chunks.size(); ++c) area->chunks[c]->name = "chunk " + std::to_string(c);
    }
    Bound(bounded, a);
    Compare compare{bounded, plain};
    bool sawWaiting = false;

    std::mt19937 rng(77);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    Vec3 head(7, 0.45f, 7);
    for (int step = 0; step < 120; ++step) {
        const Vec3 spot(u(0, 14), 0.5f, u(0, 14));
        const size_t chunk = size_t(u(0, 7.99f));  // chunk 8 is torn down on the way
        const bool toChunk = step % 3 != 2;
        const Vec3 offset = step % 20 < 10 ? Vec3(-15, 0, 0) : Vec3(0, 0, 15);
        for (PlayArea* area : {&a, &b}) {
            PhysicsWorld& world = area == &a ? bounded : plain;
            for (Node* piece : area->snake) piece->Translate({0.05f, 0, 0.03f});
            Node* pooled = area->parked[size_t(step) % area->parked.size()];
            if (toChunk) {
                pooled->SetParent(area->chunks[chunk], false);
                pooled->SetLocalPosition(spot);
            } else {
                pooled->SetParent(area->poolRoot, true);
                pooled->SetPosition({-1000, 0, -1000});
            }
            if (step % 10 == 9) {  // the world walks back by a chunk
                world.ShiftOrigin(offset);
                for (Node* c : area->chunks) c->ShiftWithOrigin(offset);
                for (Node* piece : area->snake) piece->Translate(offset);
            }
            if (step % 7 == 3) area->chunks[3]->Translate({step % 14 == 3 ? 0.5f : -0.5f, 0, 0});
            if (step == 40) area->chunks[5]->SetParent(area->chunks[4], true);
            if (step == 55) area->chunks[5]->SetParent(nullptr, true);
            if (step == 60) {
                world.Retire(*area->chunks[8]);
                area->chunks[8]->ShiftWithOrigin({100, 0, 100});
            }
            if (step == 64) area->chunks[8]->Graph()->Remove(area->chunks[8]);
            Node* thing = area->chunks[1]->Child(225 + size_t(step) % 40);
            if (step % 11 == 0) thing->SetActive(!thing->ActiveSelf());
            if (step % 13 == 0)
                if (auto* box = thing->GetComponent<BoxCollider>()) box->enabled = !box->enabled;
            if (step % 17 == 0) {
                thing->layer = thing->layer == tw_test::kObstacleLayer ? tw_test::kGroundLayer : tw_test::kObstacleLayer;
                thing->Translate({0, 0.01f, 0});
            }
        }
        if (step == 64) {
            for (SceneGraph* s : {&sceneA, &sceneB}) s->EndOfFrame();
            for (PlayArea* area : {&a, &b}) area->chunks.pop_back();
        }
        if (step % 10 == 9) head += offset;
        head += Vec3(u(-2.5f, 3), 0, u(-2.5f, 3));
        head = glm::clamp(head, Vec3(-14, 0.45f, -14), Vec3(28, 0.45f, 28));
        sawWaiting = sawWaiting || bounded.DeferredCount() > 0;
        for (int r = 0; r < 12; ++r)
            compare.Ray(head + Vec3(u(-1, 1), u(-0.3f, 1), u(-1, 1)), {u(-1, 1), u(-1, 0.2f), u(-1, 1)}, u(0.2f, 4),
                        LayerMask::Everything(), "short");
        compare.Ray(head + Vec3(0, 5, 0), {0, -1, 0}, 10, LayerMask::Of(tw_test::kGroundLayer), "ground");
        if (step % 10 == 0)
            compare.Ray({u(-20, 20), 6, u(-20, 20)}, {u(-1, 1), -0.4f, u(-1, 1)}, kInfiniteDistance,
                        LayerMask::Everything(), "long");
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(compare.hits, 300);
    EXPECT_TRUE(sawWaiting);
    EXPECT_EQ(bounded.BrokenBounds(), 0u);
    EXPECT_LT(compare.refreshedBounded * 4, compare.refreshedPlain * 3) << "the far chunks waited";
}

// A root's box moving away while its colliders wait: rays where they were
// filed find nothing (their old place is passed by), rays where they stand
// now find them.
TEST(BoundedRoots, ARootMovedAwayLeavesNothingBehind) {
    SceneGraph scene;
    PhysicsWorld world(kManual);
    Node* chunk = scene.CreateNode("chunk");
    Node* block = scene.CreateNode("block", chunk);
    block->SetLocalPosition({3, 0, 3});
    block->AddComponent<BoxCollider>();
    world.BoundSubtree(*chunk, {Vec3(-1), Vec3(16)});
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({3, 5, 3}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, block);

    chunk->SetPosition({60, 0, 0});
    world.Raycast({200, 5, 3}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    EXPECT_EQ(world.DeferredCount(), 1u) << "nothing near it asked";
    EXPECT_FALSE(world.Raycast({3, 5, 3}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr)) << "not where it was";
    ASSERT_TRUE(world.Raycast({63, 5, 3}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, block);
    EXPECT_EQ(world.DeferredCount(), 0u);
    // Its root moves on while it already waits: only the root can tell.
    block->Translate({0.5f, 0, 0});
    world.Raycast({200, 5, 3}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    chunk->SetPosition({120, 0, 0});
    ASSERT_TRUE(world.Raycast({123.5f, 5, 3}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, block);

    // The same after an origin shift the chunk did not follow, and after one
    // it did.
    chunk->SetPosition({0, 0, 0});
    world.ShiftOrigin({-15, 0, 0});
    ASSERT_TRUE(world.Raycast({3, 5, 3}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, block);
    block->Translate({1, 0, 0});
    world.ShiftOrigin({-15, 0, 0});
    chunk->ShiftWithOrigin({-15, 0, 0});
    EXPECT_FALSE(world.Raycast({-12.2f, 5, 3}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr)) << "not where it was";
    ASSERT_TRUE(world.Raycast({-14, 0, 3}, {1, 0, 0}, 10, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, block);
    EXPECT_FLOAT_EQ(hit.point.x, -11.0f);
    EXPECT_EQ(world.BrokenBounds(), 0u);
}

// A collider outside its root's box is a broken promise: said once, with the
// root's name, and the root's colliders are refreshed at once from then on,
// so a ray that comes nowhere near the box still finds them.
TEST(BoundedRoots, AColliderOutsideItsRootsBoxIsReportedAndNoLongerWaits) {
    SceneGraph scene;
    PhysicsWorld world(kManual);
    Node* chunk = scene.CreateNode("chunk 7+2");
    Node* enemy = scene.CreateNode("enemy", chunk);
    enemy->SetLocalPosition({5, 0, 5});
    enemy->AddComponent<BoxCollider>();
    world.BoundSubtree(*chunk, {Vec3(0), Vec3(15)});
    LogCapture log;
    world.Raycast({5, 5, 5}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    EXPECT_TRUE(log.Lines().empty());

    enemy->SetLocalPosition({14.8f, 0, 5});  // pokes 0.3 out of the box
    world.Raycast({5, 5, 5}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find("'chunk 7+2'"), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(world.BrokenBounds(), 1u);

    enemy->SetLocalPosition({40, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({40, 5, 5}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, enemy);
    EXPECT_EQ(log.Lines().size(), 1u) << "said once";
    EXPECT_EQ(world.DeferredCount(), 0u);
}

// What a pool does with a block no ray came near: it goes back to the parked
// shelf at no cost, and comes out again into another chunk where rays find it.
TEST(BoundedRoots, AWaitingColliderParkedAndBroughtBack) {
    SceneGraph scene;
    PhysicsWorld world(kManual);
    Node* shelf = scene.CreateNode("shelf");
    shelf->SetParked(true);
    Node* near = scene.CreateNode("near");
    Node* far = scene.CreateNode("far");
    far->SetPosition({45, 0, 0});
    for (Node* c : {near, far}) world.BoundSubtree(*c, {Vec3(-1), Vec3(16)});
    Node* block = scene.CreateNode("block", shelf);
    block->AddComponent<BoxCollider>();
    Node* floor = scene.CreateNode("floor", near);
    floor->SetLocalPosition({7, -0.5f, 7});
    floor->AddComponent<BoxCollider>(Vec3(15, 1, 15));
    world.Sync();

    block->SetParent(far, false);
    block->SetLocalPosition({4, 0, 4});
    world.Raycast({7, 5, 7}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    EXPECT_EQ(world.DeferredCount(), 1u);
    block->SetParent(shelf, false);
    EXPECT_EQ(world.DeferredCount(), 0u) << "back on the shelf, it waits for nothing";
    world.Raycast({7, 5, 7}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    EXPECT_EQ(world.LastSync().refreshed, 0u);
    block->SetPosition({-1000, 0, -1000});
    world.Raycast({7, 5, 7}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    EXPECT_EQ(world.LastSync().refreshed, 0u) << "moving a parked, unfiled block costs nothing";

    block->SetParent(near, false);
    block->SetLocalPosition({2, 0.5f, 2});
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({2, 5, 2}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
    EXPECT_EQ(hit.node, block);
    EXPECT_EQ(world.BrokenBounds(), 0u);
}

// A root torn down while colliders wait under it, and new roots bounded
// after it (a recycled chunk may take its very address): nothing is left
// waiting for a root that is gone.
TEST(BoundedRoots, ARootTornDownWithWaitingColliders) {
    SceneGraph scene;
    PhysicsWorld world(kManual);
    Node* floor = scene.CreateNode("floor");
    floor->AddComponent<BoxCollider>(Vec3(100, 1, 100), Vec3(0, -0.5f, 0));
    for (int round = 0; round < 4; ++round) {
        Node* chunk = scene.CreateNode("chunk");
        chunk->SetPosition({30, 0, 0});
        world.BoundSubtree(*chunk, {Vec3(-1), Vec3(16)});
        for (int k = 0; k < 5; ++k) {
            Node* b = scene.CreateNode("block", chunk);
            b->SetLocalPosition({float(k), 1, 2});
            b->AddComponent<SphereCollider>(0.4f);
        }
        world.Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
        EXPECT_EQ(world.DeferredCount(), 5u);
        if (round % 2 == 1) chunk->SetPosition({32, 0, 0});  // and it moved before it went
        scene.Remove(chunk);
        scene.EndOfFrame();
        EXPECT_EQ(world.DeferredCount(), 0u);
        RaycastHit hit;
        ASSERT_TRUE(world.Raycast({31, 5, 2}, {0, -1, 0}, 10, LayerMask::Everything(), &hit));
        EXPECT_EQ(hit.node, floor);
    }
    EXPECT_EQ(world.BrokenBounds(), 0u);
}

// The streamer's steady state with bounded chunks: nothing allocates.
TEST(BoundedRoots, StreamingAllocatesNothingAfterWarmUp) {
    SceneGraph scene;
    PhysicsWorld world(kManual);
    PlayArea area = BuildPlayArea(scene, 4, 40, 100, 30);
    area.poolRoot->SetParked(true);
    Bound(world, area);
    std::mt19937 rng(9);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto step = [&](int i) {
        for (Node* piece : area.snake) piece->Translate({i % 40 < 20 ? 0.02f : -0.02f, 0, 0});
        for (Node* c : area.chunks) c->Child(225 + size_t(i) % 40)->Translate({i % 80 < 40 ? 0.01f : -0.01f, 0, 0});
        for (int k = 0; k < 5; ++k) {
            area.parked[size_t((i + 9) * 5 + k) % 50]->SetParent(area.poolRoot, false);
            Node* pooled = area.parked[size_t(i * 5 + k) % 50];
            pooled->SetParent(area.chunks[size_t(i + k) % 9], false);
            pooled->SetLocalPosition({float(k) * 3, 1, 7});
        }
        if (i % 10 == 0) {
            const Vec3 offset(i % 20 == 0 ? -15.0f : 15.0f, 0, 0);
            world.ShiftOrigin(offset);
            for (Node* c : area.chunks) c->ShiftWithOrigin(offset);
        }
        // Near the middle only: the other chunks' lists are never settled,
        // and what left them must not pile up.
        for (int p = 0; p < 6; ++p)
            world.Raycast({u(5, 9), 0.45f, u(5, 9)}, {u(-1, 1), 0, u(-1, 1)}, 2, LayerMask::Everything(), nullptr);
    };
    for (int i = 0; i < 200; ++i) step(i);
    tw_test::AllocationScope scope;
    for (int i = 200; i < 3000; ++i) step(i);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(world.BrokenBounds(), 0u);
}

}  // namespace
