/*
 * Watches for gameRunning to turn false, then may offset the camera by fading waves.
 */
#include "game/snake/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "game/foundation/StoredRecords.h"
#include "game/snake/GameManager.h"

namespace tarrowin {

void CameraShake::LateUpdate() {
    eng::Node* n = GetNode();
    n->SetPosition(n->Position() - applied_);
    // Zeroed so the early returns below leave nothing to subtract next frame.
    applied_ = eng::Vec3(0, 0, 0);
    const GameManager* gm = GameManager::Instance.Get();
    // seen_ is never cleared, so a component shakes at most once.
    if (!seen_ && gm && !gm->gameRunning) {
        seen_ = true;
        shaking_ = gm->lostReason != GameManager::LostGameReason::TIMEOUT && !StoredRecords::ReducedMotion();
        began_ = eng::Time::UnscaledTime();
    }
    if (!shaking_) return;
    const float t = (eng::Time::UnscaledTime() - began_) / kLength;
    if (t >= 1) {
        shaking_ = false;
        return;
    }
    // Halfway, at t = 0.5, a quarter of kAmplitude is left: 0.075 units.
    const float fade = (1 - t) * (1 - t);
    applied_ = eng::Vec3(std::sin(t * 53.0f), std::sin(t * 41.0f + 1.3f) * 0.5f, std::cos(t * 47.0f)) *
               (kAmplitude * fade);
    n->SetPosition(n->Position() + applied_);
}

}  // namespace tarrowin
