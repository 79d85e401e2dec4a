/*
 * Checks how a chunk decides what each of its 15 by 15 cells holds, from the noise sample through
 * slope angles and footprints to whole classifications. Classify starts a generator on a chunk and
 * asks for the cells column by column; the order matters because an object claims cells in the map
 * that later calls read. Some tests run two generators over the same chunk and compare them cell
 * by cell with SameInfo. Where mountains may be drawn at random, the shared random source is
 * seeded before each run so that both make the same draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Noise.h"
#include "engine/core/Random.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/WorldObjects.h"

using namespace tarrowin;

namespace {
// Cells covered by the object the classifier put on (x, y).
std::vector<std::pair<int, int>> Footprint(const ChunkInfo& c, int x, int y) {
    // The anchor is not the same corner for every object. Obstacle 0 on (6, 6) reaches back to (0,
    // 0), while obstacle 3 on (6, 6) reaches forward to (13, 13).
    std::vector<std::pair<int, int>> cells;
    auto rect = [&](int x0, int y0, int w, int h) {
        for (int i = x0; i < x0 + w; ++i)
            for (int j = y0; j < y0 + h; ++j) cells.push_back({i, j});
    };
    if (c.tree || c.pickup) rect(x, y, 1, 1);
    // Enemy 1 covers its own cell and the two before it along x, enemy 2 the same along y. Enemy 0
    // adds no cells, so the overlap test does not constrain it.
    if (c.enemy == 1) rect(x - 2, y, 3, 1);
    if (c.enemy == 2) rect(x, y - 2, 1, 3);
    switch (c.obstacle) {
        case 0: rect(x - 6, y - 6, 7, 7); break;
        case 1: rect(x - 5, y - 5, 6, 6); break;
        case 2: rect(x - 4, y - 4, 5, 5); break;
        case 3: rect(x, y, 8, 8); break;
        case 4: rect(x - 1, y - 1, 2, 2); break;
        case 5: rect(x - 1, y - 2, 2, 3); break;
        case 6: rect(x, y, 1, 1); break;
        default: break;
    }
    return cells;
}

std::vector<ChunkInfo> Classify(ChunkGenerator& g, int cx, int cy) {
    // Init comes before any cell is read, so one generator can be moved from chunk to chunk. Cell
    // (x, y) ends up at index x * 15 + y, which callers rely on.
    g.Init(cx, cy, 0, 0);
    std::vector<ChunkInfo> out;
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) out.push_back(g.GetChunkInfo(x, y, false));
    return out;
}

bool SameInfo(const ChunkInfo& a, const ChunkInfo& b) {
    // Elevations and angles are compared exactly: equal inputs must give equal floats, so a
    // tolerance would hide a difference.
    return a.block == b.block && a.elevation == b.elevation && a.rotationAngle == b.rotationAngle &&
           a.tree == b.tree && a.grass == b.grass && a.pickup == b.pickup && a.enemy == b.enemy &&
           a.obstacle == b.obstacle;
}
}  // namespace

TEST(Classifier, NoiseSampleWorkedExample) {
    ChunkGenerator g;  // no catalogue: the default noise offset 10000
    g._chunkX = 2;
    g._chunkY = -1;
    // X is (10000 + 2) * 15 + 3 = 150033 and Y is (10000 - 1) * 15 + 4 = 149989. Adding 0.1 in
    // float gives 150033.09375, since floats of this size are 1/64 apart, and a quarter of that is
    // 37508.2734375.
    EXPECT_EQ(g.GetNoiseAtCoordinates(3, 4), eng::TerrainNoise(37508.2734375f, 37497.2734375f));
    // the tree sample of the same cell reads X = 149060, Y = 149025
    EXPECT_EQ(g.GetNoiseAtCoordinates(10 * 3 - 1000, 10 * 4 - 1000),
              eng::TerrainNoise(0.25f * (149060.0f + 0.1f), 0.25f * (149025.0f + 0.1f)));
    // chunk -1's cell 14 and chunk 0's cell -1 are the same sample
    ChunkGenerator a, b;
    a._chunkX = -1;
    b._chunkX = 0;
    // Both sides read X = 149999: 9999 * 15 + 14 for chunk -1 and 10000 * 15 - 1 for chunk 0. A
    // chunk can thus look past its edge without asking its neighbour.
    for (int y = 0; y < 15; ++y) EXPECT_EQ(a.GetNoiseAtCoordinates(14, y), b.GetNoiseAtCoordinates(-1, y));
}

TEST(Classifier, FootprintTestAndClaim) {
    ChunkGenerator g;
    // In this test 1 marks raised ground, 0 plain ground, -1 a cell claimed by an object and -2 a
    // reserved one.
    auto reset = [&](int kind) {
        for (auto& col : g._map)
            for (int& v : col) v = kind;
    };
    // Here x and y are the lowest corner of the footprint, not the anchor. The last cell must be
    // at most 13: a width of 8 from 6 ends at 13 and fits, from 7 it ends at 14 and is refused.
    struct Case { int x, y, w, h; bool ok; const char* why; };
    const Case cases[] = {
        {14, 3, 1, 1, false, "1x1 at x = 14"},
        {3, 14, 1, 1, false, "1x1 at y = 14"},
        {13, 13, 1, 1, true, "1x1 at 13, 13"},
        {-1, 0, 7, 7, false, "a 7x7 anchored at x < 6 starts off the map"},
        {0, 0, 7, 7, true, "7x7 anchored at 6, 6"},
        {6, 6, 8, 8, true, "mountain anchored at 6, 6"},
        {7, 0, 8, 8, false, "mountain anchored at 7 reaches column 14"},
    };
    for (const Case& c : cases) {
        // A footprint that fits claims its cells, so each case needs a new map.
        reset(1);
        EXPECT_EQ(g.GetBigObjectPlacement(c.x, c.y, c.w, c.h), c.ok) << c.why;
    }
    reset(1);
    g._map[5][5] = 0;  // one ground cell among raised ones
    // The cells 3 to 7 on both axes take in (5, 5), and a footprint must lie on one kind of
    // ground. The check has to finish before anything is claimed, or a refusal would leave part of
    // the map blocked.
    EXPECT_FALSE(g.GetBigObjectPlacement(3, 3, 5, 5));
    EXPECT_EQ(g._map[3][3], 1) << "a refused footprint claims nothing";
    EXPECT_TRUE(g.GetBigObjectPlacement(0, 0, 2, 2));
    EXPECT_EQ(g._map[1][1], -1);
    EXPECT_FALSE(g.GetBigObjectPlacement(1, 1, 1, 1)) << "claimed";
    g._map[9][9] = -2;
    EXPECT_FALSE(g.GetBigObjectPlacement(8, 8, 2, 2)) << "reserved";
}

TEST(Classifier, SlopeRulesInOrder) {
    // Neighbourhood in [dx + 1][dy + 1]; H high, W low (water side), _ level.
    const int H = 1, W = -1, _ = 0;
    // The mode is 2 for an inner corner, 1 for an outer corner and 0 for a straight slope or for
    // none, which has the angle -1. D and R high with L and U level make an inner corner at 270;
    // in the "rule order" case U is low, and the same pair gives a straight slope at 0.
    struct Case { const char* name; int cls[3][3]; float angle; int mode; };
    // cls[0] is the column dx = -1 (L side): {LD, L, LU}; cls[2] = {RD, R, RU}; cls[1] = {D, centre, U}.
    const Case cases[] = {
        {"inner corner D+R", {{_, _, _}, {H, _, _}, {_, H, _}}, 270, 2},
        {"inner corner U+R", {{_, _, _}, {_, _, H}, {_, H, _}}, 180, 2},
        {"inner corner U+L", {{_, H, _}, {_, _, H}, {_, _, _}}, 90, 2},
        {"inner corner D+L", {{_, H, _}, {H, _, _}, {_, _, _}}, 0, 2},
        {"outer corner RD", {{_, _, _}, {_, _, _}, {H, _, _}}, 270, 1},
        {"outer corner RU", {{_, _, _}, {_, _, _}, {_, _, H}}, 180, 1},
        {"outer corner LU", {{_, _, H}, {_, _, _}, {_, _, _}}, 90, 1},
        {"outer corner LD", {{H, _, _}, {_, _, _}, {_, _, _}}, 0, 1},
        {"straight R", {{_, _, _}, {_, _, _}, {_, H, _}}, 270, 0},
        {"straight R with L low", {{_, W, _}, {H, _, H}, {_, H, _}}, 270, 0},
        {"straight L", {{_, H, _}, {_, _, _}, {_, _, _}}, 90, 0},
        {"straight U", {{_, _, _}, {_, _, H}, {_, _, _}}, 180, 0},
        {"straight D", {{_, _, _}, {H, _, _}, {_, _, _}}, 0, 0},
        // D high, R high, L level, U low: no corner rule, rule 9 fails, rule 12 holds
        {"rule order", {{_, _, _}, {H, _, W}, {_, H, _}}, 0, 0},
        {"nothing", {{W, W, W}, {W, H, W}, {W, W, W}}, -1, 0},
    };
    for (const Case& c : cases) {
        // No case expects -5, so a call that left the mode unset would fail.
        int mode = -5;
        EXPECT_EQ(ChunkGenerator::SlopeAngleFromClasses(c.cls, mode), c.angle) << c.name;
        EXPECT_EQ(mode, c.mode) << c.name;
    }
}

TEST(Classifier, FootprintsNeverOverlapOrTouchTheLastRowAndColumn) {
    ChunkGenerator g;
    int objects = 0;
    for (int cx = -6; cx <= 6; ++cx) {
        for (int cy = -6; cy <= 6; ++cy) {
            std::set<std::pair<int, int>> taken;
            // The factors spread the 169 chunks from (-39, -32) to (45, 28), on both sides of the
            // origin.
            auto infos = Classify(g, cx * 7 + 3, cy * 5 - 2);
            for (int x = 0; x < 15; ++x) {
                for (int y = 0; y < 15; ++y) {
                    const ChunkInfo& c = infos[x * 15 + y];
                    for (auto cell : Footprint(c, x, y)) {
                        // This counts covered cells rather than objects: a 7 by 7 footprint adds
                        // 49.
                        ++objects;
                        ASSERT_GE(cell.first, 0);
                        ASSERT_GE(cell.second, 0);
                        ASSERT_LE(cell.first, 13) << "chunk " << cx << "," << cy;
                        ASSERT_LE(cell.second, 13);
                        ASSERT_TRUE(taken.insert(cell).second) << "overlap at " << cell.first << "," << cell.second;
                    }
                    if (c.tree || c.pickup || c.obstacle >= 0 || c.enemy > 0) {
                        EXPECT_TRUE(c.block == BlockType::Ground || c.block == BlockType::Elevated);
                    }
                    EXPECT_NE(c.block, BlockType::Quicksand) << "the default bands never make quicksand";
                }
            }
        }
    }
    EXPECT_GT(objects, 1000) << "the invariant needs objects to hold over";
}

TEST(Classifier, ClassifyingTwiceGivesTheSameAnswer) {
    // A second generator, so that its answers cannot come from samples the first one kept.
    ChunkGenerator a, b;
    for (int c = -20; c < 20; c += 3) {
        auto first = Classify(a, c, -c * 2);
        auto second = Classify(b, c, -c * 2);
        for (size_t i = 0; i < first.size(); ++i) ASSERT_TRUE(SameInfo(first[i], second[i])) << "cell " << i;
    }
}

// Starting a chunk leaves each cell's base pass for the build to do the first
// time it looks at the cell. Footprints reaching cells still to come and the
// random mountain's reserved corner must give what a base pass over every
// cell first gave, with the same random draws.
TEST(Classifier, DeferredBasePassGivesWhatAFullFirstPassGave) {
    struct Variant { bool mountains, groundCheck; int chance; };
    // The variants are no mountains, a mountain draw that succeeds in every chunk, and a rarer one
    // with the ground check on.
    for (const Variant v : {Variant{false, false, 10}, Variant{true, false, 1}, Variant{true, true, 3}}) {
        ChunkGenerator deferred, upFront;
        for (ChunkGenerator* g : {&deferred, &upFront}) {
            g->spawnMountains = v.mountains;
            g->spawnMountainsGroundCheck = v.groundCheck;
            g->spawnMountainChance = v.chance;
        }
        // Both generators are reused for all 24 chunks, so anything left over from the previous
        // chunk would show as well.
        for (int c = 0; c < 24; ++c) {
            const int cx = c * 5 - 40, cy = 17 - c * 3;
            eng::Random::Seed(100 + c);
            const std::vector<ChunkInfo> lazy = Classify(deferred, cx, cy);
            // The next number drawn shows where the random sequence stands. If one way of
            // classifying drew more or less often than the other, these numbers would almost
            // surely differ.
            const int drawLazy = eng::Random::Range(0, 1 << 30);
            eng::Random::Seed(100 + c);
            upFront.Init(cx, cy, 0, 0);
            // Gives every cell its base pass before the first GetChunkInfo, so no footprint can
            // reach a cell that has none yet.
            upFront.ClassifyBase();
            std::vector<ChunkInfo> eager;
            for (int x = 0; x < 15; ++x)
                for (int y = 0; y < 15; ++y) eager.push_back(upFront.GetChunkInfo(x, y, false));
            ASSERT_EQ(drawLazy, eng::Random::Range(0, 1 << 30)) << "chunk " << c << ": the same draws";
            for (size_t i = 0; i < eager.size(); ++i)
                ASSERT_TRUE(SameInfo(lazy[i], eager[i])) << "chunk " << c << " cell " << i;
            // The maps can be compared only now: the deferred one is complete once all its cells
            // have been asked for.
            for (int x = 0; x < 15; ++x)
                for (int y = 0; y < 15; ++y) ASSERT_EQ(deferred._map[x][y], upFront._map[x][y]) << x << "," << y;
        }
    }
}

TEST(Classifier, RandomMountainReservesTheCorner) {
    ChunkGenerator g;
    g.spawnMountains = true;
    g.spawnMountainChance = 1;  // every chunk
    eng::Random::Seed(5);
    int mountains = 0;
    for (int c = 0; c < 30; ++c) {
        auto infos = Classify(g, c, 3 * c);
        // Two kinds of chunk are set aside: those where (9, 9) ended as claimed quicksand, and
        // those with obstacle 3 already on (0, 0). Neither has to show the mountain in the
        // reserved corner.
        bool quick99 = g._map[9][9] == -1 && infos[9 * 15 + 9].block == BlockType::Quicksand;
        bool anchored00 = infos[0].obstacle == 3;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                const ChunkInfo& i = infos[x * 15 + y];
                if (x == 9 && y == 9) continue;
                if (anchored00) continue;
                EXPECT_FALSE(i.tree || i.pickup || i.enemy > 0 || i.obstacle >= 0) << x << "," << y;
            }
        if (!anchored00 && !quick99) {
            // The random mountain is recorded on (9, 9), the far corner of the 10 by 10 cells that
            // must stay empty for it.
            EXPECT_EQ(infos[9 * 15 + 9].obstacle, 3);
            ++mountains;
        }
    }
    EXPECT_GT(mountains, 20);
}

// A chunk keeps the samples it read. Whatever they depend on may change
// between two classifications (the level's noise offset, the chunk's place
// or its tuning): each must then read as a fresh chunk's would.
TEST(Classifier, KeptSamplesNeverOutliveWhatTheyWereReadFor) {
    WorldObjects world;
    world.noiseOffset = 21000;
    // Chunks read the noise offset through this singleton. The earlier object is kept and put back
    // at the end, because the local one dies with the test.
    const eng::Ref<WorldObjects> previous = WorldObjects::Instance;
    WorldObjects::Instance = &world;
    struct Step {
        const char* what;
        int offset, cx, cy;
        float scale;
    };
    // Each step changes one kind of input and keeps the rest, so a failure names the input that
    // the kept samples missed.
    const Step steps[] = {
        {"first", 21000, 3, -2, 0.25f},
        {"another level", 8000, 3, -2, 0.25f},
        {"another place", 8000, -7, 4, 0.25f},
        {"retuned", 8000, -7, 4, 0.4f},
    };
    ChunkGenerator reused;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        world.noiseOffset = s.offset;
        reused.noiseScale = s.scale;
        ChunkGenerator fresh;
        fresh.noiseScale = s.scale;
        eng::Random::Seed(9);
        const std::vector<ChunkInfo> a = Classify(reused, s.cx, s.cy);
        eng::Random::Seed(9);
        const std::vector<ChunkInfo> b = Classify(fresh, s.cx, s.cy);
        for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(SameInfo(a[i], b[i])) << "cell " << i;
    }
    // Without Init the key still holds: the scale changed under a chunk.
    reused.noiseScale = 0.25f;
    // This chunk has the default scale, the 0.25 just put back, and the place (-7, 4) where the
    // last step left the reused one.
    ChunkGenerator fresh;
    fresh.Init(-7, 4, 0, 0);
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            ASSERT_TRUE(SameInfo(reused.GetChunkInfo(x, y, true), fresh.GetChunkInfo(x, y, true))) << x << "," << y;
    WorldObjects::Instance = previous;
}
