/*
 * Walks a head node across chunk borders and checks the 3 x 3 square of chunks the MapGenerator
 * keeps around it. The head's local x and z stay between 0 and 15; once it is past either end, a
 * shift moves it and the standing chunks back by whole chunks and counts them in currentLocation.
 * Some tests put the head over the border and call CheckOriginShift() themselves, others let
 * rt.Tick() bring the shift about. A shift must leave Global() unchanged and nine chunks in
 * memory.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/support/AllocCounter.h"

using namespace tarrowin;

namespace {
struct Streaming : worldtest::WorldFixture {
    eng::Node* head = nullptr;
    MapGenerator* map = nullptr;
    void SetUp() override {
        // The head must exist before MakeWorld() takes it as the node to follow. 7.5 is the middle
        // of chunk 0+0, so no shift is due at the start.
        head = rt.Scene().CreateNode("head");
        head->SetPosition({7.5f, 1, 7.5f});
        map = MakeWorld(head);
    }
    size_t TotalPooled() const {
        size_t n = 0;
        for (const ObjectPool& p : WorldObjects::Instance->objectPools) n += p.TotalCount();
        return n;
    }
    // A shift changes the two terms by opposite amounts: the head goes from 15.5 to 0.5 while the
    // offset grows by 15.
    eng::Vec3 Global() const { return head->Position() + map->GetRealOffset(); }
    // Moves the head by `step` per frame tick for `frames` ticks.
    void Drive(eng::Vec3 step, int frames) {
        for (int i = 0; i < frames; ++i) {
            head->SetPosition(head->Position() + step);
            rt.Tick(1.0f / 60.0f);
        }
    }
};
}  // namespace

TEST_F(Streaming, NineChunksStandAsSoonAsTheStreamerIsCreated) {
    EXPECT_EQ(map->chunksInMemory.size(), 9u);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            ASSERT_TRUE(map->ChunkIsInMemory(i, j));
            eng::Node* c = map->chunksInMemory[MapGenerator::ChunkKey(i, j)].Get();
            EXPECT_EQ(c->Position(), eng::Vec3(15 * i, 0, 15 * j));
            // 15 x 15 cells with a floor node each make 225; props on top can only add to that.
            EXPECT_EQ(c->GetComponent<ChunkGenerator>()->chunkBlocks.size() >= 225, true) << "built at once";
        }
}

TEST_F(Streaming, ShiftArithmeticAtTheBorder) {
    struct Case { float x; bool shifts; float newX; int dx; };
    // Exactly 15.0 is still inside, so the shift starts only beyond it: 15.01 - 15 = 0.01, and on
    // the low side -0.01 + 15 = 14.99.
    const Case cases[] = {{15.0f, false, 15.0f, 0}, {15.01f, true, 0.01f, 1}, {-0.01f, true, 14.99f, -1}};
    for (const Case& c : cases) {
        // The location carries over from case to case, so only the difference is compared: the
        // second case takes x to 1, the third back to 0.
        eng::Vec2i before = map->currentLocation;
        head->SetPosition({c.x, 1, 7});
        EXPECT_EQ(map->CheckOriginShift(), c.shifts) << c.x;
        EXPECT_NEAR(head->Position().x, c.newX, 1e-3f) << c.x;
        EXPECT_EQ(head->Position().y, 1.0f) << "height kept";
        EXPECT_EQ(map->currentLocation.x - before.x, c.dx) << c.x;
        head->SetPosition({7.5f, 1, 7.5f});
    }
}

TEST_F(Streaming, AStepAlongXRepositionsBuildsAndTearsDown) {
    // The nodes are held by reference from before the shift, because the west chunk loses its
    // place in the map and is later seen to be gone through its empty Ref.
    eng::Ref<eng::Node> middle = map->chunksInMemory["0+0"].Get();
    eng::Ref<eng::Node> east = map->chunksInMemory["1+0"].Get();
    eng::Ref<eng::Node> west = map->chunksInMemory["-1+0"].Get();
    head->SetPosition({15.2f, 1, 7});
    ASSERT_TRUE(map->CheckOriginShift());
    EXPECT_EQ(middle->Position(), eng::Vec3(-15, 0, 0));
    EXPECT_EQ(east->Position(), eng::Vec3(0, 0, 0));
    // 85 is the old x of -15 plus 100: a chunk that leaves does not also get the shift's own -15.
    EXPECT_EQ(west->Position(), eng::Vec3(85, 0, 100)) << "moved out of the way by +100";
    EXPECT_EQ(map->chunksInMemory.size(), 9u);
    auto* fresh = map->chunksInMemory["2+0"]->GetComponent<ChunkGenerator>();
    auto cells = [&] { return worldtest::BuiltCells(*fresh); };
    EXPECT_EQ(cells(), 8) << "the first step runs inside the shift";
    // Starts at 1 to count the step that already ran inside the shift.
    int steps = 1;
    while (cells() < 225) {
        rt.Tick(1.0f / 60.0f);
        ++steps;
        // Ends the test if a build stalls, where the loop would otherwise spin forever.
        ASSERT_LT(steps, 40);
    }
    // At 8 cells a step, 28 steps build 224 of the 225 cells and the 29th builds the last.
    EXPECT_EQ(steps, 29);
    rt.Run(40, 1.0f / 60.0f);
    EXPECT_FALSE(west) << "torn down and removed";
}

// Seen from the snake, the world does not move at a shift: every node of
// the chunks that stay stands where it stood relative to the head. Blocks
// on whole cells keep it exactly (differences taken in double, where
// subtracting two floats rounds nothing); parts turned or scaled under
// them within a rounding of their own.
TEST_F(Streaming, AShiftKeepsEveryStandingNodeWhereItWasRelativeToTheSnake) {
    head->SetPosition({15.2f, 1, 7.3f});  // over the border: the next check shifts
    struct Seen {
        eng::Ref<eng::Node> node;
        // True for a direct child of a chunk: its parent is a root node. The chunk itself and
        // deeper parts get the looser comparison.
        bool onCell;
        glm::dvec3 fromHead;
    };
    std::vector<Seen> seen;
    auto fromHead = [&](eng::Node* n) { return glm::dvec3(n->Position()) - glm::dvec3(head->Position()); };
    // With x going up by one the square covers columns 0 to 2, so columns 0 and 1 stay and column
    // -1 leaves.
    for (const char* key : {"0+-1", "0+0", "0+1", "1+-1", "1+0", "1+1"}) {
        std::vector<eng::Node*> stack{map->chunksInMemory[key].Get()};
        while (!stack.empty()) {
            eng::Node* n = stack.back();
            stack.pop_back();
            seen.push_back({n, n->Parent() && !n->Parent()->Parent(), fromHead(n)});
            for (eng::Node* c : n->Children()) stack.push_back(c);
        }
    }
    ASSERT_GT(seen.size(), 6u * 225u);
    ASSERT_TRUE(map->CheckOriginShift());
    size_t exact = 0;
    for (const Seen& s : seen) {
        ASSERT_TRUE(s.node) << "a standing chunk lost a node";
        const glm::dvec3 now = fromHead(s.node.Get());
        if (s.onCell) {
            EXPECT_EQ(now, s.fromHead) << s.node->name;
            ++exact;
        } else {
            EXPECT_NEAR(glm::length(now - s.fromHead), 0.0, 1e-5) << s.node->name;
        }
    }
    // Shows that the exact comparison really ran on the floor nodes and did not pass for want of
    // any.
    EXPECT_GT(exact, 6u * 225u);
}

TEST_F(Streaming, ADiagonalExitShiftsBothAxesAndBuildsFive) {
    // Squares one chunk apart on both axes share 2 x 2 chunks, so 9 - 4 = 5 leave and 5 arrive.
    // Those leaving remain roots until torn down, which is why the count grows by five.
    size_t chunksBefore = rt.Scene().Roots().size();
    head->SetPosition({15.5f, 1, -0.5f});
    ASSERT_TRUE(map->CheckOriginShift());
    EXPECT_EQ(map->currentLocation, eng::Vec2i(1, -1));
    EXPECT_NEAR(head->Position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(head->Position().z, 14.5f, 1e-4f);
    EXPECT_EQ(map->chunksInMemory.size(), 9u);
    EXPECT_EQ(rt.Scene().Roots().size(), chunksBefore + 5) << "five new chunk nodes; the five old ones still tear down";
}

// A long frame can carry the head over several chunks in one tick: every
// chunk outside the new 3 x 3 square goes, and the head lands where the
// chunk coordinate says, on the negative side too.
TEST_F(Streaming, AJumpOfSeveralChunksLeavesNineStanding) {
    struct Case { eng::Vec2i chunks; };
    // The cases run on in one world, each from where the last one landed. {1, 0} keeps six chunks
    // standing, while {0, 5} shares none with the old square.
    const Case cases[] = {{{1, 0}}, {{-2, 0}}, {{0, 5}}, {{-50, 50}}, {{3, -4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chunks.x << "," << c.chunks.y);
        const eng::Vec3 before = Global();
        const eng::Vec3 jump(15.0f * c.chunks.x, 0, 15.0f * c.chunks.y);
        head->SetPosition(head->Position() + jump);
        ASSERT_TRUE(map->CheckOriginShift());
        EXPECT_NEAR(glm::length(Global() - (before + jump)), 0, 1e-3f) << "global position kept";
        EXPECT_GE(head->Position().x, 0.0f);
        EXPECT_LE(head->Position().x, 15.0f);
        EXPECT_GE(head->Position().z, 0.0f);
        EXPECT_LE(head->Position().z, 15.0f);
        EXPECT_EQ(map->chunksInMemory.size(), 9u);
        rt.Run(60, 1.0f / 60.0f);  // teardowns finish
        std::vector<ChunkGenerator*> standing;
        // Searches the scene and not chunksInMemory, so a chunk dropped from the map but never
        // destroyed is counted too.
        rt.Scene().FindObjectsOfType(standing);
        EXPECT_EQ(standing.size(), 9u) << "no chunk left behind";
    }
}

TEST_F(Streaming, GetChunkAtRoundsDown) {
    // Walk to currentLocation (4, 7) one chunk at a time.
    for (int i = 0; i < 4; ++i) Drive({15.0f / 20, 0, 0}, 20);
    for (int i = 0; i < 7; ++i) Drive({0, 0, 15.0f / 20}, 20);
    ASSERT_EQ(map->currentLocation, eng::Vec2i(4, 7));
    auto key = [&](eng::Vec3 p) {
        eng::Node* c = map->GetChunkAt(p);
        return c ? MapGenerator::ChunkKey(c->GetComponent<ChunkGenerator>()->_chunkX,
                                          c->GetComponent<ChunkGenerator>()->_chunkY)
                 : std::string("none");
    };
    // -0.5 / 15 must round down to -1, giving 4 - 1 = 3; rounding toward zero would give chunk 4.
    EXPECT_EQ(key({-0.5f, 0, 3}), "3+7");
    // A point at 15 belongs to the next chunk, although a head standing there does not shift yet.
    EXPECT_EQ(key({15, 0, 0}), "5+7");
    EXPECT_EQ(key({0, 0, 0}), "4+7");
    // 40 / 15 rounds down to 2, and column 4 + 2 = 6 lies outside the standing columns 3 to 5.
    EXPECT_EQ(key({40, 0, 0}), "none");
}

TEST_F(Streaming, WalkedFarTheWorldStaysNineChunksAndGlobalPositionsHold) {
    const eng::Vec3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0.7f, 0, 0.7f}, {-0.7f, 0, 0.7f}};
    const float speed = 3.0f;  // units per frame tick: a chunk in 5 ticks, faster than chunks finish building
    size_t plateau = 0;
    for (const eng::Vec3& d : dirs) {
        for (int leg = 0; leg < 2; ++leg) {  // out, then back
            eng::Vec3 step = d * (leg == 0 ? speed : -speed);
            for (int i = 0; i < 5 * 200; ++i) {  // 200 chunks each leg
                // Read anew each tick, so the tolerance covers one step and rounding does not add
                // up over the walk.
                eng::Vec3 before = Global();
                head->SetPosition(head->Position() + step);
                eng::Vec3 expected = before + step;
                rt.Tick(1.0f / 60.0f);
                ASSERT_NEAR(glm::length(Global() - expected), 0, 1e-3f) << "global positions survive shifts";
                ASSERT_EQ(map->chunksInMemory.size(), 9u);
            }
        }
        // Taken once, after the first direction out and back; the later directions may add at most
        // three tenths to it.
        if (plateau == 0) plateau = TotalPooled();
    }
    EXPECT_LE(TotalPooled(), plateau * 13 / 10) << "pools settle at the most ever out at once";
    EXPECT_GT(map->originShifts, 200);
}

TEST_F(Streaming, OnceWarmTheFramesOfAShiftTakeNothingFromTheHeap) {
    // Along x and back, then diagonally: every shift makes chunks (a node and
    // its components from recycled storage) and starts teardowns.
    const eng::Vec3 steps[] = {{0.75f, 0, 0}, {-0.75f, 0, 0}, {0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}};
    auto lap = [&](uint64_t* shiftAllocations, int* shifts) {
        for (const eng::Vec3& step : steps)
            for (int i = 0; i < 20 * 6; ++i) {  // six chunks each way
                head->SetPosition(head->Position() + step);
                const int before = map->originShifts;
                // Opened after the head is moved, so only the tick is measured.
                tw_test::AllocationScope allocs;
                rt.Tick(1.0f / 60.0f);
                if (map->originShifts != before) *shiftAllocations += allocs.Count(), ++*shifts;
            }
    };
    uint64_t warmUp = 0, warm = 0;
    int shifts = 0;
    lap(&warmUp, &shifts);
    lap(&warmUp, &shifts);
    // The first two laps fill the pools and their count is not checked; the shifts start over so
    // that the 20 expected come from the measured lap alone.
    shifts = 0;
    lap(&warm, &shifts);
    EXPECT_GE(shifts, 20);
    EXPECT_EQ(warm, 0u) << "over " << shifts << " shifts";
}
