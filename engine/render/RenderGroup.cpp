#include "engine/render/RenderGroup.h"

#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace eng {

void RenderGroup::OnDestroy() {
    // Renderers below that outlive the group move to the next one up; when
    // the node goes, they go with it.
    leaving_ = true;
    if (!GetNode()->PendingRemoval()) Regroup();
}

void RenderGroup::Awake() { Regroup(); }

void RenderGroup::Regroup() {
    std::vector<MeshRenderer*> renderers;
    GetNode()->GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers) r->OnHierarchyChanged();
}

const RenderGroup* RenderGroup::Of(const Node* node) {
    for (const Node* n = node; n; n = n->Parent())
        if (const RenderGroup* g = n->GetComponent<RenderGroup>())
            if (g->Awoken() && !g->leaving_) return g;
    return nullptr;
}

}  // namespace eng
