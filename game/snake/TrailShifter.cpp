/*
 * Two independent helpers for the trail: one rewrites the points already laid when the origin
 * moves, the other places its node each frame from the head's x and z and the ground height
 * PlayerController last recorded.
 */
#include "game/snake/TrailShifter.h"

#include "engine/scene/Node.h"
#include "game/snake/PlayerController.h"

namespace tarrowin {

void TrailShifter::Start() { Trail(); }

void TrailShifter::RemapReferences(const eng::CloneMap& map) { trail = map.Map(trail); }

eng::TrailRenderer* TrailShifter::Trail() {
    // An origin shift may come before this component's first frame.
    if (!trail && GetNode()) trail = GetNode()->GetComponent<eng::TrailRenderer>();
    return trail.Get();
}

void TrailShifter::ShiftTrail(eng::Vec3 shift) {
    eng::TrailRenderer* t = Trail();
    if (!t) return;
    for (int i = 0; i < t->PositionCount(); ++i) t->SetPosition(i, t->GetPosition(i) + shift);
}

void TrailOnGround::Update() {
    const PlayerController* p = head.Get();
    eng::Node* self = GetNode();
    // Until a ground is found lastGroundHeight is only its initial 0, so the node stays where it
    // is.
    if (!p || !p->groundFound || !self) return;
    const eng::Vec3 at = p->GetNode()->Position();
    self->SetPosition({at.x, p->lastGroundHeight + lift, at.z});
}

void TrailOnGround::RemapReferences(const eng::CloneMap& map) { head = map.Map(head); }

}  // namespace tarrowin
