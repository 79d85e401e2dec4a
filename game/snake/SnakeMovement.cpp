#include "game/snake/SnakeMovement.h"

#include "game/world/CloudManager.h"

namespace tarrowin {

void SnakeMovement::ResetOrigin(eng::Vec3 newPosition) {
    if (BodyParts.empty() || !BodyParts[0]) return;
    eng::Node* head = BodyParts[0].Get();
    eng::Vec3 p = head->Position();
    eng::Vec3 shift(newPosition.x - p.x, 0, newPosition.z - p.z);
    for (size_t i = 1; i < BodyParts.size(); ++i)
        if (eng::Node* part = BodyParts[i].Get()) part->SetPosition(part->Position() + shift);
    head->SetPosition(p + shift);
    if (CloudManager* clouds = CloudManager::Instance.Get()) clouds->ShiftPosition(shift);
}

}  // namespace tarrowin
