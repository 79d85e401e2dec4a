/*
 * Builds terrain chunks with the generator and compares the nodes they hold, in order, with a plan
 * worked out by a second generator set to the same chunk coordinates. SetUp makes the session and
 * the object catalogue first, since chunks draw their nodes from the shared pools. The spread
 * build and the spread teardown take their first step inside the call and go on as the test ticks
 * the runtime, so the number of ticks is part of what is checked.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/game/world/WorldFixture.h"

using namespace tarrowin;

namespace {
struct Expected {
    BlockType type;
    eng::Vec3 position;
};

struct ChunkBuild : worldtest::WorldFixture {
    void SetUp() override {
        MakeSession();
        MakeCatalogue();
    }
    // A chunk node from the template, initialised at (cx, cy).
    ChunkGenerator* NewChunk(int cx, int cy) {
        eng::Node* n = rt.Scene().Instantiate(*chunkTemplate);
        auto* g = n->GetComponent<ChunkGenerator>();
        g->Init(cx, cy, 0, 0);
        return g;
    }
    // What the chunk must hold, in the order it takes nodes, from a twin
    // classification of the same chunk.
    std::vector<Expected> Plan(int cx, int cy, bool screenshot = false) {
        // The twin keeps the chunk under test untouched. Cells are asked for with x outside and y
        // inside, because an object claims neighbouring cells that later calls read, so another
        // order could give another plan.
        ChunkGenerator twin;
        twin.Init(cx, cy, 0, 0);
        std::vector<Expected> out;
        for (int x = 0; x < 15; ++x)
            for (int y = 0; y < 15; ++y) {
                ChunkInfo c = twin.GetChunkInfo(x, y, false);
                // Blocks, enemies and obstacles start from twice the elevation, trees, grass and
                // pickups from the elevation itself. An elevation of 0.5 would put the block at
                // 1.0, a tree at 0.97 and grass at 1.5.
                float h = c.elevation * 2, fx = float(x), fy = float(y);
                out.push_back({c.block, {fx, h, fy}});
                if (c.tree) out.push_back({BlockType::Tree, {fx, c.elevation + 0.47f, fy}});
                if (c.grass) out.push_back({BlockType::Grass, {fx, c.elevation + 1, fy}});
                if (c.pickup && !screenshot) out.push_back({BlockType::Pickup, {fx, c.elevation + 1, fy}});
                // Enemies are kept out of nine cells of chunk (0, 0), and out of columns 13 and 14
                // and rows 0 to 2 of chunk (-1, 0). Other objects may still stand there.
                bool free = (cx == 0 && cy == 0 && x <= 2 && y <= 2) || (cx == -1 && cy == 0 && (x > 12 || y <= 2));
                // A negative kind means none. Enemy kinds count up from block type 9 and obstacle
                // kinds from 12.
                if (c.enemy >= 0 && !screenshot && !free)
                    out.push_back({BlockType(9 + c.enemy), {fx, h + 0.6f, fy}});
                if (c.obstacle >= 0) out.push_back({BlockType(12 + c.obstacle), {fx, h, fy}});
            }
        return out;
    }
    static void ExpectMatches(const ChunkGenerator& g, const std::vector<Expected>& plan) {
        // A wrong count leaves this helper before the loop, which would otherwise index past the
        // shorter list.
        ASSERT_EQ(g.chunkBlocks.size(), plan.size());
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(g.chunkBlocks[i]->name, BlockTypeName(plan[i].type)) << "node " << i;
            EXPECT_NEAR(glm::length(g.chunkBlocks[i]->LocalPosition() - plan[i].position), 0, 1e-5f) << "node " << i;
        }
    }
};
}  // namespace

TEST_F(ChunkBuild, ImmediateBuildPlacesEveryCellAsClassified) {
    for (auto [cx, cy] : {std::pair{0, 0}, {-1, 0}, {3, -7}, {-12, 40}}) {
        ChunkGenerator* g = NewChunk(cx, cy);
        g->GenerateChunkImmediate();
        ExpectMatches(*g, Plan(cx, cy));
    }
}

TEST_F(ChunkBuild, SpreadBuildTakesEightCellsPerFrameTick) {
    ChunkGenerator* g = NewChunk(5, 5);
    auto plan = Plan(5, 5);
    auto cellsDone = [&] { return worldtest::BuiltCells(*g); };
    g->GenerateChunk();
    EXPECT_EQ(cellsDone(), 8) << "cells (0, 0) to (0, 7) inside the call";
    int steps = 1;
    while (cellsDone() < 225) {
        rt.Tick(1.0f / 60.0f);
        ++steps;
        ASSERT_LT(steps, 100);
    }
    // 28 steps of eight cover 224 of the 225 cells, so a 29th step is needed for the last one.
    EXPECT_EQ(steps, 29);
    ExpectMatches(*g, plan);
}

TEST_F(ChunkBuild, ScreenshotModeLeavesOutPickupsAndEnemies) {
    SessionManager::Instance->ScreenshotMode = true;
    ChunkGenerator* g = NewChunk(2, 2);
    g->GenerateChunkImmediate();
    ExpectMatches(*g, Plan(2, 2, true));
}

TEST_F(ChunkBuild, SlopesAreTurnedToTheirAngleWhateverTheTemplate) {
    // Slopes must show the angle of their cell alone; any part of this 45 degree turn left in them
    // would break the 0.01 tolerance below.
    templates[3]->SetLocalRotation(eng::math::TurnY(45));
    int checked = 0;
    for (int c = 0; c < 40 && checked < 3; ++c) {
        ChunkGenerator* g = NewChunk(c, 2 * c);
        g->GenerateChunkImmediate();
        ChunkGenerator twin;
        twin.Init(c, 2 * c, 0, 0);
        std::vector<ChunkInfo> infos;
        for (int x = 0; x < 15; ++x)
            for (int y = 0; y < 15; ++y) infos.push_back(twin.GetChunkInfo(x, y, false));
        for (eng::Node* n : g->chunkBlocks) {
            if (n->name != "Slope") continue;
            eng::Vec3 p = n->LocalPosition();
            // The infos were stored column by column and a cell's y is the node's z, so a slope at
            // (4, 9) reads entry 4 * 15 + 9 = 69.
            const ChunkInfo& info = infos[int(p.x) * 15 + int(p.z)];
            EXPECT_LT(eng::math::Angle(n->LocalRotation(), eng::math::TurnY(info.rotationAngle)), 0.01f);
            ++checked;
        }
    }
    EXPECT_GE(checked, 3);
}

TEST_F(ChunkBuild, TeardownGivesBackSixteenNodesPerFrameTick) {
    ChunkGenerator* g = NewChunk(0, 0);
    // The Ref reads false once the node is gone, so it can still be asked after the teardown, when
    // a plain pointer would dangle.
    eng::Ref<eng::Node> node = g->GetNode();
    g->chunkBlocks.clear();
    for (int i = 0; i < 300; ++i)
        g->InstantiateObject(BlockType::Ground, {float(i % 15), 0, float(i / 15 % 15)});
    auto& pool = WorldObjects::Instance->objectPools[0];
    ASSERT_EQ(pool.used.size(), 300u);
    g->DestroyChunk();
    EXPECT_EQ(pool.used.size(), 300u - 16) << "the first step runs inside the call";
    int steps = 1;
    while (!pool.used.empty()) {
        rt.Tick(1.0f / 60.0f);
        ++steps;
        if (!pool.used.empty()) {
            EXPECT_TRUE(node) << "step " << steps;
        }
    }
    // 18 steps give back 288 of the 300 nodes and the 19th takes the remaining 12.
    EXPECT_EQ(steps, 19);
    EXPECT_FALSE(node) << "the chunk node is removed at the end of the 19th step";
}

TEST_F(ChunkBuild, ATakenPickupIsNotGivenBackAgain) {
    ChunkGenerator* g = NewChunk(0, 0);
    g->chunkBlocks.clear();
    eng::Node* pickup = g->InstantiateObject(BlockType::Pickup, {3, 1, 3});
    g->InstantiateObject(BlockType::Ground, {3, 0, 3});
    auto& pool = WorldObjects::Instance->objectPools[Index(BlockType::Pickup)];
    // the snake takes it: out of the chunk's list, back to its pool
    g->chunkBlocks.erase(g->chunkBlocks.begin());
    WorldObjects::Instance->DestroyObject(pickup);
    eng::Node* reused = pool.Instantiate({0, 0, 0}, nullptr);  // handed out again elsewhere
    ASSERT_EQ(reused, pickup);
    // The teardown works from the chunk's list. Had the pickup stayed there, it would be parked
    // while its new holder still used it.
    g->DestroyChunkImmediate();
    rt.Tick(0.02f);
    EXPECT_TRUE(pool.IsUsed(pickup)) << "the teardown left the re-used pickup alone";
}
