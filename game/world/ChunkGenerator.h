#pragma once
// One chunk of 15 x 15 cells: its cell classifier (what floor and what object
// each cell gets, from noise samples against the chunk template's elevation
// bands) and the routines that build the chunk from pooled nodes a few cells
// per frame tick and tear it down again.
//
// Classification is a pure function of the noise offset, the chunk
// coordinates, the tuning values and the taken pickups (plus one random draw
// per cell when random mountains are on).
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Recycler.h"
#include "game/world/BlockType.h"

namespace eng {
class Node;
}

namespace tarrowin {

// What the classifier says about one cell.
struct ChunkInfo {
    BlockType block = BlockType::Water;
    float elevation = 0;
    float rotationAngle = -1;  // 0, 90, 180, 270 for a slope piece
    bool tree = false;
    bool grass = false;
    bool pickup = false;
    int enemy = -1;     // 0 Enemy (water), 1 Enemy2, 2 Enemy3
    int obstacle = -1;  // 0..6: BigObstacle7x7 .. Extra1x1Props
};

// Made and removed with every streamed chunk: its storage is recycled.
class ChunkGenerator final : public eng::ComponentOf<ChunkGenerator>,
                             public eng::recycle::RecycledStorage<ChunkGenerator> {
public:
    static constexpr int kSize = 15;

    ChunkGenerator() = default;
    ChunkGenerator(const ChunkGenerator&) = default;
    ChunkGenerator& operator=(const ChunkGenerator&) = default;
    ~ChunkGenerator() override;

    // --- tuning (each chunk template carries its own values)
    float noiseScale = 0.25f;
    float elevationRange = 2;
    float _highElevation = 0.65f;
    float _slopeElevation = 0.63f;
    float _waterElevation = 0.5f;
    float _waterEnemyElevation = 0.3f;
    float _waterRenderLevel = -0.2f;
    float _quickSandElevation = 0.3f;
    eng::Vec2 _quickSandRange{0.2f, 0.4f};
    eng::Vec2 _enemyElevation{0.7f, 1};
    eng::Vec2 _enemySecondaryElevation{0.7f, 1};
    eng::Vec2 _treeSpawnElevation{0.68f, 1};
    eng::Vec2 _treesElevation{0.55f, 1};
    eng::Vec2 _grassSpawnElevation{0, 1};
    eng::Vec2 _grassElevation{0.5f, 0.7f};
    eng::Vec2 _pickupElevation{0.7f, 1};
    eng::Vec2 _1x1propsElevation{0.7f, 1};
    eng::Vec4 _bigObstacleElevation{0, 0.3f, 0.7f, 1};
    eng::Vec2 _2x2propsElevation{0.85f, 1};
    eng::Vec2 _2x3propsElevation{0.85f, 1};
    bool spawnMountains = false;
    bool spawnMountainsGroundCheck = false;
    int spawnMountainChance = 10;

    // --- per chunk
    int _chunkSize = kSize;
    int _chunkX = 0, _chunkY = 0;
    int _localX = 0, _localY = 0;
    int _map[kSize][kSize] = {};  // [x][y]: >= 0 free floor kind, -1 claimed, -2 reserved
    std::vector<eng::Node*> chunkBlocks;

    // Coordinates and a fresh occupancy map. The base pass (each cell's
    // floor kind in _map) is worked out cell by cell as the build first
    // looks at a cell, so starting a chunk costs no 225 classifications at
    // once; the answers are the same as a pass over all cells first.
    void Init(int globalX, int gloablY, int localX, int localY);
    // The base pass of every cell not yet looked at, as Init once did it.
    void ClassifyBase();
    // The box, in the chunk's space, around everything a chunk draws.
    static eng::Bounds ChunkDrawBounds();

    float GetNoiseAtCoordinates(int x, int y) const;
    ChunkInfo GetChunkInfo(int x, int y, bool onlyBaseTerrain);
    float GetSlopeAngle(int x, int y, float elevationCompare, float elevationCompareLower, int& slopeMode) const;
    bool GetBigObjectPlacement(int x, int y, int w, int h);
    // The slope rules on the classes of the 3 x 3 neighbourhood, indexed
    // [dx + 1][dy + 1]: 1 high, -1 low, 0 level.
    static float SlopeAngleFromClasses(const int cls[3][3], int& slopeMode);
    eng::Vec2 GetChunk() const { return {static_cast<float>(_chunkX), static_cast<float>(_chunkY)}; }

    // --- building and teardown
    void GenerateChunk();
    void GenerateChunkImmediate();
    eng::Routine GenerationRoutine(int maxBlocksPerFrame);
    void DestroyChunk();
    void DestroyChunkImmediate();
    eng::Routine DestroyChunkRoutine(int maxBlocksPerFrame);
    eng::Node* InstantiateObject(BlockType type, eng::Vec3 position);
    void ToggleColliders(bool state);

    // The level's noise offset (the catalogue's, else the default 10000).
    static int NoiseOffset();

private:
    // The occupancy of a cell, its base pass done first if it was due.
    int& Cell(int x, int y) {
        if (baseDue_[x][y]) ClassifyBaseCell(x, y);
        return _map[x][y];
    }
    void ClassifyBaseCell(int x, int y);
    // The samples a cell's classification reads more than once (its own
    // height, read again by its neighbours' slope tests, and the enemy and
    // quicksand channels, read by both passes), each worked out once per
    // chunk. Keyed on what a sample depends on, so a chunk moved or retuned
    // between calls starts afresh.
    struct NoiseCache {
        int offset = 0, chunkX = 0, chunkY = 0, chunkSize = 0;
        float scale = 0;
        bool valid = false;
        bool haveHeight[kSize + 2][kSize + 2] = {};  // [x + 1][y + 1]
        bool haveChannels[kSize][kSize] = {};
        float height[kSize + 2][kSize + 2] = {};
        float enemy[kSize][kSize] = {}, quicksand[kSize][kSize] = {};
    };
    void KeyNoiseCache();
    float Sample(int x, int y) const { return SampleWith(x, y, noise_.offset); }
    float SampleWith(int x, int y, int offset) const;
    float Height(int x, int y);  // x, y from -1 to kSize
    NoiseCache noise_;
    // Enemy 0 covers its cell, 1 the two cells before it along x, 2 along y.
    bool EnemyFreeCell(int x, int y, int enemy) const;
    eng::RoutineId buildRoutine_;
    bool baseDue_[kSize][kSize] = {};  // the cell's base pass is still to come
};

}  // namespace tarrowin
