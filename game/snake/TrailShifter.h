#pragma once
// Keeps the snake's trail in step with the floating origin: the trail's
// points are world positions, so when the world shifts every point moves by
// the same offset and the ribbon keeps its shape instead of jumping.
#include "engine/core/MathTypes.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class TrailShifter final : public eng::ComponentOf<TrailShifter> {
public:
    eng::Ref<eng::TrailRenderer> trail;  // empty: the one on this node

    void Start() override;
    void RemapReferences(const eng::CloneMap& map) override;

    // Adds `shift` to every trail point's position, oldest first.
    void ShiftTrail(eng::Vec3 shift);

private:
    eng::TrailRenderer* Trail();
};

}  // namespace tarrowin
