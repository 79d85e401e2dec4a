/*
 * Files a component's routines with the current runner under its id key, so they can be stopped
 * together.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Node.h"

namespace eng {

Component::~Component() {
    if (!ranRoutines_) return;  // most never start one; the runner's whole list need not be read
    if (auto* r = RoutineRunner::Current()) r->StopOwner(Id().Key());
}

// False while node_ is still null, before attachment.
bool Component::IsActiveAndEnabled() const { return enabled && node_ && node_->ActiveInHierarchy(); }

RoutineId Component::StartRoutine(Routine routine) {
    auto* r = RoutineRunner::Current();
    if (!r || PendingRemoval()) return {};
    // Set before Start, whose first step runs at once and may itself call StopAllRoutines.
    ranRoutines_ = true;
    return r->Start(std::move(routine), Id().Key());
}

void Component::StopRoutine(RoutineId id) {
    // The id alone selects the routine; ownership is not checked here.
    if (auto* r = RoutineRunner::Current()) r->Stop(id);
}

void Component::StopAllRoutines() {
    if (!ranRoutines_) return;
    if (auto* r = RoutineRunner::Current()) r->StopOwner(Id().Key());
}

}  // namespace eng
