#pragma once
// Draws a mesh with a list of materials at its node's world transform. The
// first material is the main one: it decides the batch the renderer is drawn
// in. Materials are shared; MaterialInstance() gives this renderer its own
// copy so a colour change on one snake piece leaves the others alone.
#include <cstdint>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace eng {

class MeshRenderer final : public ComponentOf<MeshRenderer> {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshRef mesh, MaterialRef material);
    // A copy shares the mesh and materials (an instance too, until the copy
    // asks for its own) and joins its batch when it wakes.
    MeshRenderer(const MeshRenderer& o);
    MeshRenderer& operator=(const MeshRenderer&) = delete;
    ~MeshRenderer() override;

    void Awake() override;
    // Parked renderers leave their batch; a new parent may mean a new group.
    void OnHierarchyChanged() override;

    bool castShadows = true;
    bool receiveShadows = true;

    const MeshRef& GetMesh() const { return mesh_; }
    void SetMesh(MeshRef mesh);

    // The main material; empty when the list is empty.
    const MaterialRef& SharedMaterial() const;
    void SetSharedMaterial(MaterialRef material);
    const std::vector<MaterialRef>& SharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialRef> materials);

    // This renderer's own copy of the main material, made on the first call
    // (named "<name> (Instance)"); empty when there is no main material.
    Material* MaterialInstance();
    bool HasMaterialInstance() const { return instanced_; }

    // Enabled, on an active node that is not parked, with a mesh and a main
    // material.
    bool IsVisible() const;
    // The batch this renderer is drawn in, or -1 (brought up to date first).
    int32_t BatchIndex() const;

private:
    friend class RenderRegistry;
    struct BatchSlot {
        int32_t batch = -1;
        int32_t index = -1;
        BatchSlot() = default;
        BatchSlot(const BatchSlot&) {}
        BatchSlot& operator=(const BatchSlot&) { return *this; }
    };
    // Files it anew (now or when the batches are next read).
    void Rebatch(bool moved = false);

    MeshRef mesh_;
    std::vector<MaterialRef> materials_;
    bool instanced_ = false;
    BatchSlot batch_;
    // Its place on the registry's list of renderers to file anew, or -1.
    struct StaleSlot {
        int32_t index = -1;
        StaleSlot() = default;
        StaleSlot(const StaleSlot&) {}
        StaleSlot& operator=(const StaleSlot&) { return *this; }
    };
    StaleSlot stale_;
};

}  // namespace eng
