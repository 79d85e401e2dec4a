#pragma once
// Bounds the drawing of a subtree: a box, in its node's space, around
// everything drawn under that node (a chunk of the world). The backend tests
// the box against the view first and looks at the renderers inside only
// when it is in view, so a chunk behind the camera costs one test. A
// renderer belongs to its nearest group among its node and the ancestors.
//
// The box is the owner's promise: a renderer that strays outside it may be
// left out while its group is out of view.
#include <cstdint>

#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Recycler.h"

namespace eng {

// Made and removed with every streamed chunk: its storage is recycled.
class RenderGroup final : public ComponentOf<RenderGroup>, public recycle::RecycledStorage<RenderGroup> {
public:
    RenderGroup() = default;
    explicit RenderGroup(const Bounds& localBounds) : bounds(localBounds) {}
    RenderGroup(const RenderGroup& o) : ComponentOf(o), bounds(o.bounds) {}
    RenderGroup& operator=(const RenderGroup&) = delete;

    void Awake() override;
    void OnDestroy() override;

    Bounds bounds;

    // The group of the renderer on `node`: the nearest awake group on it or
    // an ancestor; null when there is none.
    static const RenderGroup* Of(const Node* node);

    // How the view being built sees the group (0 out, 1 partly, 2 wholly
    // in), worked out once per view: `viewStamp` names the view.
    mutable uint32_t viewStamp = 0;
    mutable uint8_t view = 1;

private:
    void Regroup();
    bool leaving_ = false;
};

}  // namespace eng
