#include "engine/render/RenderRegistry.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderGroup.h"
#include "engine/scene/Node.h"

namespace eng {

RenderRegistry& RenderRegistry::Get() {
    // Never destroyed: components in static scenes may leave it during exit.
    static RenderRegistry* registry = new RenderRegistry();
    return *registry;
}

namespace {
// Room made up front: distinct (mesh, material) pairs a level draws, and the
// renderers a batch starts with (a batch reused for another pair keeps what
// it grew to).
constexpr size_t kExpectedBatches = 512;
constexpr size_t kBatchStart = 32;

// Renderers a level changes between two reads of the batches: in a
// headless run, every renderer of the level.
constexpr size_t kExpectedStale = 16384;
}  // namespace

RenderRegistry::RenderRegistry() {
    batches_.reserve(kExpectedBatches);
    freeBatches_.reserve(kExpectedBatches);
    lookup_.reserve(kExpectedBatches);
    spareKeys_.reserve(kExpectedBatches);
    stale_.reserve(kExpectedStale);
}

void RenderRegistry::FileAtOnce(bool atOnce) {
    BringUpToDate();
    atOnce_ = atOnce;
}

void RenderRegistry::Changed(MeshRenderer* r, bool moved) {
    if (!atOnce_) {
        MarkStale(r);
        return;
    }
    // Parked renderers are not listed, so the frame never walks past them.
    // One that moved is listed afresh, at the end of its batch: its group
    // may have changed with the batch kept.
    const Mesh* mesh = r->mesh_.get();
    const Material* material = r->SharedMaterial().get();
    if (moved || r->GetNode()->Parked()) Unbatch(r);
    if (!r->GetNode()->Parked()) Rebatch(r, mesh, material);
}

void RenderRegistry::MarkStale(MeshRenderer* r) {
    if (r->stale_.index >= 0) return;
    // Full of the nulls of renderers that went: drop them before growing.
    if (stale_.size() == stale_.capacity() && staleLive_ < stale_.size() / 2) CompactStale();
    r->stale_.index = static_cast<int32_t>(stale_.size());
    stale_.push_back(r);
    ++staleLive_;
}

void RenderRegistry::Forget(MeshRenderer* r) {
    if (r->stale_.index >= 0) {
        // Left as a null, so no other renderer is touched on the way out.
        stale_[size_t(r->stale_.index)] = nullptr;
        r->stale_.index = -1;
        --staleLive_;
    }
    Unbatch(r);
}

void RenderRegistry::CompactStale() {
    size_t kept = 0;
    for (MeshRenderer* r : stale_)
        if (r) {
            r->stale_.index = static_cast<int32_t>(kept);
            stale_[kept++] = r;
        }
    stale_.resize(kept);
}

void RenderRegistry::BringUpToDate() {
    // In the order noted: a renderer new to a batch joins at its end.
    for (MeshRenderer* r : stale_)
        if (r) {
            r->stale_.index = -1;
            Refile(r);
        }
    stale_.clear();
    staleLive_ = 0;
}

void RenderRegistry::Refile(MeshRenderer* r) {
    // Parked renderers are not listed, so the frame never walks past them.
    const Node* node = r->GetNode();
    const Mesh* mesh = r->mesh_.get();
    const Material* material = r->SharedMaterial().get();
    if (!node || node->Parked() || !mesh || !material) {
        Unbatch(r);
        return;
    }
    const RenderGroup* group = RenderGroup::Of(node);
    if (r->batch_.batch >= 0) {
        MeshBatch& current = batches_[size_t(r->batch_.batch)];
        if (current.mesh == mesh && current.material == material) {
            current.groups[size_t(r->batch_.index)] = group;
            return;
        }
    }
    Rebatch(r, mesh, material);
}

void RenderRegistry::Rebatch(MeshRenderer* r, const Mesh* mesh, const Material* material) {
    auto& slot = r->batch_;
    if (slot.batch >= 0) {
        const MeshBatch& current = batches_[size_t(slot.batch)];
        if (current.mesh == mesh && current.material == material) return;
    }
    Unbatch(r);
    if (!mesh || !material) return;

    int32_t b;
    auto it = lookup_.find(Key{mesh, material});
    if (it != lookup_.end()) {
        b = it->second;
    } else {
        if (!freeBatches_.empty()) {
            b = freeBatches_.back();
            freeBatches_.pop_back();
        } else {
            b = static_cast<int32_t>(batches_.size());
            batches_.emplace_back();
            batches_.back().renderers.reserve(kBatchStart);
            batches_.back().groups.reserve(kBatchStart);
        }
        batches_[size_t(b)].mesh = mesh;
        batches_[size_t(b)].material = material;
        if (!spareKeys_.empty()) {
            auto key = std::move(spareKeys_.back());
            spareKeys_.pop_back();
            key.key() = Key{mesh, material};
            key.mapped() = b;
            lookup_.insert(std::move(key));
        } else {
            lookup_.emplace(Key{mesh, material}, b);
        }
    }
    MeshBatch& batch = batches_[size_t(b)];
    slot.batch = b;
    slot.index = static_cast<int32_t>(batch.renderers.size());
    batch.renderers.push_back(r);
    batch.groups.push_back(RenderGroup::Of(r->GetNode()));
}

void RenderRegistry::Unbatch(MeshRenderer* r) {
    auto& slot = r->batch_;
    if (slot.batch < 0) return;
    MeshBatch& batch = batches_[size_t(slot.batch)];
    auto& list = batch.renderers;
    const size_t i = size_t(slot.index);
    list[i] = list.back();
    list[i]->batch_.index = static_cast<int32_t>(i);
    list.pop_back();
    batch.groups[i] = batch.groups.back();
    batch.groups.pop_back();
    if (list.empty()) {
        // The mesh or material may be freed once its last renderer is gone;
        // forget the key so a new object at the same address starts clean.
        if (auto key = lookup_.extract(Key{batch.mesh, batch.material}); key && spareKeys_.size() < spareKeys_.capacity())
            spareKeys_.push_back(std::move(key));
        batch.mesh = nullptr;
        batch.material = nullptr;
        freeBatches_.push_back(slot.batch);
    }
    slot.batch = slot.index = -1;
}

}  // namespace eng
