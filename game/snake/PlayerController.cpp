#include "game/snake/PlayerController.h"

#include "engine/input/InputState.h"

#include <cmath>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/UIEvents.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/foundation/StoredRecords.h"
#include "game/snake/SnakeMovement.h"

namespace tarrowin {
namespace {

constexpr float kDeadZone = 0.1f;
constexpr float kGroundProbeLift = 5;
constexpr float kGroundProbeLength = 10;
constexpr float kRideHeight = 0.45f;
constexpr float kVerticalSpeed = 3;
constexpr float kObstacleProbeLength = 0.2f;
constexpr float kWallNormalY = 0.1f;

// What the ground under the head does to the snake, by the ground
// collider's tag. Tested in this order; the first match wins.
struct GroundKind {
    std::string_view tag;
    float speedFactor;
    float heightAdjustment;
    bool markBelow;  // the marker is laid 1 below the hit point instead of just above it
};
constexpr GroundKind kGroundKinds[] = {
    {"Water", 0.75f, 0, false},     {"Grass", 0.9f, -0.32f, false}, {"Quicksand", 0.5f, -0.1f, false},
    {"Sand", 0.8f, 0, false},       {"Snow", 0.8f, -0.32f, false},  {"Ice", 1.15f, 0, true},
};

}  // namespace

void PlayerController::Awake() {
    _snakeMovement = GetNode()->GetComponentInParent<SnakeMovement>();
    if (eng::InputState* input = eng::InputState::Current()) input->SetStickDeadZone(StoredRecords::StickDeadZone());
    eng::KeyValueStore& store = eng::KeyValueStore::Current();
    if (store.HasKey(StoredRecords::CONTROLS)) {
        controls = store.GetInt(StoredRecords::CONTROLS, StoredRecords::CONTROLS_JOYSTICK);
        if (controls == StoredRecords::CONTROLS_TOUCH)
            if (eng::Node* canvas = controllerCanvas.Get())
                if (eng::SceneGraph* scene = eng::SceneGraph::Current()) scene->Remove(canvas);
    }
}

void PlayerController::Start() {
    // A scene may give the snake its body after the head: look once more.
    if (!_snakeMovement) _snakeMovement = GetNode()->GetComponentInParent<SnakeMovement>();
    if (!_snakeMovement)
        eng::Log::Warning("PlayerController on '", GetNode()->name, "' finds no SnakeMovement on it or above it.");
}

void PlayerController::RemapReferences(const eng::CloneMap& map) {
    elevationMark = map.Map(elevationMark);
    controllerCanvas = map.Map(controllerCanvas);
    _snakeMovement = map.Map(_snakeMovement);
}

void PlayerController::FixedUpdate() {
    Steer();
    CheckCollision();
    ReportToJournal();
    SetElevation();
}

void PlayerController::Steer() {
    if (controls != StoredRecords::CONTROLS_TOUCH) {
        const float h = eng::Input::GetAxis("Horizontal");
        const float v = eng::Input::GetAxis("Vertical");
        // Up on the stick is +x+z on the ground, right is +x-z; left
        // unnormalised, so a diagonal push reads longer.
        if (std::fabs(h) > kDeadZone || std::fabs(v) > kDeadZone)
            _direction = v * eng::Vec3(1, 0, 1) + h * eng::Vec3(1, 0, -1);
        return;
    }
    if (eng::Input::TouchCount() != 1) return;
    // A finger on a button (the pause button) is not a steering touch.
    if (eng::ui::FingerOverUI(eng::Input::GetTouch(0).fingerId)) return;
    const eng::Camera* camera = eng::Camera::Main();
    if (!camera) return;
    const eng::CameraRay ray = camera->ScreenPointToRay(eng::Input::GetTouch(0).position, eng::Screen::Size());
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(ray.origin, ray.direction, eng::kInfiniteDistance, _groundLayer, &hit)) return;
    const eng::Vec3 p = GetNode()->Position();
    _direction = eng::Vec3(hit.point.x - p.x, 0, hit.point.z - p.z);
}

void PlayerController::SetElevation() {
    SnakeMovement* body = _snakeMovement.Get();
    if (!body) return;
    eng::Node* self = GetNode();
    const float ds = eng::Time::DeltaTime();  // the physics step's, as Move uses
    const float s = body->speed;

    float f = 1;
    eng::RaycastHit hit;
    const eng::Vec3 probeFrom = self->Position() + eng::Vec3(0, kGroundProbeLift, 0);
    if (eng::Physics::Raycast(probeFrom, eng::Vec3(0, -1, 0), kGroundProbeLength, _groundLayer, &hit)) {
        float y = hit.point.y + kRideHeight;
        float markOffset = elevationMarkOffset;
        for (const GroundKind& kind : kGroundKinds) {
            if (hit.tag != kind.tag) continue;
            f = kind.speedFactor < 1 ? CustomStaticExtensions::AssignIfLower(f, kind.speedFactor)
                                     : CustomStaticExtensions::AssignIfHigher(f, kind.speedFactor);
            y += kind.heightAdjustment;
            if (kind.markBelow) markOffset = -1;
            break;
        }
        lastSpeedModifier = f;
        lastGroundHeight = hit.point.y;
        groundFound = true;
        if (moveElevationMark)
            if (eng::Node* mark = elevationMark.Get()) mark->SetPosition(hit.point + eng::Vec3(0, markOffset, 0));
        const eng::Vec3 p = self->Position();
        self->SetPosition(eng::math::MoveTowards(p, eng::Vec3(p.x, y, p.z), kVerticalSpeed * ds));
    }
    // The slowdown rides along the path: until every sample recorded on slow
    // ground has dropped out of the history, the head stays slowed.
    for (const SnakePosition& sample : body->_positions) f = CustomStaticExtensions::AssignIfLower(f, sample.speed);
    const float v = s * f;

    const eng::Vec3 origin = self->Position();
    const eng::Vec3 forward = self->Forward();
    if (ignoreMovementObstacles ||
        !eng::Physics::Raycast(origin, forward, kObstacleProbeLength, _obstaclesLayer, &hit) ||
        hit.normal.y > kWallNormalY) {
        body->Move(v);
        return;
    }
    // A wall: slide along it, or stand and turn in a corner.
    const eng::Vec3 slide = hit.normal + forward;
    if (eng::Physics::Raycast(origin, slide, kObstacleProbeLength, _obstaclesLayer, nullptr)) body->Move(0);
    else body->Move(v * glm::length(slide), slide);
}

}  // namespace tarrowin
