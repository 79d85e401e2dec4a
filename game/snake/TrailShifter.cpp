#include "game/snake/TrailShifter.h"

#include "engine/scene/Node.h"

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

}  // namespace tarrowin
