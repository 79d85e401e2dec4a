#pragma once
// A short shake of the camera when a run ends on a hit (an enemy or the
// snake's own body), on real time since the game stands frozen then. With
// reduced motion the camera stays still. Runs after FollowObject has placed
// the camera for the frame and takes its own offset back first, so it never
// drifts.
#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"

namespace tarrowin {

class CameraShake final : public eng::ComponentOf<CameraShake> {
public:
    static constexpr float kLength = 0.4f;     // seconds
    static constexpr float kAmplitude = 0.3f;  // world units at the start

    void LateUpdate() override;

private:
    bool seen_ = false;  // the loss was seen (shaken or not)
    float began_ = 0;
    bool shaking_ = false;
    eng::Vec3 applied_{0, 0, 0};
};

}  // namespace tarrowin
