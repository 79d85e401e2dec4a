/*
 * Measures the gap to a target once, on creation, then subtracts it from the target's position on
 * each update.
 */
#include "game/snake/FollowObject.h"

namespace tarrowin {

void FollowObject::Awake() {
    if (eng::Node* target = follow.Get()) offset = target->Position() - GetNode()->Position();
}

void FollowObject::Update() {
    if (eng::Node* target = follow.Get()) GetNode()->SetPosition(target->Position() - offset);
}

void FollowObject::RemapReferences(const eng::CloneMap& map) { follow = map.Map(follow); }

}  // namespace tarrowin
