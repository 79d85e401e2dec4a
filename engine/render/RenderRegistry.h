#pragma once
// What the backend walks each frame: mesh renderers grouped into batches by
// (mesh, main material) so one instanced draw covers a batch, and flat lists
// of the live cameras, canvases, 3D texts and trails. Components join when
// they wake and leave when they are destroyed, so nothing here points at a
// removed object. Joining and leaving are O(1) swaps; walking allocates
// nothing.
//
// Listed does not mean drawn: the backend still skips components that are
// disabled or under an inactive node (IsActiveAndEnabled). Renderers on
// parked nodes are not listed at all.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace eng {

class Mesh;
class Material;
class MeshRenderer;
class Camera;
class Canvas;
class TextMesh;
class TrailRenderer;
class RenderGroup;

// Where a component sits in a registry list. A copy (a template being
// instantiated) starts unlisted, since the copy joins on its own Awake.
struct ListSlot {
    int32_t index = -1;
    uint64_t order = 0;  // when it joined, for stable "first one" lookups
    ListSlot() = default;
    ListSlot(const ListSlot&) {}
    ListSlot& operator=(const ListSlot&) { return *this; }
    bool Listed() const { return index >= 0; }
};

template <class T> class LiveList {
public:
    struct Entry {
        T* item;
        ListSlot* slot;
    };
    void Add(T* item, ListSlot& slot) {
        if (slot.Listed()) return;
        slot.index = static_cast<int32_t>(entries_.size());
        slot.order = ++joined_;
        entries_.push_back({item, &slot});
    }
    void Remove(ListSlot& slot) {
        if (!slot.Listed()) return;
        const size_t i = size_t(slot.index);
        entries_[i] = entries_.back();
        entries_[i].slot->index = static_cast<int32_t>(i);
        entries_.pop_back();
        slot.index = -1;
    }
    size_t Size() const { return entries_.size(); }
    T* At(size_t i) const { return entries_[i].item; }
    uint64_t OrderAt(size_t i) const { return entries_[i].slot->order; }

private:
    std::vector<Entry> entries_;
    uint64_t joined_ = 0;
};

// All renderers drawing one mesh with one main material.
struct MeshBatch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    std::vector<MeshRenderer*> renderers;  // empty: a free batch, skip it
    std::vector<const RenderGroup*> groups;  // each renderer's group, or null
};

class RenderRegistry {
public:
    static RenderRegistry& Get();

    // Indexes are stable while a batch has members; empty batches are reused.
    const std::vector<MeshBatch>& Batches() const { return batches_; }
    size_t LiveBatchCount() const { return lookup_.size(); }
    const LiveList<Camera>& Cameras() const { return cameras_; }
    const LiveList<Canvas>& Canvases() const { return canvases_; }
    const LiveList<TextMesh>& TextMeshes() const { return textMeshes_; }
    const LiveList<TrailRenderer>& Trails() const { return trails_; }

private:
    friend class MeshRenderer;
    friend class Camera;
    friend class Canvas;
    friend class TextMesh;
    friend class TrailRenderer;
    RenderRegistry();

    struct Key {
        const Mesh* mesh;
        const Material* material;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>{}(k.mesh) * 31u ^ std::hash<const void*>{}(k.material);
        }
    };

    // Moves the renderer into the batch of (mesh, material); null for either
    // takes it out of every batch.
    void Rebatch(MeshRenderer* r, const Mesh* mesh, const Material* material);
    void Unbatch(MeshRenderer* r);

    std::vector<MeshBatch> batches_;
    std::vector<int32_t> freeBatches_;
    std::unordered_map<Key, int32_t, KeyHash> lookup_;
    // Keys of emptied batches, kept for the next new pair: pool objects come
    // and go with every chunk, and their pairs with them, and a key made
    // anew would take a map node from the heap each time.
    std::vector<std::unordered_map<Key, int32_t, KeyHash>::node_type> spareKeys_;
    LiveList<Camera> cameras_;
    LiveList<Canvas> canvases_;
    LiveList<TextMesh> textMeshes_;
    LiveList<TrailRenderer> trails_;
};

}  // namespace eng
