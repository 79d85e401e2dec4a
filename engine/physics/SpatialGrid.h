#pragma once
// The broadphase: a uniform grid of square cells over x and z, found through
// a hash of the cell coordinates, so parked colliders 1000 units away sit in
// a cell of their own and cost a query near the play area nothing. Height is
// not gridded: the world is a floor with things on it.
//
// Each proxy (a collider's world box) is listed in every cell its box
// touches, up to kMaxCellsPerProxy cells, with a copy of its box and its
// layer bits, so a ray tests a cell's boxes in one run through memory; each
// cell also keeps the layers of all it holds, so a ray on other layers
// passes the cell by without reading an entry; a larger box goes to a
// short list that every ray tests. Placing, moving and removing a proxy are O(cells it
// touches) with no search. A cell left empty is taken for the next new
// cell, so the grid holds about as many cells as the colliders cover at
// once, however far they travel over a session; after warm-up nothing
// allocates.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics/Geometry.h"

namespace eng {

class SpatialGrid {
public:
    static constexpr int kMaxCellsPerProxy = 16;

    struct Entry {
        Aabb box;
        uint32_t id;
        uint32_t layers;  // the proxy's layer bits (a LayerMask's)
    };

    explicit SpatialGrid(float cellSize);
    void Reserve(size_t proxies, size_t cells);

    // Lists proxy `id` for world box `box` on `layers`, moving it if it was
    // listed before; an empty or non-finite box takes it off the grid. True
    // when the proxy changed cells (or lists).
    bool Place(uint32_t id, const Aabb& box, uint32_t layers = ~0u);
    void Remove(uint32_t id);
    bool InCells(uint32_t id) const { return id < footprints_.size() && footprints_[id].kind == kCells; }
    const std::vector<uint32_t>& LargeProxies() const { return large_; }
    // Asks for a proxy's footprint ahead of placing it.
    void Prefetch(uint32_t id) const {
        if (id < footprints_.size()) __builtin_prefetch(&footprints_[id]);
    }

    // The box around every proxy listed in cells: rays are clipped to it.
    void SetOccupied(const Aabb& box);

    // Calls visit(const Entry* entries, size_t count) for each cell the ray
    // o + t * dir (unit dir) crosses for t in [0, maxT] that holds something
    // on `layers`, nearest first, and stops once the next cell starts beyond
    // `limit` (read after each visit, so a closest-hit search can shrink
    // it). Returns the cells looked up.
    template <class Visit>
    uint32_t WalkRay(const Ray& ray, float maxT, const float& limit, uint32_t layers, Visit&& visit) const;

    float CellSize() const { return cellSize_; }
    size_t CellCount() const { return cells_.size(); }
    // Entries in the cell around a world point (tests and tuning).
    size_t CountAt(float x, float z) const;

private:
    enum Kind : uint8_t { kNone, kCells, kLarge };
    struct Rect {
        int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool operator==(const Rect&) const = default;
    };
    // Where a proxy is listed: a cell and its place in that cell's entries.
    struct Listing {
        uint32_t cell, slot;
    };
    // On a line of its own, which holds the first five listings with the
    // rest: moving a small proxy, or fixing up the one that took its slot,
    // touches one line.
    struct alignas(64) Footprint {
        Kind kind = kNone;
        uint8_t count = 0;
        Rect rect;
        uint32_t largeSlot = 0;
        Listing at[kMaxCellsPerProxy];
    };
    struct Cell {
        uint64_t key;
        std::vector<Entry> entries;
        bool spare = false;   // listed in spare_ (it may have filled again since)
        uint32_t layers = 0;  // every entry's layers, or'ed (may hold a bit no entry has any more)
    };
    struct Bucket {
        uint64_t key = 0;
        int32_t cell = -1;
    };

    int32_t CellCoord(float v) const;
    Rect RectOf(const Aabb& box) const;
    static uint64_t Key(int32_t x, int32_t z) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(z); }
    // Both halves of the key reach the low bits the table uses.
    static size_t Hash(uint64_t key) {
        key ^= key >> 31;
        key *= 0x9E3779B97F4A7C15ull;
        return size_t(key ^ (key >> 29));
    }
    int32_t Find(int32_t x, int32_t z) const;
    uint32_t FindOrAdd(int32_t x, int32_t z);
    void Rehash(size_t buckets);
    void EraseKey(uint64_t key);
    void Unlist(uint32_t id);
    void RecountLayers(Cell& cell);

    float cellSize_;
    float invCellSize_;
    std::vector<Footprint> footprints_;  // by proxy id
    std::vector<Cell> cells_;
    std::vector<Bucket> buckets_;  // open addressing, power-of-two size
    std::vector<uint32_t> large_;
    std::vector<uint32_t> spare_;  // cells that were left empty, newest last
    Aabb occupied_;
    Rect occupiedCells_;
};

template <class Visit>
uint32_t SpatialGrid::WalkRay(const Ray& ray, float maxT, const float& limit, uint32_t layers, Visit&& visit) const {
    if (occupied_.IsEmpty()) return 0;
    float t0;
    if (!RayAabb(ray.origin, ray.invDir, occupied_, 0.0f, maxT, &t0)) return 0;
    // The exit from the occupied box bounds the walk.
    Vec3 t1v = glm::max((occupied_.min - ray.origin) * ray.invDir, (occupied_.max - ray.origin) * ray.invDir);
    const float t1 = std::min(std::min(t1v.x, t1v.z), std::min(t1v.y, maxT));

    const Vec3 p = ray.origin + ray.dir * t0;
    int32_t cx = std::clamp(CellCoord(p.x), occupiedCells_.x0, occupiedCells_.x1);
    int32_t cz = std::clamp(CellCoord(p.z), occupiedCells_.z0, occupiedCells_.z1);
    const int32_t sx = ray.dir.x > 0 ? 1 : (ray.dir.x < 0 ? -1 : 0);
    const int32_t sz = ray.dir.z > 0 ? 1 : (ray.dir.z < 0 ? -1 : 0);
    // A hard stop so that no ray, however long, walks without end.
    constexpr uint32_t kMaxCells = 1u << 20;
    uint32_t looked = 0;
    while (looked < kMaxCells) {
        ++looked;
        int32_t c = Find(cx, cz);
        if (c >= 0) {
            const Cell& cell = cells_[size_t(c)];
            if ((cell.layers & layers) && !cell.entries.empty()) visit(cell.entries.data(), cell.entries.size());
        }
        // Boundaries from the integer cell each step: no drift on long rays.
        float tx = sx == 0 ? kInfiniteDistance
                           : (float(sx > 0 ? int64_t(cx) + 1 : int64_t(cx)) * cellSize_ - ray.origin.x) * ray.invDir.x;
        float tz = sz == 0 ? kInfiniteDistance
                           : (float(sz > 0 ? int64_t(cz) + 1 : int64_t(cz)) * cellSize_ - ray.origin.z) * ray.invDir.z;
        float next = tx < tz ? tx : tz;
        if (!(next <= t1) || next > limit) break;
        if (tx <= tz) {
            cx += sx;
            if (cx < occupiedCells_.x0 || cx > occupiedCells_.x1) break;
        } else {
            cz += sz;
            if (cz < occupiedCells_.z0 || cz > occupiedCells_.z1) break;
        }
    }
    return looked;
}

}  // namespace eng
