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
constexpr float kClearAroundHead = 3;  // the fog's thick begins at least this far past the head

float TanHalf(float degrees) { return std::tan(degrees * 0.5f * eng::kDegToRad); }
float FromTanHalf(float t) { return 2.0f * std::atan(t) * eng::kRadToDeg; }

// Distance from the camera to the nearest point it sees of the ground (or of
// raised ground) that lies kBuildingReach or more from the head along x or z.
float NearestBuildingGround(eng::Vec3 offset, float fieldOfView, float aspect) {
    const eng::Vec3 cam = offset + eng::Vec3(0, kHeadRide, 0);  // the head stands at (0, 0.45, 0)
    const eng::Quat rot = eng::math::LookRotation(-offset, eng::Vec3(0, 1, 0));
    const float tv = TanHalf(fieldOfView), th = tv * aspect;
    float nearest = 1e9f, farthest = 0;
    for (int i = 0; i <= kRays; ++i)
        for (int j = 0; j <= kRays; ++j) {
            const eng::Vec3 local((2.0f * i / kRays - 1) * th, (2.0f * j / kRays - 1) * tv, 1.0f);
            const eng::Vec3 dir = glm::normalize(rot * local);
            if (dir.y >= -1e-4f) continue;  // above the horizon: the sky
            for (float top : {0.0f, kRaisedTop}) {
                const float t = (top - cam.y) / dir.y;
                if (t <= 0) continue;
                const eng::Vec3 p = cam + dir * t;
                if (top == 0.0f) farthest = std::max(farthest, t);
                if (std::max(std::fabs(p.x), std::fabs(p.z)) >= CameraFraming::kBuildingReach) nearest = std::min(nearest, t);
            }
        }
    // A view that reaches no building ground at all keeps a haze that is
    // thick only past the farthest ground it shows.
    return nearest < 1e9f ? nearest : std::max(farthest, 1.0f);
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
    const float wanted = aspect >= 1 ? std::min(design, design * kLongSideField / aspect) : design / aspect;
    const float widest = TanHalf(kMaxFieldOfView);
    Framing f;
    // A view so wide that it would reach past the standing chunks before the
    // fog can close (a high camera on the tallest phones) is narrowed until
    // the fog hides their edge again, the head still clear of it.
    for (float narrowed = 1; narrowed > 0.3f; narrowed *= 0.95f) {
        float tv = wanted * narrowed, back = 1;
        if (tv > widest) {
            back = tv / widest;
            tv = widest;
        }
        f.fieldOfView = FromTanHalf(tv);
        f.offset = TurnedOffset(levelOffset) * back;
        f.fogEnd = NearestBuildingGround(f.offset, f.fieldOfView, aspect);
        if (f.fogEnd >= glm::length(f.offset) + kClearAroundHead) break;
    }
    const float head = glm::length(f.offset);
    f.fogEnd = std::max(f.fogEnd, head + kClearAroundHead);
    // A gentle fall-off: a steep one reads as a wall, and is not smooth
    // across the large faces it is worked out at the corners of.
    f.fogStart = 0.6f * f.fogEnd;
    return f;
}

void CameraFraming::Awake() {
    const Framing f = Frame(levelOffset, 16.0f / 9.0f);
    GetNode()->SetRotation(eng::math::LookRotation(-f.offset, eng::Vec3(0, 1, 0)));
}

void CameraFraming::Update() {
    if (eng::Screen::Size() != framedFor_) Apply();
    // The head is what the view must never lose.
    auto* cam = GetNode()->GetComponent<eng::Camera>();
    auto* follow = GetNode()->GetComponent<FollowObject>();
    eng::Node* head = follow ? follow->follow.Get() : nullptr;
    if (cam) {
        cam->sightRadius = head ? kSightRadius : 0.0f;
        if (head) cam->sightPoint = head->Position();
    }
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
    air.fogStart = fogStartShare * f.fogEnd;
    air.fogEnd = f.fogEnd;
}

}  // namespace tarrowin
