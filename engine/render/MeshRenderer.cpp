/*
 * Holds one renderer's mesh and materials and reports changes to RenderRegistry, which files
 * renderers in batches by mesh and main material. The setters, hierarchy changes and the first
 * MaterialInstance call all end in Rebatch, which passes nothing on before the renderer has
 * awoken.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderRegistry.h"
#include "engine/scene/Node.h"

namespace eng {

MeshRenderer::MeshRenderer(MeshRef mesh, MaterialRef material) : mesh_(std::move(mesh)) {
    if (material) materials_.push_back(std::move(material));
}

// instanced_ is left false on purpose: the copy still points at the source's instance, so its
// first MaterialInstance call must clone rather than recolour both.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : ComponentOf<MeshRenderer>(o),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows),
      mesh_(o.mesh_),
      materials_(o.materials_) {}

// The registry keeps raw pointers, so the renderer must leave both its batch and the stale list
// before it goes.
MeshRenderer::~MeshRenderer() { RenderRegistry::Get().Forget(this); }

void MeshRenderer::Awake() { Rebatch(); }

void MeshRenderer::OnHierarchyChanged() { Rebatch(true); }  // parked, or a new group

int32_t MeshRenderer::BatchIndex() const {
    RenderRegistry::Get().BringUpToDate();
    return batch_.batch;
}

void MeshRenderer::SetMesh(MeshRef mesh) {
    mesh_ = std::move(mesh);
    Rebatch();
}

const MaterialRef& MeshRenderer::SharedMaterial() const {
    static const MaterialRef none;
    return materials_.empty() ? none : materials_.front();
}

void MeshRenderer::SetSharedMaterial(MaterialRef material) {
    if (materials_.empty()) materials_.push_back(std::move(material));
    else materials_.front() = std::move(material);
    // The new material may be shared with others, so the next MaterialInstance call has to clone
    // again.
    instanced_ = false;
    Rebatch();
}

void MeshRenderer::SetSharedMaterials(std::vector<MaterialRef> materials) {
    materials_ = std::move(materials);
    instanced_ = false;
    Rebatch();
}

Material* MeshRenderer::MaterialInstance() {
    if (materials_.empty() || !materials_.front()) return nullptr;
    if (!instanced_) {
        auto copy = std::make_shared<Material>(*materials_.front());
        copy->name += " (Instance)";
        materials_.front() = std::move(copy);
        instanced_ = true;
        // The clone has a new address, and batches are keyed by address, so the renderer leaves
        // the batch it shared.
        Rebatch();
    }
    return materials_.front().get();
}

bool MeshRenderer::IsVisible() const {
    return mesh_ && SharedMaterial() && IsActiveAndEnabled() && !GetNode()->Parked();
}

void MeshRenderer::Rebatch(bool moved) {
    // Template renderers never wake and are never drawn.
    if (Awoken()) RenderRegistry::Get().Changed(this, moved);
}

}  // namespace eng
