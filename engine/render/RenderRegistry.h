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
//
// Renderers may change batch lazily: a change (woken, parked, re-parented, a
// new mesh or material) only notes the renderer, and the batches are brought
// up to date when they are next read. Pool nodes go to a chunk and back many
// times between two frames, and a headless run never reads the batches. A
// backend that draws every frame files at once instead (FileAtOnce), which
// keeps the order of the copies in a batch, and so its pictures, exactly as
// the changes made it.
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
    // Reading them brings them up to date first.
    const std::vector<MeshBatch>& Batches() {
        BringUpToDate();
        return batches_;
    }
    size_t LiveBatchCount() {
        BringUpToDate();
        return lookup_.size();
    }
    // Files every renderer noted since the last call in the batch it belongs
    // to now.
    void BringUpToDate();
    // From now on each change is filed as it happens (what was noted is
    // filed first); false goes back to noting.
    void FileAtOnce(bool atOnce);
    bool FilesAtOnce() const { return atOnce_; }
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

    // The renderer's batch or group may have changed: filed now or noted.
    // `moved`: re-parented or parked, so a new group is possible.
    void Changed(MeshRenderer* r, bool moved);
    void MarkStale(MeshRenderer* r);
    // A renderer going away: out of its batch and off the list of changes.
    void Forget(MeshRenderer* r);
    // Files one renderer where it belongs now; a renderer that stays in its
    // batch keeps its place there.
    void Refile(MeshRenderer* r);
    // Moves the renderer into the batch of (mesh, material); null for either
    // takes it out of every batch.
    void Rebatch(MeshRenderer* r, const Mesh* mesh, const Material* material);
    void Unbatch(MeshRenderer* r);
    // Drops the emptied places of `stale_` (their renderers went).
    void CompactStale();

    std::vector<MeshBatch> batches_;
    std::vector<int32_t> freeBatches_;
    std::unordered_map<Key, int32_t, KeyHash> lookup_;
    // Keys of emptied batches, kept for the next new pair: pool objects come
    // and go with every chunk, and their pairs with them, and a key made
    // anew would take a map node from the heap each time.
    std::vector<std::unordered_map<Key, int32_t, KeyHash>::node_type> spareKeys_;
    // Renderers noted since the batches were last brought up to date, in the
    // order noted; a renderer that went leaves a null behind.
    std::vector<MeshRenderer*> stale_;
    size_t staleLive_ = 0;
    bool atOnce_ = false;
    LiveList<Camera> cameras_;
    LiveList<Canvas> canvases_;
    LiveList<TextMesh> textMeshes_;
    LiveList<TrailRenderer> trails_;
};

}  // namespace eng
