/*
 * Bins proxy boxes into hashed grid cells and keeps the listing current as boxes move. Place turns
 * a box into a rectangle of cells, drops the old listings through Unlist and appends an entry to
 * each new cell, or puts the id on the large list. Footprints and cells point at each other: a
 * footprint holds cell and slot numbers, an entry holds the proxy id, and both sides must change
 * together. Cells are never erased, only given a new key, so their indices stay valid.
 */
#include "engine/physics/SpatialGrid.h"

namespace eng {
namespace {
// Boxes grow by this much before they are binned, so that a ray passing a
// cell corner within rounding error still finds what touches the corner.
constexpr float kPad = 1e-3f;
constexpr float kCoordLimit = 1073741824.0f;  // 2^30 cells either way
}  // namespace

SpatialGrid::SpatialGrid(float cellSize)
    : cellSize_(cellSize > 0 && std::isfinite(cellSize) ? cellSize : 2.0f), invCellSize_(1.0f / cellSize_) {
    Rehash(64);
}

void SpatialGrid::Reserve(size_t proxies, size_t cells) {
    footprints_.reserve(proxies);
    large_.reserve(64);
    cells_.reserve(cells);
    spare_.reserve(cells);
    // Doubling from 64 keeps the size a power of two, which the masks need, and at least twice the
    // cells: 100 cells ask for 200 and get 256.
    size_t buckets = 64;
    while (buckets < cells * 2) buckets *= 2;
    if (buckets > buckets_.size()) Rehash(buckets);
}

int32_t SpatialGrid::CellCoord(float v) const {
    float c = v * invCellSize_;
    if (!(c > -kCoordLimit)) c = -kCoordLimit;  // NaN lands here too
    if (c > kCoordLimit) c = kCoordLimit;
    int32_t i = static_cast<int32_t>(c);
    // -0.5 truncates to 0, which is above it, so the result is -1; -1.0 stays -1.
    return float(i) > c ? i - 1 : i;  // floor, without a library call
}

SpatialGrid::Rect SpatialGrid::RectOf(const Aabb& b) const {
    // The relative part takes over far out: near 100000 floats are about 0.008 apart, so adding
    // kPad alone would change nothing, while 1e-6 of the coordinate adds 0.1.
    return {CellCoord(b.min.x - kPad - std::fabs(b.min.x) * 1e-6f), CellCoord(b.min.z - kPad - std::fabs(b.min.z) * 1e-6f),
            CellCoord(b.max.x + kPad + std::fabs(b.max.x) * 1e-6f), CellCoord(b.max.z + kPad + std::fabs(b.max.z) * 1e-6f)};
}

int32_t SpatialGrid::Find(int32_t x, int32_t z) const {
    const uint64_t key = Key(x, z);
    const size_t mask = buckets_.size() - 1;
    // Ends only because some bucket is free; FindOrAdd keeps the table at most half full.
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        const Bucket& b = buckets_[i];
        if (b.cell < 0) return -1;
        if (b.key == key) return b.cell;
    }
}

uint32_t SpatialGrid::FindOrAdd(int32_t x, int32_t z) {
    if (int32_t c = Find(x, z); c >= 0) return uint32_t(c);
    const uint64_t key = Key(x, z);
    // An empty cell elsewhere takes the new place: no footprint lists it.
    uint32_t cell = UINT32_MAX;
    // A spare cell may have filled again, so those popped with entries are dropped from the list;
    // clearing the flag lets Unlist list them again later.
    while (!spare_.empty() && cell == UINT32_MAX) {
        const uint32_t c = spare_.back();
        spare_.pop_back();
        cells_[c].spare = false;
        if (cells_[c].entries.empty()) cell = c;
    }
    if (cell != UINT32_MAX) {
        // The old key must go while the cell still holds it, or its bucket would lead lookups of
        // the old place to this cell.
        EraseKey(cells_[cell].key);
        cells_[cell].key = key;
    } else {
        // Grow before the cell is appended: Rehash inserts all of cells_, and the new one gets its
        // bucket below.
        if ((cells_.size() + 1) * 2 > buckets_.size()) Rehash(buckets_.size() * 2);
        cell = static_cast<uint32_t>(cells_.size());
        cells_.push_back({key, {}});
        cells_.back().entries.reserve(8);
    }
    const size_t mask = buckets_.size() - 1;
    size_t i = Hash(key) & mask;
    while (buckets_[i].cell >= 0) i = (i + 1) & mask;
    buckets_[i] = {key, int32_t(cell)};
    return cell;
}

void SpatialGrid::Rehash(size_t count) {
    buckets_.assign(count, Bucket{});
    const size_t mask = count - 1;
    for (size_t c = 0; c < cells_.size(); ++c) {
        size_t i = Hash(cells_[c].key) & mask;
        while (buckets_[i].cell >= 0) i = (i + 1) & mask;
        buckets_[i] = {cells_[c].key, int32_t(c)};
    }
}

// Linear probing without tombstones: the entries after the erased one
// that would no longer be reached from their home bucket move back.
void SpatialGrid::EraseKey(uint64_t key) {
    const size_t mask = buckets_.size() - 1;
    size_t i = Hash(key) & mask;
    while (buckets_[i].key != key || buckets_[i].cell < 0) {
        if (buckets_[i].cell < 0) return;
        i = (i + 1) & mask;
    }
    for (size_t j = i;;) {
        j = (j + 1) & mask;
        if (buckets_[j].cell < 0) break;
        const size_t home = Hash(buckets_[j].key) & mask;
        // An entry may stay only if its home lies after the hole, up to j, counted round the end.
        // In 64 buckets with the hole at 62 and j at 1, home 63 stays, while home 60 moves into
        // the hole.
        const bool reachable = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (reachable) continue;
        buckets_[i] = buckets_[j];
        i = j;
    }
    buckets_[i] = Bucket{};
}

// Exact again after a leaving entry: a cell holds a handful.
void SpatialGrid::RecountLayers(Cell& cell) {
    uint32_t layers = 0;
    for (const Entry& e : cell.entries) layers |= e.layers;
    cell.layers = layers;
}

void SpatialGrid::Unlist(uint32_t id) {
    Footprint& f = footprints_[id];
    if (f.kind == kCells) {
        for (int k = 0; k < f.count; ++k) {
            const uint32_t c = f.at[k].cell;
            Cell& cell = cells_[c];
            std::vector<Entry>& entries = cell.entries;
            const uint32_t slot = f.at[k].slot;
            const uint32_t moved = entries.back().id;
            // Read before the slot is overwritten. Bits 0110 leaving and 0111 moving in need no
            // recount; with 1000 leaving the cell may have lost a layer.
            const uint32_t gone = entries[slot].layers;
            entries[slot] = entries.back();
            entries.pop_back();
            // The entry that took the slot stays: when it has every layer
            // of the one leaving, the cell's layers are what they were.
            if (slot >= entries.size() || (gone & ~entries[slot].layers) != 0) RecountLayers(cell);
            if (entries.empty() && !cell.spare) {
                cell.spare = true;
                spare_.push_back(c);
            }
            if (slot < entries.size()) {
                Footprint& m = footprints_[moved];
                for (int j = 0; j < m.count; ++j)
                    if (m.at[j].cell == c) {
                        m.at[j].slot = slot;
                        break;
                    }
            }
        }
    } else if (f.kind == kLarge) {
        const uint32_t moved = large_.back();
        large_[f.largeSlot] = moved;
        footprints_[moved].largeSlot = f.largeSlot;
        large_.pop_back();
    }
    f.kind = kNone;
    f.count = 0;
    f.rect = {};
}

bool SpatialGrid::Place(uint32_t id, const Aabb& box, uint32_t layers) {
    if (id >= footprints_.size()) footprints_.resize(id + 1);
    if (box.IsEmpty() || !IsFinite(box.min) || !IsFinite(box.max)) {
        const bool was = footprints_[id].kind != kNone;
        Unlist(id);
        return was;
    }
    const Rect r = RectOf(box);
    // Sides can reach 2^31 + 1 cells, too many for int32_t; their product, about 2^62, still fits
    // int64_t.
    const int64_t w = int64_t(r.x1) - r.x0 + 1, h = int64_t(r.z1) - r.z0 + 1;
    Footprint& f = footprints_[id];
    if (w * h > kMaxCellsPerProxy) {
        // large_ holds ids alone, so a new box or new layers leave nothing to update here.
        if (f.kind == kLarge) return false;
        Unlist(id);
        f.kind = kLarge;
        f.largeSlot = static_cast<uint32_t>(large_.size());
        large_.push_back(id);
        return true;
    }
    if (f.kind == kCells && f.rect == r) {
        for (int k = 0; k < f.count; ++k) {
            Cell& cell = cells_[f.at[k].cell];
            Entry& e = cell.entries[f.at[k].slot];
            e.box = box;
            if (e.layers != layers) {
                e.layers = layers;
                RecountLayers(cell);
            }
        }
        return false;
    }
    // Unlist needs the old cells and slots and resets kind and count, so the new ones are written
    // after it.
    Unlist(id);
    f.kind = kCells;
    f.rect = r;
    for (int32_t z = r.z0; z <= r.z1; ++z)
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            const uint32_t c = FindOrAdd(x, z);  // may grow cells_, never moves footprints_
            std::vector<Entry>& entries = cells_[c].entries;
            f.at[f.count].cell = c;
            f.at[f.count].slot = static_cast<uint32_t>(entries.size());
            ++f.count;
            entries.push_back({box, id, layers});
            cells_[c].layers |= layers;
        }
    return true;
}

void SpatialGrid::Remove(uint32_t id) {
    if (id < footprints_.size()) Unlist(id);
}

void SpatialGrid::SetOccupied(const Aabb& box) {
    occupied_ = box;
    // An empty box leaves occupiedCells_ as it was, which WalkRay does not read then.
    if (box.IsEmpty()) return;
    occupied_.min -= Vec3(kPad);
    occupied_.max += Vec3(kPad);
    occupiedCells_ = RectOf(box);
}

size_t SpatialGrid::CountAt(float x, float z) const {
    int32_t c = Find(CellCoord(x), CellCoord(z));
    return c < 0 ? 0 : cells_[size_t(c)].entries.size();
}

}  // namespace eng
