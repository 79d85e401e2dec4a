// The shipped chunk templates classified over a patch of the world: each
// gives the snake pickups to feed the clock, and the pickups lie where the
// snake can get to them (cliffs are climbed only by ramps; trees, obstacles
// and enemies are in the way).
#include <deque>
#include <memory>

#include "ContentFixture.h"
#include "engine/core/Random.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/KindCensus.h"
#include "game/world/MapGenerator.h"
#include "game/world/WorldObjects.h"

namespace tarrowin::contenttest {
namespace {

constexpr int kChunks = 6, kCells = kChunks * ChunkGenerator::kSize;

struct Patch {
    int level[kCells][kCells] = {};     // 0 low (ground, water, quicksand), 1 raised, 2 ramp
    bool blocked[kCells][kCells] = {};  // trees, obstacles, enemies
    bool pickup[kCells][kCells] = {};
    int water = 0, raised = 0, quicksand = 0, trees = 0, obstacleCells = 0, smallObstacles = 0, mountains = 0;
};

void Block(Patch& p, int x0, int x1, int y0, int y1) {
    for (int x = std::max(0, x0); x <= std::min(kCells - 1, x1); ++x)
        for (int y = std::max(0, y0); y <= std::min(kCells - 1, y1); ++y) p.blocked[x][y] = true;
}

Patch Classify(eng::SceneGraph& graph, const eng::Node& chunkTemplate) {
    Patch p;
    for (int cx = 0; cx < kChunks; ++cx)
        for (int cy = 0; cy < kChunks; ++cy) {
            eng::Node* node = graph.Instantiate(chunkTemplate);
            auto* gen = node->GetComponent<ChunkGenerator>();
            gen->Init(cx, cy, 0, 0);
            for (int x = 0; x < ChunkGenerator::kSize; ++x)
                for (int y = 0; y < ChunkGenerator::kSize; ++y) {
                    const ChunkInfo c = gen->GetChunkInfo(x, y, false);
                    const int gx = cx * ChunkGenerator::kSize + x, gy = cy * ChunkGenerator::kSize + y;
                    p.level[gx][gy] = c.block == BlockType::Elevated ? 1
                                      : (c.block == BlockType::Slope || c.block == BlockType::SlopeCorner ||
                                         c.block == BlockType::SlopeCornerInverse)
                                          ? 2
                                          : 0;
                    p.pickup[gx][gy] = c.pickup;
                    p.water += c.block == BlockType::Water;
                    p.raised += c.block == BlockType::Elevated;
                    p.quicksand += c.block == BlockType::Quicksand;
                    p.trees += c.tree;
                    p.mountains += c.obstacle == 3;
                    static const int kArea[7] = {49, 36, 25, 64, 4, 6, 1};
                    if (c.obstacle >= 0 && c.obstacle != 3) p.obstacleCells += kArea[c.obstacle];
                    p.smallObstacles += c.obstacle >= 4;
                    if (c.tree) Block(p, gx, gx, gy, gy);
                    switch (c.obstacle) {
                        case 0: Block(p, gx - 6, gx, gy - 6, gy); break;
                        case 1: Block(p, gx - 5, gx, gy - 5, gy); break;
                        case 2: Block(p, gx - 4, gx, gy - 4, gy); break;
                        case 3: Block(p, gx, gx + 7, gy, gy + 7); break;
                        case 4: Block(p, gx - 1, gx, gy - 1, gy); break;
                        case 5: Block(p, gx - 1, gx, gy - 2, gy); break;
                        case 6: Block(p, gx, gx, gy, gy); break;
                        default: break;
                    }
                    if (c.enemy == 0) Block(p, gx, gx, gy, gy);
                    if (c.enemy == 1) Block(p, gx - 2, gx, gy, gy);
                    if (c.enemy == 2) Block(p, gx, gx, gy - 2, gy);
                }
            graph.RemoveNow(node);
        }
    return p;
}

// Cells the snake reaches from the low ground: it rides down any drop but
// climbs only by ramps.
std::vector<std::vector<bool>> Reachable(const Patch& p) {
    std::vector<std::vector<bool>> seen(kCells, std::vector<bool>(kCells, false));
    std::deque<std::pair<int, int>> open;
    for (int x = 0; x < kCells; ++x)
        for (int y = 0; y < kCells; ++y)
            if (p.level[x][y] == 0 && !p.blocked[x][y]) {
                seen[x][y] = true;
                open.push_back({x, y});
            }
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    while (!open.empty()) {
        auto [x, y] = open.front();
        open.pop_front();
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            if (nx < 0 || ny < 0 || nx >= kCells || ny >= kCells || seen[nx][ny] || p.blocked[nx][ny]) continue;
            if (p.level[x][y] == 0 && p.level[nx][ny] == 1) continue;  // a cliff
            seen[nx][ny] = true;
            open.push_back({nx, ny});
        }
    }
    return seen;
}

Patch Classify(eng::SceneGraph& graph, const WorldContent& content, const std::string& name) {
    eng::Random::Seed(20240611);  // random mountains draw from it
    const eng::Node* t = content.ChunkTemplate(name);
    EXPECT_NE(t, nullptr) << name;
    return t ? Classify(graph, *t) : Patch{};
}

TEST_F(ContentTest, EveryChunkTemplateFeedsTheClockWithReachablePickups) {
    ASSERT_GE(content.chunkTemplates.size(), 4u);
    for (const content::ChunkTemplateEntry& t : content.chunkTemplates) {
        SCOPED_TRACE(t.name);
        const auto patch = std::make_unique<Patch>(Classify(rt.Scene(), content, t.name));
        const Patch& p = *patch;
        const auto seen = Reachable(p);
        int pickups = 0, reached = 0;
        // The middle of the patch, where ramps outside it cannot matter.
        for (int x = ChunkGenerator::kSize; x < kCells - ChunkGenerator::kSize; ++x)
            for (int y = ChunkGenerator::kSize; y < kCells - ChunkGenerator::kSize; ++y)
                if (p.pickup[x][y]) {
                    ++pickups;
                    reached += seen[x][y] ? 1 : 0;
                }
        const int chunks = (kChunks - 2) * (kChunks - 2);
        EXPECT_GE(pickups, 3 * chunks);
        EXPECT_GE(reached * 5, pickups * 4) << reached << " of " << pickups << " reachable";
    }
}

// Each template plays differently from the classic one, as its name says.
TEST_F(ContentTest, ChunkTemplatesDifferAsTheirNamesPromise) {
    auto classify = [&](const char* name) { return std::make_unique<Patch>(Classify(rt.Scene(), content, name)); };
    const auto classic = classify("Classic"), lakes = classify("Lakes"), highlands = classify("Highlands"),
               forest = classify("Forest"), sparse = classify("Sparse"), marsh = classify("Marsh");
    EXPECT_GT(lakes->water * 10, classic->water * 12);
    EXPECT_EQ(classic->mountains, 0);
    EXPECT_GT(highlands->mountains, 0);
    EXPECT_GT(highlands->raised, classic->raised);
    EXPECT_GT(forest->trees * 10, classic->trees * 15);
    // Open land: few props to weave round, though big rocks stand on it.
    EXPECT_LT(sparse->smallObstacles * 10, classic->smallObstacles * 3);
    EXPECT_GT(sparse->obstacleCells, 0);
    EXPECT_EQ(classic->quicksand, 0);
    EXPECT_GT(marsh->quicksand, 0);
}

}  // namespace
}  // namespace tarrowin::contenttest

namespace tarrowin::contenttest {
namespace {

// Every block kind is in play: on each template that carries a kind, at
// least this share of chunks holds one. The floors sit well under what the
// shipped tuning gives, so only a real loss (a band that no longer meets the
// noise, a footprint that never finds room) trips them.
TEST_F(ContentTest, EveryBlockKindComesUpOnTheTemplatesThatCarryIt) {
    using B = BlockType;
    struct Floor {
        B kind;
        std::vector<const char*> templates;  // empty: every template
        double share;
    };
    const std::vector<const char*> all;
    const Floor floors[] = {
        {B::Ground, all, 0.5},
        {B::Elevated, all, 0.3},
        {B::Water, all, 0.3},
        {B::Slope, all, 0.25},
        {B::SlopeCorner, all, 0.1},
        {B::SlopeCornerInverse, {"Classic", "Meadow", "Lakes", "Highlands", "Forest", "Sparse"}, 0.06},
        {B::Tree, all, 0.15},
        {B::Grass, all, 0.3},
        {B::Pickup, all, 0.4},
        {B::Enemy, all, 0.03},
        {B::Enemy2, all, 0.1},
        {B::Enemy3, all, 0.1},
        {B::Extra1x1Props, {"Classic", "Meadow", "Lakes", "Highlands", "Forest", "Marsh"}, 0.15},
        {B::Medium2x2Obstacle, {"Classic", "Meadow", "Lakes", "Forest", "Marsh"}, 0.05},
        {B::Medium2x3Obstacle, {"Classic", "Meadow", "Highlands"}, 0.08},
        {B::Medium2x3Obstacle, {"Sparse"}, 0.03},
        {B::BigObstacle3x3, {"Classic", "Highlands", "Sparse"}, 0.04},
        {B::BigObstacle5x5, {"Classic", "Highlands", "Sparse"}, 0.015},
        {B::BigObstacle10x10, {"Highlands"}, 0.15},
        {B::Quicksand, {"Marsh"}, 0.25},
    };
    WorldObjects world;
    world.noiseOffset = 10000;
    WorldObjects::Instance = &world;
    MapGenerator map;
    MapGenerator::Instance = &map;
    eng::Random::Seed(5);  // the random mountain
    for (const content::ChunkTemplateEntry& t : content.chunkTemplates) {
        SCOPED_TRACE(t.name);
        ChunkGenerator gen(*t.node->GetComponent<ChunkGenerator>());
        const KindCensus census = TakeCensus(gen, 300);
        for (const Floor& f : floors) {
            if (!f.templates.empty() &&
                std::none_of(f.templates.begin(), f.templates.end(), [&](const char* n) { return t.name == n; }))
                continue;
            EXPECT_GE(census.ChunkShare(f.kind), f.share) << BlockTypeName(f.kind);
        }
    }
    // The largest footprint is the rarest: a few in a long stretch of open land.
    ChunkGenerator sparse(*content.ChunkTemplate("Sparse")->GetComponent<ChunkGenerator>());
    EXPECT_GE(TakeCensus(sparse, 800).count[size_t(Index(B::BigObstacle7x7))], 1.0);
    WorldObjects::Instance.Reset();
    MapGenerator::Instance.Reset();
}

}  // namespace
}  // namespace tarrowin::contenttest
