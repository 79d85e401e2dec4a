#pragma once
// Keeps this node (the camera) at the offset it had from `follow` (the
// snake's head) when it was created: no turning, no easing, so after an
// origin shift the camera jumps with the head and the view is unchanged.
#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class FollowObject : public eng::ComponentOf<FollowObject> {
public:
    eng::Ref<eng::Node> follow;  // may be empty: then this node stays put
    eng::Vec3 offset{0, 0, 0};   // follow's position minus this node's, measured on creation

    void Awake() override;
    void Update() override;
    void RemapReferences(const eng::CloneMap& map) override;
};

}  // namespace tarrowin
