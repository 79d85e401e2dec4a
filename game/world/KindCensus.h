#pragma once
// How often each block kind comes up in the chunks one template builds: a
// count of cells (floor kinds) or anchors (objects) per kind, and how many
// chunks hold at least one. For designers tuning templates (the world tool's
// --stats) and for the tests that keep every kind in play. The classifier
// needs the noise offset holder and the map streamer in place, as in a level.
#include <array>

#include "game/world/BlockType.h"
#include "game/world/ChunkGenerator.h"

namespace tarrowin {

struct KindCensus {
    int chunks = 0;
    std::array<double, kBlockTypeCount> count{};      // summed over the chunks
    std::array<double, kBlockTypeCount> countSq{};    // for the spread per chunk
    std::array<int, kBlockTypeCount> chunksWith{};    // chunks holding at least one

    double PerChunk(BlockType t) const { return chunks ? count[size_t(Index(t))] / chunks : 0.0; }
    double Spread(BlockType t) const;
    // Share of chunks that hold the kind at least once, 0..1.
    double ChunkShare(BlockType t) const { return chunks ? double(chunksWith[size_t(Index(t))]) / chunks : 0.0; }

    // Adds one chunk, classified as a level builds it.
    void Add(const ChunkInfo (&cells)[ChunkGenerator::kSize][ChunkGenerator::kSize]);
};

// Classifies `chunks` chunks of `gen`'s template along a square spiral from
// chunk (0, 0), as a run meets them. `onEach` (may be empty) sees every chunk.
template <class OnEach>
KindCensus TakeCensus(ChunkGenerator& gen, int chunks, OnEach&& onEach) {
    KindCensus census;
    ChunkInfo cells[ChunkGenerator::kSize][ChunkGenerator::kSize];
    int x = 0, y = 0, dx = 1, dy = 0, legLength = 1, legDone = 0, turns = 0;
    for (int k = 0; k < chunks; ++k) {
        gen.Init(x, y, 0, 0);
        for (int i = 0; i < ChunkGenerator::kSize; ++i)
            for (int j = 0; j < ChunkGenerator::kSize; ++j) cells[i][j] = gen.GetChunkInfo(i, j, false);
        census.Add(cells);
        onEach(k, x, y, cells);
        x += dx;
        y += dy;
        if (++legDone == legLength) {
            legDone = 0;
            const int t = dx;
            dx = -dy;
            dy = t;
            if (++turns % 2 == 0) ++legLength;
        }
    }
    return census;
}

inline KindCensus TakeCensus(ChunkGenerator& gen, int chunks) {
    return TakeCensus(gen, chunks, [](int, int, int, const auto&) {});
}

}  // namespace tarrowin
