#pragma once
// A camera: what the backend clears to and how it projects, plus the ray
// through a screen point that touch steering casts against the ground.
// Camera space follows the node: +x right, +y up, +z forward (left-handed).
// Screen points are pixels with the origin at the bottom-left corner.
#include "engine/core/MathTypes.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"

namespace eng {

struct CameraRay {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public ComponentOf<Camera> {
public:
    // The tag that makes a camera the one Main() returns.
    static constexpr const char* kMainTag = "MainCamera";

    Camera() = default;
    Camera(const Camera&) = default;
    Camera& operator=(const Camera&) = delete;
    ~Camera() override;
    void Awake() override;

    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    Rect viewport{0, 0, 1, 1};      // fractions of the screen
    int depth = 0;                  // cameras draw in ascending depth
    // A point the view keeps in sight: props and clouds between the eye and
    // it open a window around it (materials with "_Clear"), and what stands
    // in front of it lets see-through materials ("_SeeThrough") show. Off
    // while sightRadius is 0; the radius is in world units at the point.
    Vec3 sightPoint{0, 0, 0};
    float sightRadius = 0.0f;

    // The earliest-created camera tagged kMainTag that is enabled, on an
    // active node and not being removed; null when there is none.
    static Camera* Main();

    Rect PixelRect(Vec2 screenSize) const;
    float Aspect(Vec2 screenSize) const;
    // Starts on the near plane; an empty viewport gives the forward ray.
    CameraRay ScreenPointToRay(Vec2 pixels, Vec2 screenSize) const;
    // x, y in pixels; z is the distance in front of the camera (negative behind).
    Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;
    Mat4 ViewMatrix() const;
    // Maps camera space (z forward) to GL clip space, depth -1..1.
    Mat4 ProjectionMatrix(float aspect) const;

private:
    ListSlot slot_;
};

}  // namespace eng
