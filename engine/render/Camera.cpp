/*
 * Converts between screen pixels, view rays and world points, and builds the matrices for drawing.
 * Cameras join the render registry in Awake and leave it on destruction; Main searches that list.
 * ScreenPointToRay and WorldToScreenPoint are inverse mappings and must change together, along
 * with ProjectionMatrix. Without a node, a camera sits at the origin, unrotated.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Node.h"

namespace eng {

Camera::~Camera() { RenderRegistry::Get().cameras_.Remove(slot_); }
void Camera::Awake() { RenderRegistry::Get().cameras_.Add(this, slot_); }

Camera* Camera::Main() {
    const auto& list = RenderRegistry::Get().Cameras();
    Camera* best = nullptr;
    uint64_t bestOrder = 0;
    for (size_t i = 0; i < list.Size(); ++i) {
        Camera* c = list.At(i);
        Node* n = c->GetNode();
        if (!n || c->PendingRemoval() || n->PendingRemoval() || !c->IsActiveAndEnabled()) continue;
        if (!n->CompareTag(kMainTag)) continue;
        // The registry's order number decides, not the position in the list.
        if (!best || list.OrderAt(i) < bestOrder) {
            best = c;
            bestOrder = list.OrderAt(i);
        }
    }
    return best;
}

Rect Camera::PixelRect(Vec2 screenSize) const {
    return {viewport.x * screenSize.x, viewport.y * screenSize.y, viewport.width * screenSize.x,
            viewport.height * screenSize.y};
}

float Camera::Aspect(Vec2 screenSize) const {
    Rect r = PixelRect(screenSize);
    return r.height > 0 ? r.width / r.height : 1.0f;
}

CameraRay Camera::ScreenPointToRay(Vec2 pixels, Vec2 screenSize) const {
    const Vec3 pos = GetNode() ? GetNode()->Position() : Vec3(0, 0, 0);
    const Quat rot = GetNode() ? GetNode()->Rotation() : QuatIdentity();
    const Rect r = PixelRect(screenSize);
    // Negated so that NaN sizes also end here; the ray then starts at the camera itself.
    if (!(r.width > 0 && r.height > 0)) return {pos, math::Forward(rot)};
    // Maps the viewport to -1..1: on a full 200x100 screen, pixel (150, 50) gives (0.5, 0). With
    // orthographicSize 5 and aspect 2, that is 5 units to the right.
    const Vec2 ndc = (pixels - r.Min()) / r.Size() * 2.0f - 1.0f;
    const float aspect = r.width / r.height;
    if (orthographic) {
        Vec3 local(ndc.x * orthographicSize * aspect, ndc.y * orthographicSize, nearClip);
        return {pos + rot * local, math::Forward(rot)};
    }
    const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
    const Vec3 local(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f);  // z = 1: scaled to the near plane below
    return {pos + rot * (local * nearClip), glm::normalize(rot * local)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const {
    const Vec3 pos = GetNode() ? GetNode()->Position() : Vec3(0, 0, 0);
    const Quat rot = GetNode() ? GetNode()->Rotation() : QuatIdentity();
    const Vec3 local = glm::inverse(rot) * (world - pos);
    const Rect r = PixelRect(screenSize);
    const float aspect = r.height > 0 ? r.width / r.height : 1.0f;
    Vec2 ndc;
    if (orthographic) {
        ndc = {local.x / (orthographicSize * aspect), local.y / orthographicSize};
    } else {
        const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
        // Avoids dividing by zero in the camera's plane. Points behind keep their negative z, so
        // their x and y come out mirrored; check the returned z before using them.
        const float z = std::abs(local.z) > 1e-6f ? local.z : 1e-6f;
        ndc = {local.x / (z * tanHalf * aspect), local.y / (z * tanHalf)};
    }
    const Vec2 px = r.Min() + (ndc + 1.0f) * 0.5f * r.Size();
    return {px.x, px.y, local.z};
}

Mat4 Camera::ViewMatrix() const {
    const Vec3 pos = GetNode() ? GetNode()->Position() : Vec3(0, 0, 0);
    const Quat rot = GetNode() ? GetNode()->Rotation() : QuatIdentity();
    // Scale is fixed at 1, so a scaled node doesn't distort the view.
    return glm::inverse(math::TRS(pos, rot, Vec3(1, 1, 1)));
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(fieldOfView * kDegToRad, aspect, nearClip, farClip);
}

}  // namespace eng
