/*
 * Tallies each chunk on its own, then folds it into running sums and sums of squares, so the
 * spread needs no stored chunks.
 */
#include "game/world/KindCensus.h"

#include <algorithm>
#include <cmath>

namespace tarrowin {

double KindCensus::Spread(BlockType t) const {
    if (!chunks) return 0;
    const size_t i = size_t(Index(t));
    const double mean = count[i] / chunks;
    // Chunks holding 2 and 4 give 10 - 9, a spread of 1; rounding can dip just below zero, hence
    // the clamp.
    return std::sqrt(std::max(0.0, countSq[i] / chunks - mean * mean));
}

void KindCensus::Add(const ChunkInfo (&cells)[ChunkGenerator::kSize][ChunkGenerator::kSize]) {
    std::array<int, kBlockTypeCount> here{};
    for (const auto& column : cells)
        for (const ChunkInfo& c : column) {
            ++here[size_t(Index(c.block))];
            if (c.tree) ++here[size_t(Index(BlockType::Tree))];
            if (c.grass) ++here[size_t(Index(BlockType::Grass))];
            if (c.pickup) ++here[size_t(Index(BlockType::Pickup))];
            // The number is an offset from the first enemy kind; negative means none.
            if (c.enemy >= 0) ++here[size_t(Index(BlockType::Enemy) + c.enemy)];
            if (c.obstacle >= 0) ++here[size_t(Index(BlockType::BigObstacle7x7) + c.obstacle)];
        }
    ++chunks;
    for (size_t i = 0; i < here.size(); ++i) {
        count[i] += here[i];
        countSq[i] += double(here[i]) * here[i];
        if (here[i] > 0) ++chunksWith[i];
    }
}

}  // namespace tarrowin
