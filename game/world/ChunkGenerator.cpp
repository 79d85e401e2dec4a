/*
 * Turns noise into one chunk of terrain: it classifies each cell, spawns the floor and objects for
 * it, and later hands them back. Init must come first, since it sets the coordinates and clears
 * the occupancy map that the classifier reads and writes. The build routine then walks the cells
 * in order, asking GetChunkInfo for a verdict and passing it to InstantiateObject, which records
 * each node in chunkBlocks. Teardown stops the build, walks that same list and finally removes the
 * chunk's node. Cells claimed by one object are marked in _map, so the order of cells and of tests
 * decides what wins a spot.
 */
#include "game/world/ChunkGenerator.h"

#include <climits>
#include <cstring>

#include "engine/core/FloatText.h"
#include "engine/core/Noise.h"
#include "engine/core/Random.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderGroup.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"

namespace tarrowin {
namespace {
using Ext = CustomStaticExtensions;
}

namespace {
// A chunk takes 225 floors and about 80 to 200 objects.
constexpr size_t kReserve = 512;
// Block lists of torn-down chunks, with their room, for the next chunks.
// Never destroyed: a chunk may go after the statics (a scene held by one).
std::vector<std::vector<eng::Node*>>& SpareBlockLists() {
    static auto* lists = [] {
        auto* l = new std::vector<std::vector<eng::Node*>>();
        // This room is also the limit: the destructor stops adding once the size reaches the
        // capacity, so giving a list back never allocates.
        l->reserve(32);
        return l;
    }();
    return *lists;
}
}  // namespace

ChunkGenerator::~ChunkGenerator() {
    // Smaller lists are not worth keeping, and Init relies on a spare having at least kReserve of
    // room.
    if (chunkBlocks.capacity() < kReserve) return;
    std::vector<std::vector<eng::Node*>>& spare = SpareBlockLists();
    if (spare.size() < spare.capacity()) {
        chunkBlocks.clear();
        spare.push_back(std::move(chunkBlocks));
    }
}

eng::Bounds ChunkGenerator::ChunkDrawBounds() {
    // Cells span 0..kSize along x and z around their centres; the margin
    // holds trees' crowns and patrolling enemies, the height the tallest props.
    const float s = static_cast<float>(kSize);
    // With 15 cells, centres run from 0 to 14 and the box from -2.5 to 16.5, leaving 2.5 on either
    // side.
    return {{-2.5f, -4.0f, -2.5f}, {s + 1.5f, 16.0f, s + 1.5f}};
}

int ChunkGenerator::NoiseOffset() {
    if (WorldObjects* w = WorldObjects::Instance.Get()) return w->noiseOffset;
    return 10000;
}

void ChunkGenerator::Init(int globalX, int gloablY, int localX, int localY) {
    _chunkX = globalX;
    _chunkY = gloablY;
    _localX = localX;
    _localY = localY;
    _chunkSize = MapGenerator::chunkSize;
    // Everything the chunk draws stands on its cells, so the renderer can
    // leave the whole chunk out when this box is out of view.
    if (eng::Node* node = GetNode(); node && !node->GetComponent<eng::RenderGroup>())
        node->AddComponent<eng::RenderGroup>(ChunkDrawBounds());
    // The same box holds its colliders: rays that come nowhere near the chunk
    // leave its floors and enemies unfiled until one does.
    if (eng::PhysicsWorld* physics = eng::PhysicsWorld::Current(); physics && GetNode())
        physics->BoundSubtree(*GetNode(), {ChunkDrawBounds().min, ChunkDrawBounds().max});
    for (auto& column : _map)
        for (int& cell : column) cell = 0;
    // Without these flags Cell would return the zeros just written, and 0 reads as free Ground.
    for (auto& column : baseDue_)
        for (bool& due : column) due = true;
    // Room for all of its blocks, so building a chunk never regrows its
    // lists mid-stream.
    chunkBlocks.clear();
    if (std::vector<std::vector<eng::Node*>>& spare = SpareBlockLists();
        chunkBlocks.capacity() < kReserve && !spare.empty()) {
        // The chunk's own small list lands in the spare slot and is dropped by the pop. The
        // reserve below then has nothing left to do.
        chunkBlocks.swap(spare.back());
        spare.pop_back();
    }
    chunkBlocks.reserve(kReserve);
    if (eng::Node* n = GetNode()) n->ReserveChildren(kReserve);
}

void ChunkGenerator::ClassifyBaseCell(int x, int y) {
    // The base pass is pure (noise and tuning only, no random draw), so
    // when a cell gets it does not change what it gives.
    baseDue_[x][y] = false;
    // Only the write to _map matters here, so the result is dropped. With onlyBaseTerrain set the
    // call returns before any placement test, so it cannot come back here through Cell.
    GetChunkInfo(x, y, true);
}

void ChunkGenerator::ClassifyBase() {
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            if (baseDue_[x][y]) ClassifyBaseCell(x, y);
}

float ChunkGenerator::GetNoiseAtCoordinates(int x, int y) const { return SampleWith(x, y, NoiseOffset()); }

void ChunkGenerator::KeyNoiseCache() {
    NoiseCache& c = noise_;
    const int offset = NoiseOffset();
    // The offset is read afresh on each call, so a change in the catalogue empties the cache. The
    // scale is compared by its bits, so even a NaN matches itself and does not force a clear each
    // time.
    if (c.valid && c.offset == offset && c.chunkX == _chunkX && c.chunkY == _chunkY && c.chunkSize == _chunkSize &&
        eng::BitCast<uint32_t>(c.scale) == eng::BitCast<uint32_t>(noiseScale))
        return;
    c.offset = offset;
    c.chunkX = _chunkX;
    c.chunkY = _chunkY;
    c.chunkSize = _chunkSize;
    c.scale = noiseScale;
    c.valid = true;
    // Clearing the flags is enough, as a stored value is read only when its flag is set.
    std::memset(c.haveHeight, 0, sizeof c.haveHeight);
    std::memset(c.haveChannels, 0, sizeof c.haveChannels);
}

// The indices are shifted by one so that the ring of neighbours fits: x = -1 is stored at 0 and x
// = 15 at 16. KeyNoiseCache must have run first, because Sample takes its offset from the cache.
float ChunkGenerator::Height(int x, int y) {
    NoiseCache& c = noise_;
    if (!c.haveHeight[x + 1][y + 1]) {
        c.height[x + 1][y + 1] = Sample(x, y);
        c.haveHeight[x + 1][y + 1] = true;
    }
    return c.height[x + 1][y + 1];
}

float ChunkGenerator::SampleWith(int x, int y, int offset) const {
    // 32-bit int arithmetic as the designers' tables were made with; wraps
    // instead of overflowing for absurd coordinates.
    int32_t X = static_cast<int32_t>(int64_t(x) + int64_t(_chunkSize) * (int64_t(_chunkX) + offset));
    int32_t Y = static_cast<int32_t>(int64_t(y) + int64_t(_chunkSize) * (int64_t(_chunkY) + offset));
    float px = noiseScale * (static_cast<float>(X) + 0.1f);
    float py = noiseScale * (static_cast<float>(Y) + 0.1f);
    return eng::TerrainNoise(px, py);
}

float ChunkGenerator::GetSlopeAngle(int x, int y, float elevationCompare, float elevationCompareLower,
                                    int& slopeMode) const {
    // cls[dx + 1][dy + 1]: 1 high, -1 low, 0 level
    int cls[3][3];
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            // Samples directly instead of through the cache, which a const method cannot fill.
            float s = GetNoiseAtCoordinates(x + dx, y + dy);
            int c = 0;
            if (s > elevationCompare) c = 1;
            if (s < elevationCompareLower) c = -1;
            cls[dx + 1][dy + 1] = c;
        }
    return SlopeAngleFromClasses(cls, slopeMode);
}

// Picks the slope piece and its turn from the neighbours; the first match wins. Mode 2 is for two
// adjoining high sides, mode 1 for a high diagonal between two level sides, mode 0 for a straight
// edge. The order matters: with L and RD high and the rest level, the diagonal rule gives mode 1
// at 270, although the straight rule would also match and give 90. A result of -1 means that no
// piece fits.
float ChunkGenerator::SlopeAngleFromClasses(const int cls[3][3], int& slopeMode) {
    const int L = cls[0][1], R = cls[2][1], D = cls[1][0], U = cls[1][2];
    const int LD = cls[0][0], LU = cls[0][2], RD = cls[2][0], RU = cls[2][2];
    auto high = [](int c) { return c == 1; };
    auto level = [](int c) { return c == 0; };
    auto low = [](int c) { return c == -1; };

    slopeMode = 2;
    if (high(D) && high(R) && level(L) && level(U)) return 270;
    if (high(U) && high(R) && level(L) && level(D)) return 180;
    if (high(U) && high(L) && level(D) && level(R)) return 90;
    if (high(D) && high(L) && level(R) && level(U)) return 0;
    slopeMode = 1;
    if (high(RD) && level(D) && level(R)) return 270;
    if (high(RU) && level(U) && level(R)) return 180;
    if (high(LU) && level(U) && level(L)) return 90;
    if (high(LD) && level(D) && level(L)) return 0;
    slopeMode = 0;
    if (high(R) && ((level(D) && level(U)) || low(L))) return 270;
    if (high(L) && ((level(D) && level(U)) || low(R))) return 90;
    if (high(U) && ((level(L) && level(R)) || low(D))) return 180;
    if (high(D) && ((level(L) && level(R)) || low(U))) return 0;
    return -1;
}

// Tests and claims in one step: on success the whole rectangle becomes -1, on failure nothing
// changes. Callers therefore put it last in their conditions, or a cell would be claimed for an
// object that a later test rejects.
bool ChunkGenerator::GetBigObjectPlacement(int x, int y, int w, int h) {
    if (x < 0 || y < 0) return false;
    // The comparison is >=, so with 15 cells a rectangle must end by index 13: a 7 x 7 fits at x =
    // 7 but not at x = 8.
    if (x + w >= _chunkSize || y + h >= _chunkSize) return false;
    if (x + w > kSize || y + h > kSize) return false;  // never outside the map, whatever _chunkSize says
    const int k = Cell(x, y);
    if (k < 0) return false;
    // All cells must be free and of the same floor kind, which keeps an object from straddling
    // ground and elevated terrain. Cell runs a due base pass, so cells that the build has not
    // reached yet can be tested too.
    for (int i = x; i < x + w; ++i)
        for (int j = y; j < y + h; ++j)
            if (Cell(i, j) != k) return false;
    for (int i = x; i < x + w; ++i)
        for (int j = y; j < y + h; ++j) _map[i][j] = -1;
    return true;
}

// The full pass should run once per cell after Init, because its claims stay in _map: asked again,
// a cell with a tree would find itself taken and report none.
ChunkInfo ChunkGenerator::GetChunkInfo(int x, int y, bool onlyBaseTerrain) {
    // This call makes the cell's base pass itself (the write to _map below
    // gives what the pass would have given).
    baseDue_[x][y] = false;
    ChunkInfo info;  // Water, angle -1, no objects, elevation 0
    KeyNoiseCache();
    const float n = Height(x, y);
    if (!noise_.haveChannels[x][y]) {
        noise_.enemy[x][y] = Sample(10 * x - 200, 10 * y - 200);
        // All channels come from the same noise, read at shifted places. With 15 cells to a chunk,
        // a shift of 75 reads the height of the same cell five chunks further along both axes.
        noise_.quicksand[x][y] = Sample(x + 75, y + 75);
        noise_.haveChannels[x][y] = true;
    }
    const float e = noise_.enemy[x][y];
    const float q = noise_.quicksand[x][y];

    // With the default bands, 0.7 is elevated, 0.64 a slope candidate, 0.55 ground and 0.4 water.
    if (n > _highElevation) {
        info.block = BlockType::Elevated;
        info.elevation = 1;
    } else if (n > _slopeElevation) {
        int cls[3][3];  // as GetSlopeAngle classes them, from the kept heights
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const float s = Height(x + dx, y + dy);
                cls[dx + 1][dy + 1] = s < _slopeElevation ? -1 : (s > _highElevation ? 1 : 0);
            }
        int slopeMode = 0;
        float angle = SlopeAngleFromClasses(cls, slopeMode);
        if (angle >= 0) {
            // Modes 0, 1 and 2 become Slope (3), SlopeCorner (4) and SlopeCornerInverse (5).
            info.block = static_cast<BlockType>(3 + slopeMode);
            info.elevation = 1;
            info.rotationAngle = angle;
        } else {
            // A height in the slope band whose neighbours suit no slope piece falls back to flat
            // ground.
            info.block = BlockType::Ground;
            info.elevation = 0;
            info.rotationAngle = -1;
        }
    } else if (n > _waterElevation) {
        info.block = BlockType::Ground;
        info.elevation = 0;
    } else {
        info.block = BlockType::Water;
        info.elevation = _waterRenderLevel;
        if (n <= _waterEnemyElevation && Ext::InRange(e, _enemyElevation)) info.enemy = 0;
    }
    // Negative marks are kept, so a cell claimed by an earlier object stays claimed when its own
    // turn comes.
    if (_map[x][y] >= 0) _map[x][y] = Index(info.block);

    if (info.block == BlockType::Ground && q <= _quickSandElevation && Ext::InRange(n, _quickSandRange)) {
        info.elevation = 0 - 0.05f;
        info.block = BlockType::Quicksand;
        // Marked as taken so that no object is placed over quicksand.
        _map[x][y] = -1;
    }
    if (onlyBaseTerrain) return info;

    if (spawnMountains) {
        // This mountain reaches forward from its near corner, so later cells find themselves
        // claimed. The early return leaves the cell with nothing else on it.
        if ((info.block == BlockType::Elevated || (info.block == BlockType::Ground && spawnMountainsGroundCheck)) &&
            GetBigObjectPlacement(x, y, 8, 8)) {
            info.obstacle = 3;
            return info;
        }
        // Drawn for each cell that gets here, though the result counts only at (0, 0). Moving the
        // draw would shift the random sequence for whatever draws next.
        int r = eng::Random::Range(0, spawnMountainChance);
        if (r == 0 && x == 0 && y == 0 && !spawnMountainsGroundCheck) {
            // Reserved whatever the base pass says: no pass is due any more.
            for (int i = 0; i < 10; ++i)
                for (int j = 0; j < 10; ++j) {
                    // The build visits (0, 0) first, so the block is still unclaimed here. The -2
                    // fails placement tests as -1 does, but also tells (9, 9) to put the mountain
                    // down.
                    _map[i][j] = -2;
                    baseDue_[i][j] = false;
                }
        }
        if (x == 9 && y == 9 && _map[9][9] == -2 && !spawnMountainsGroundCheck) {
            info.obstacle = 3;
            return info;
        }
    }

    if (info.block != BlockType::Ground && info.block != BlockType::Elevated) return info;

    // The multiplier sets how scattered a kind is: at the default scale, neighbouring cells lie
    // 2.5 noise units apart for trees but only 0.5 for grass, which therefore grows in patches.
    const float t = Sample(10 * x - 1000, 10 * y - 1000);
    const float g = Sample(2 * x - 200, 2 * y - 200);
    const float p = Sample(10 * x - 500, 10 * y - 500);
    const float b = Sample(10 * x, 10 * y);
    const float m = Sample(13 * x - 650, 13 * y - 650);

    // From here on earlier tests have priority, since each success claims cells that later ones
    // need. Grass claims nothing and can share its cell.
    if (Ext::InRange(n, _treeSpawnElevation) && Ext::InRange(t, _treesElevation) && GetBigObjectPlacement(x, y, 1, 1))
        info.tree = true;

    if (Ext::InRange(n, _grassSpawnElevation) && Ext::InRange(g, _grassElevation)) info.grass = true;

    if (Ext::InRange(b, Ext::Part(_bigObstacleElevation, false))) {
        // These objects reach back from their anchor: a 7 x 7 at (8, 8) claims 2 to 8 on both
        // axes. Cells behind were built earlier, and those already holding a claiming object make
        // the test fail.
        if (GetBigObjectPlacement(x - 6, y - 6, 7, 7)) info.obstacle = 0;
        else if (GetBigObjectPlacement(x - 5, y - 5, 6, 6)) info.obstacle = 1;
    } else if (Ext::InRange(b, Ext::Part(_bigObstacleElevation, true)) && GetBigObjectPlacement(x - 4, y - 4, 5, 5)) {
        info.obstacle = 2;
    }

    if (Ext::InRange(e, _enemySecondaryElevation)) {
        if (GetBigObjectPlacement(x - 2, y, 3, 1)) info.enemy = 1;
        else if (GetBigObjectPlacement(x, y - 2, 1, 3)) info.enemy = 2;
    }

    if (Ext::InRange(p, _pickupElevation) && !Ext::InRange(t, _treesElevation) && GetBigObjectPlacement(x, y, 1, 1)) {
        MapGenerator* map = MapGenerator::Instance.Get();
        eng::Vec3 global(static_cast<float>(_chunkX * 15 + x), 0, static_cast<float>(_chunkY * 15 + y));
        // A taken pickup is not shown, but its cell stays claimed, so a rebuilt chunk puts no
        // other object in its place.
        info.pickup = !(map && map->PickupTakenHere(global));
        _map[x][y] = -1;
    } else if (Ext::InRange(p, _1x1propsElevation) && GetBigObjectPlacement(x, y, 1, 1)) {
        info.obstacle = 6;
    }

    if (Ext::InRange(m, _2x2propsElevation)) {
        if (GetBigObjectPlacement(x - 1, y - 1, 2, 2)) info.obstacle = 4;
    } else if (Ext::InRange(m, _2x3propsElevation) && GetBigObjectPlacement(x - 1, y - 2, 2, 3)) {
        info.obstacle = 5;
    }
    return info;
}

// Returns true where an enemy must be kept out.
bool ChunkGenerator::EnemyFreeCell(int x, int y, int enemy) const {
    // Any cell of the enemy's footprint on or beside the run-up keeps it out.
    if (MapGenerator* map = MapGenerator::Instance.Get(); map && map->startPathClearance > 0) {
        const int gx = _chunkX * _chunkSize + x, gy = _chunkY * _chunkSize + y;
        for (int k = 0; k < (enemy == 0 ? 1 : 3); ++k)
            if (map->OnStartPath(gx - (enemy == 1 ? k : 0), gy - (enemy == 2 ? k : 0))) return true;
    }
    const int S = _chunkSize;
    if (_chunkX == 0 && _chunkY == 0) return x <= 2 && y <= 2;
    // With 15 cells, x > 12 means columns 13 and 14, which are world columns -2 and -1. They
    // continue columns 0 to 2 of the next chunk across the origin.
    if (_chunkX == -1 && _chunkY == 0) return x > S - 3 || y <= 2;
    if (_chunkX == 0 && _chunkY == -1) return x <= 2 || y > S - 3;
    if (_chunkX == -1 && _chunkY == -1) return x > S - 3 || y > S - 3;
    return false;
}

eng::Node* ChunkGenerator::InstantiateObject(BlockType type, eng::Vec3 position) {
    WorldObjects* world = WorldObjects::Instance.Get();
    if (!world) return nullptr;
    eng::Node* node = world->InstantiateLocal(type, position, GetNode());
    if (!node) return nullptr;
    // Teardown and ToggleColliders know only the nodes listed here.
    chunkBlocks.push_back(node);
    return node;
}

// The limit counts cells, not nodes, and the wait comes once it is exceeded: 7 gives eight cells
// per step. INT_MAX is never exceeded, so the immediate build has no waits.
void ChunkGenerator::GenerateChunk() { buildRoutine_ = StartRoutine(GenerationRoutine(7)); }
void ChunkGenerator::GenerateChunkImmediate() { buildRoutine_ = StartRoutine(GenerationRoutine(INT_MAX)); }

eng::Routine ChunkGenerator::GenerationRoutine(int maxBlocksPerFrame) {
    int blocksThisFrame = 0;
    SessionManager* session = SessionManager::Instance.Get();
    const bool screenshot = session && session->ScreenshotMode;
    // The order matters: the mountain block must be reserved at (0, 0) before other cells claim
    // parts of it and before (9, 9) is reached.
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            const ChunkInfo c = GetChunkInfo(x, y, false);
            // An elevation of 1 puts the floor at 2 with the default range, and water at -0.2 lies
            // at -0.4.
            const float h = c.elevation * elevationRange;
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);

            // Lifts the snake onto the start cell when the first chunks are
            // built while the countdown holds the game still.
            if (_chunkX == 0 && _chunkY == 0 && x == 0 && y == 0 && eng::Time::TimeScale() == 0.0f)
                if (MapGenerator* map = MapGenerator::Instance.Get())
                    if (eng::Node* player = map->_player.Get())
                        player->SetPosition(player->Position() + eng::Vec3(0, c.elevation, 0));

            if (eng::Node* floor = InstantiateObject(c.block, {fx, h, fy}))
                if (c.rotationAngle >= 0) floor->SetLocalRotation(eng::math::TurnY(c.rotationAngle));
            if (c.tree)
                if (eng::Node* tree = InstantiateObject(BlockType::Tree, {fx, c.elevation + 0.47f, fy}))
                    tree->SetLocalRotation(eng::math::TurnY(static_cast<float>(eng::Random::Range(0, 360))));
            if (c.grass) InstantiateObject(BlockType::Grass, {fx, c.elevation + 1, fy});
            // Screenshot mode leaves out pickups and enemies only here, after their cells were
            // claimed, so the rest of the layout stays the same.
            if (c.pickup && !screenshot) InstantiateObject(BlockType::Pickup, {fx, c.elevation + 1, fy});
            if (c.enemy != -1 && !screenshot && !EnemyFreeCell(x, y, c.enemy))
                InstantiateObject(static_cast<BlockType>(9 + c.enemy), {fx, h + 0.6f, fy});
            if (c.obstacle != -1) {
                // The offset 12 maps obstacle 0 to BigObstacle7x7, 3 to BigObstacle10x10 and 6 to
                // Extra1x1Props.
                eng::Node* obstacle = InstantiateObject(static_cast<BlockType>(12 + c.obstacle), {fx, h, fy});
                if (obstacle && c.obstacle == 6)
                    obstacle->SetLocalRotation(eng::math::TurnY(90.0f * static_cast<float>(eng::Random::Range(0, 4))));
                // The random mountain is anchored at the far corner (9, 9) of its
                // reserved block: turned about its anchor it covers that block
                // instead of spilling into the next chunks.
                if (obstacle && c.obstacle == 3 && _map[x][y] == -2) obstacle->SetLocalRotation(eng::math::TurnY(180));
            }
            ++blocksThisFrame;
            if (blocksThisFrame > maxBlocksPerFrame) {
                blocksThisFrame = 0;
                co_await eng::NextFrame{};
            }
        }
    }
}

void ChunkGenerator::DestroyChunk() {
    // A build still running would append to chunkBlocks while the teardown walks it.
    StopRoutine(buildRoutine_);  // a chunk being torn down builds no further
    StartRoutine(DestroyChunkRoutine(15));
}

void ChunkGenerator::DestroyChunkImmediate() {
    StopRoutine(buildRoutine_);
    StartRoutine(DestroyChunkRoutine(INT_MAX));
}

eng::Routine ChunkGenerator::DestroyChunkRoutine(int maxBlocksPerFrame) {
    int blocksThisFrame = 0;
    for (size_t i = 0; i < chunkBlocks.size(); ++i) {
        // Giving back a long list need not wait on each node in turn.
        eng::Node::PrefetchAhead(chunkBlocks, i);
        if (WorldObjects* world = WorldObjects::Instance.Get()) world->DestroyObject(chunkBlocks[i]);
        ++blocksThisFrame;
        if (blocksThisFrame > maxBlocksPerFrame) {
            blocksThisFrame = 0;
            co_await eng::NextFrame{};
        }
    }
    // Comes last because the blocks were created under this node and must be handed back before it
    // goes.
    eng::SceneGraph::Current()->Remove(GetNode());
    co_await eng::NextFrame{};
}

// Affects only blocks that exist now and carry a box collider; those built later keep their own
// setting.
void ChunkGenerator::ToggleColliders(bool state) {
    for (eng::Node* n : chunkBlocks)
        if (auto* box = n->GetComponent<eng::BoxCollider>()) box->enabled = state;
}

}  // namespace tarrowin
