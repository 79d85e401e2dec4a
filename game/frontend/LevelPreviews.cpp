/*
 * Draws a small top-down map of a level and caches it by level index. The renderer picks a chunk
 * template, swaps temporary world and map singletons in so that a generator can classify a grid of
 * cells, restores the real ones, then shades each cell by its height and puts a dot on occupied
 * ones. Classification has to finish before the singletons go back, while drawing needs only the
 * collected cells.
 */
#include "game/frontend/LevelPreviews.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "game/scenes/LevelData.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/MapGenerator.h"
#include "game/world/WorldObjects.h"
#include "game/world/content/WorldContent.h"

namespace tarrowin {
namespace {

constexpr int kCell = 4;  // pixels per cell
// 240 by 180 pixels make 60 by 45 cells.
constexpr int kCellsX = kPreviewWidth / kCell, kCellsY = kPreviewHeight / kCell;

eng::Color Ground(const ChunkInfo& c) {
    switch (c.block) {
        case BlockType::Water: return {0.27f, 0.55f, 0.85f, 1};
        case BlockType::Quicksand: return {0.80f, 0.68f, 0.38f, 1};
        case BlockType::Elevated: return {0.44f, 0.60f, 0.33f, 1};
        case BlockType::Ground: return c.grass ? eng::Color(0.45f, 0.72f, 0.34f, 1) : eng::Color(0.56f, 0.77f, 0.38f, 1);
        default: return {0.50f, 0.68f, 0.35f, 1};  // slopes
    }
}

// The object standing on a cell, if any, as a dot colour.
bool Object(const ChunkInfo& c, eng::Color& out) {
    // The first match wins, so a cell with both a pickup and a tree shows the pickup. Obstacle 3
    // has to be tested before the general obstacle case, and out is left untouched when nothing
    // matches.
    if (c.pickup) out = {1.0f, 0.84f, 0.16f, 1};
    else if (c.enemy >= 0) out = {0.86f, 0.18f, 0.16f, 1};
    else if (c.tree) out = {0.13f, 0.40f, 0.18f, 1};
    else if (c.obstacle == 3) out = {0.46f, 0.42f, 0.40f, 1};
    else if (c.obstacle >= 0) out = {0.62f, 0.58f, 0.54f, 1};
    else return false;
    return true;
}

}  // namespace

eng::TextureRef RenderLevelPreview(int levelIndex) {
    const LevelData level = LoadLevelData(levelIndex);
    const WorldContent& content = WorldContent::Get();
    std::string name = level.chunkTemplates.empty() ? std::string() : level.chunkTemplates.front();
    eng::Node* tpl = name.empty() ? nullptr : content.ChunkTemplate(name);
    if (!tpl) {
        const std::vector<std::string> names = content.ChunkTemplateNames();
        if (!names.empty()) tpl = content.ChunkTemplate(names.front());
    }
    auto t = eng::Texture::Solid("preview/" + level.scene, kPreviewWidth, kPreviewHeight, {0.55f, 0.76f, 0.90f, 1});
    const ChunkGenerator* tuning = tpl ? tpl->GetComponent<ChunkGenerator>() : nullptr;
    if (!tuning) return t;

    // The classifier reads the noise offset and the taken pickups from the
    // running world; a stand-in of each serves while the picture is made.
    eng::Ref<WorldObjects> oldWorld = WorldObjects::Instance;
    eng::Ref<MapGenerator> oldMap = MapGenerator::Instance;
    WorldObjects world;
    world.noiseOffset = 7000 + 1337 * levelIndex;
    MapGenerator map;
    WorldObjects::Instance = &world;
    MapGenerator::Instance = &map;
    // A copy, so that Init works on this generator and leaves the shared template as it was.
    ChunkGenerator gen(*tuning);
    // The picture is made once a process and kept: drawn from a sequence of
    // its own, it is the same every launch and leaves the game's untouched.
    eng::Random::Aside random(uint64_t(levelIndex) + 1);

    constexpr int n = ChunkGenerator::kSize;
    // Rounded up to whole chunks, since the picture may end inside one: if kSize were 16, 60 cells
    // would need (60 + 15) / 16 = 4 chunks.
    const int chunksX = (kCellsX + n - 1) / n, chunksY = (kCellsY + n - 1) / n;
    static std::vector<ChunkInfo> cells;
    cells.assign(size_t(chunksX * n) * size_t(chunksY * n), ChunkInfo{});
    const int stride = chunksX * n;
    for (int cx = 0; cx < chunksX; ++cx)
        for (int cy = 0; cy < chunksY; ++cy) {
            gen.Init(cx, cy, 0, 0);
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y) cells[size_t((cy * n + y) * stride + cx * n + x)] = gen.GetChunkInfo(x, y, false);
        }
    WorldObjects::Instance = oldWorld;
    MapGenerator::Instance = oldMap;

    // Neighbours beyond the grid repeat its edge, so the shading below can ask for row -1 and gets
    // row 0.
    auto at = [&](int x, int y) -> const ChunkInfo& {
        x = std::clamp(x, 0, stride - 1);
        y = std::clamp(y, 0, chunksY * n - 1);
        return cells[size_t(y * stride + x)];
    };
    for (int y = 0; y < kCellsY; ++y)
        for (int x = 0; x < kCellsX; ++x) {
            const ChunkInfo& c = at(x, y);
            eng::Color base = Ground(c);
            // Light from the top-left: a cell higher than its lower-right
            // neighbour is lit, one lower is in shade.
            const float slope = c.elevation - at(x + 1, y - 1).elevation;
            // Half a unit higher gives 1 + 0.5 * 0.35 = 1.175; a whole unit gives 1.35, cut to
            // 1.25, and a unit lower 0.65, raised to 0.7.
            const float light = std::clamp(1.0f + slope * 0.35f, 0.7f, 1.25f);
            base = {std::min(1.0f, base.x * light), std::min(1.0f, base.y * light), std::min(1.0f, base.z * light), 1};
            eng::Color dot;
            const bool object = Object(c, dot);
            for (int j = 0; j < kCell; ++j)
                for (int i = 0; i < kCell; ++i) {
                    // With 4-pixel cells the dot covers the middle 2 by 2 pixels and the ground
                    // shows around it.
                    const bool inner = i >= 1 && i <= kCell - 2 && j >= 1 && j <= kCell - 2;
                    t->SetPixel(x * kCell + i, y * kCell + j, object && inner ? dot : base);
                }
        }
    ++t->version;
    return t;
}

eng::TextureRef LevelPreview(int levelIndex) {
    static std::vector<eng::TextureRef> made;
    if (levelIndex < 0) return nullptr;
    // Slots for skipped levels stay null, which marks them as not yet rendered.
    if (size_t(levelIndex) >= made.size()) made.resize(size_t(levelIndex) + 1);
    if (!made[size_t(levelIndex)]) made[size_t(levelIndex)] = RenderLevelPreview(levelIndex);
    return made[size_t(levelIndex)];
}

}  // namespace tarrowin
