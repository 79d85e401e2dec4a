#pragma once
// Frames the level's view for the screen it is drawn on. The camera looks
// along the stick's up, (1, 0, 1) on the ground, so up, right, down and left
// on the stick or the keys are up, right, down and left on the screen. Across
// the screen's shorter side it shows what the level's camera shows across a
// landscape screen's height (a portrait phone sees as wide as a landscape one
// sees high); across the longer side it shows at most kLongSideField times
// that, so on very wide screens the snake does not shrink to a dot. Past
// kMaxFieldOfView the camera backs off instead of widening further. The fog
// closes in just before the nearest ground of a chunk that may still be
// building, wherever the turned view reaches; a view that would see past the
// standing chunks first (a high camera such as Bird's Eye) is narrowed until
// it does not. Does not move the camera each frame: FollowObject does, at the
// offset set here.
#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace tarrowin {

class FollowObject;

struct Framing {
    float fieldOfView = 50;   // vertical, degrees
    eng::Vec3 offset{0, 0, 0};  // from the head to the camera
    float fogStart = 0, fogEnd = 0;
};

class CameraFraming : public eng::ComponentOf<CameraFraming> {
public:
    static constexpr float kDesignFieldOfView = 50;  // vertical, on a landscape screen
    static constexpr float kLongSideField = 1.6f;    // longer side at most this times the shorter
    static constexpr float kMaxFieldOfView = 75;     // vertical; beyond it the camera backs off
    static constexpr float kBuildingReach = 14;      // chunks may still build this far ahead (cells)

    // The level's offset from the head to the camera; only its height and its
    // horizontal length count, the heading is the stick's up.
    eng::Vec3 levelOffset{0, 9, -7};

    static eng::Vec3 TurnedOffset(eng::Vec3 levelOffset);
    // The framing for a screen of this aspect (width / height).
    static Framing Frame(eng::Vec3 levelOffset, float aspect);

    // World units around the head that props and clouds in front of it clear.
    static constexpr float kSightRadius = 1.2f;
    // Where the fog begins, as a share of where it closes (the level's look).
    float fogStartShare = 0.6f;
    void Awake() override;
    void Update() override;

private:
    void Apply();
    eng::Vec2 framedFor_{0, 0};
};

}  // namespace tarrowin
