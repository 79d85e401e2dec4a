#pragma once
// Keeps the snake's trail in step with the floating origin: the trail's
// points are world positions, so when the world shifts every point moves by
// the same offset and the ribbon keeps its shape instead of jumping.
#include "engine/core/MathTypes.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class PlayerController;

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

// Holds the trail's node on the ground under the head, however deep the
// head rides in it (sunk in grass and snow, high on sand and water), so the
// trail lies as a track on the ground rather than floating or buried. Goes
// before the trail renderer on its node, so the points are laid where it
// puts them.
class TrailOnGround final : public eng::ComponentOf<TrailOnGround> {
public:
    eng::Ref<PlayerController> head;
    float lift = 0.05f;  // over the ground's top, clear of its bumps

    void Update() override;
    void RemapReferences(const eng::CloneMap& map) override;
};

}  // namespace tarrowin
