#include "game/snake/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Screen.h"
#include "game/snake/FollowObject.h"

namespace tarrowin {
namespace {

constexpr float kHeadRide = 0.45f;    // the head's height over the ground
constexpr float kRaisedTop = 2.0f;    // raised ground's top over the ground
constexpr int kRays = 24;             // per side of the screen, for the fog edge

float TanHalf(float degrees) { return std::tan(degrees * 0.5f * eng::kDegToRad); }
float FromTanHalf(float t) { return 2.0f * std::atan(t) * eng::kRadToDeg; }

// Distance from the camera to the nearest point it sees of the ground (or of
// raised ground) that lies kBuildingReach or more from the head along x or z.
float NearestBuildingGround(eng::Vec3 offset, float fieldOfView, float aspect) {
    const eng::Vec3 cam = offset + eng::Vec3(0, kHeadRide, 0);  // the head stands at (0, 0.45, 0)
    const eng::Quat rot = eng::math::LookRotation(-offset, eng::Vec3(0, 1, 0));
    const float tv = TanHalf(fieldOfView), th = tv * aspect;
    float nearest = 1e9f;
    for (int i = 0; i <= kRays; ++i)
        for (int j = 0; j <= kRays; ++j) {
            const eng::Vec3 local((2.0f * i / kRays - 1) * th, (2.0f * j / kRays - 1) * tv, 1.0f);
            const eng::Vec3 dir = glm::normalize(rot * local);
            if (dir.y >= -1e-4f) continue;  // above the horizon: the sky
            for (float top : {0.0f, kRaisedTop}) {
                const float t = (top - cam.y) / dir.y;
                if (t <= 0) continue;
                const eng::Vec3 p = cam + dir * t;
                if (std::max(std::fabs(p.x), std::fabs(p.z)) >= CameraFraming::kBuildingReach) nearest = std::min(nearest, t);
            }
        }
    return nearest;
}

}  // namespace

eng::Vec3 CameraFraming::TurnedOffset(eng::Vec3 o) {
    const float back = std::sqrt(o.x * o.x + o.z * o.z);
    return {-back * 0.70710678f, o.y, -back * 0.70710678f};
}

Framing CameraFraming::Frame(eng::Vec3 levelOffset, float aspect) {
    if (!(aspect > 0)) aspect = 1;
    const float design = TanHalf(kDesignFieldOfView);
    // The shorter side keeps the design's field; the longer is held to kLongSideField of it.
    float tv = aspect >= 1 ? std::min(design, design * kLongSideField / aspect) : design / aspect;
    float back = 1;
    const float widest = TanHalf(kMaxFieldOfView);
    if (tv > widest) {
        back = tv / widest;
        tv = widest;
    }
    Framing f;
    f.fieldOfView = FromTanHalf(tv);
    f.offset = TurnedOffset(levelOffset) * back;
    // The head itself stays clear of the thick: only a camera backed far off
    // (Bird's Eye on the tallest phones) may then glimpse a building edge.
    const float head = glm::length(f.offset);
    f.fogEnd = std::max(NearestBuildingGround(f.offset, f.fieldOfView, aspect), head + 3.0f);
    f.fogStart = std::clamp(head + 1.0f, 0.6f * f.fogEnd, 0.9f * f.fogEnd);
    return f;
}

void CameraFraming::Awake() {
    const Framing f = Frame(levelOffset, 16.0f / 9.0f);
    GetNode()->SetRotation(eng::math::LookRotation(-f.offset, eng::Vec3(0, 1, 0)));
}

void CameraFraming::Update() {
    if (eng::Screen::Size() != framedFor_) Apply();
}

void CameraFraming::Apply() {
    framedFor_ = eng::Screen::Size();
    const float aspect = framedFor_.y > 0 ? framedFor_.x / framedFor_.y : 16.0f / 9.0f;
    const Framing f = Frame(levelOffset, aspect);
    if (auto* cam = GetNode()->GetComponent<eng::Camera>()) cam->fieldOfView = f.fieldOfView;
    eng::Node* self = GetNode();
    self->SetRotation(eng::math::LookRotation(-f.offset, eng::Vec3(0, 1, 0)));
    if (auto* follow = self->GetComponent<FollowObject>()) {
        follow->offset = -f.offset;
        if (eng::Node* head = follow->follow.Get()) self->SetPosition(head->Position() + f.offset);
    }
    eng::Lighting& air = eng::Lighting::Current();
    air.fogStart = f.fogStart;
    air.fogEnd = f.fogEnd;
}

}  // namespace tarrowin
