#include "game/snake/SnakeMovement.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/snake/PlayerController.h"
#include "game/snake/SnakeLook.h"
#include "game/snake/TrailShifter.h"
#include "game/world/CloudManager.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"

namespace tarrowin {
namespace {

eng::Vec3 RealOffset() {
    MapGenerator* map = MapGenerator::Instance.Get();
    return map ? map->GetRealOffset() : eng::Vec3(0.0f);
}

// Where a part is laid: one end of a path segment, in scene positions.
struct PathPoint {
    eng::Vec3 position;
    eng::Quat rotation;
    eng::Vec3 scale;
};

PathPoint SceneSample(const SnakePosition& p, eng::Vec3 offset) {
    return {ToScene(p.position, offset), p.rotation, p.scale};
}

eng::SphereCollider* PieceCollider(eng::Node* part) {
    if (auto* sphere = part->GetComponent<eng::SphereCollider>()) return sphere;
    return part->GetComponentInChildren<eng::SphereCollider>(true);
}

}  // namespace

void SnakeMovement::Awake() {
    // Room for a long run's history up front; it grows by one per pickup.
    _positions.reserve(64);
}

void SnakeMovement::Start() {
    AddPosition();
    UpdateColliders();
    SessionManager* session = SessionManager::Instance.Get();
    if (session && session->ScreenshotMode) {
        std::vector<eng::MeshRenderer*> renderers;
        GetNode()->GetComponentsInChildren<eng::MeshRenderer>(renderers, true);
        for (eng::MeshRenderer* r : renderers) r->enabled = false;
    }
}

void SnakeMovement::RemapReferences(const eng::CloneMap& map) {
    for (eng::Ref<eng::Node>& part : BodyParts) part = map.Map(part);
    playerController = map.Map(playerController);
    _trailShifter = map.Map(_trailShifter);
}

PlayerController* SnakeMovement::Controller() {
    if (PlayerController* pc = playerController.Get()) return pc;
    // A scene that left the field empty: the controller sits on the head.
    if (!BodyParts.empty())
        if (eng::Node* head = BodyParts[0].Get())
            if (PlayerController* pc = head->GetComponent<PlayerController>()) {
                playerController = pc;
                return pc;
            }
    return nullptr;
}

void SnakeMovement::Move(float moveSpeed) { Move(moveSpeed, eng::Vec3(0, 1, 0)); }

void SnakeMovement::Move(float moveSpeed, eng::Vec3 direction) {
    if (BodyParts.empty()) return;
    eng::Node* head = BodyParts[0].Get();
    if (!head) return;
    // The step's own duration, so the snake covers the same ground each
    // second whatever the display's frame rate.
    const float ds = eng::Time::DeltaTime();

    if (direction == eng::Vec3(0, 1, 0)) direction = head->Forward();
    head->Translate(direction * moveSpeed * ds);

    if (PlayerController* pc = Controller()) {
        const eng::Vec3 heading = pc->_direction;
        // A zero heading (a touch right under the head) has no direction to
        // face; the head keeps its rotation.
        if (glm::dot(heading, heading) > 1e-12f) {
            const eng::Quat target = eng::math::LookRotation(heading, eng::Vec3(0, 1, 0));
            head->SetRotation(eng::math::RotateTowards(head->Rotation(), target, rotationSpeed * ds));
        }
    }

    if (_positions.empty()) {
        AddPosition();
        return;
    }

    const eng::Vec3 offset = RealOffset();
    const size_t n = _positions.size();
    // The pieces are children of the snake's node: invert its placement once
    // rather than once per piece.
    const eng::Node* snakeNode = GetNode();
    const eng::Mat4 toLocal = glm::inverse(snakeNode->LocalToWorld());
    const eng::Quat toLocalRotation = glm::inverse(snakeNode->Rotation());
    // The segment being walked runs from `from` to `to`; L is the path length
    // from the head to `to`.
    PathPoint from{head->Position(), head->Rotation(), head->LocalScale()};
    PathPoint to = SceneSample(_positions[0], offset);
    float segment = eng::math::Distance(from.position, to.position);
    const float headToNewest = segment;
    float L = segment;
    size_t k = 0;
    for (size_t i = 1; i < BodyParts.size();) {
        const float d = pieceDistance * static_cast<float>(i);
        if (d > L) {
            if (k + 1 >= n) break;  // beyond the recorded path: the rest stay put
            from = to;
            to = SceneSample(_positions[k + 1], offset);
            segment = eng::math::Distance(from.position, to.position);
            L += segment;
            ++k;
            continue;
        }
        float t;
        if (k == 0) t = L > 0 ? d / L : 0.0f;
        else t = segment > 0 ? 1.0f - (L - d) / segment : 1.0f;
        if (eng::Node* part = BodyParts[i].Get()) {
            const eng::Vec3 position = eng::math::Lerp(from.position, to.position, t);
            const eng::Quat rotation = eng::math::NLerp(from.rotation, to.rotation, t);
            if (part->Parent() == snakeNode) {
                part->SetLocalPosition(eng::Vec3(toLocal * eng::Vec4(position, 1.0f)));
                part->SetLocalRotation(glm::normalize(toLocalRotation * rotation));
            } else {
                part->SetPositionAndRotation(position, rotation);
            }
            part->SetLocalScale(eng::math::Lerp(from.scale, to.scale, t));
        }
        ++i;
    }

    if (headToNewest > positionThreshold) AddPosition();
}

void SnakeMovement::AddPosition() {
    if (BodyParts.empty()) return;
    eng::Node* head = BodyParts[0].Get();
    if (!head) return;
    PlayerController* pc = Controller();
    _positions.insert(_positions.begin(),
                      SnakePositionInit(ToGlobal(head->Position(), RealOffset()), head->Rotation(),
                                        head->LocalScale(), pc ? pc->lastSpeedModifier : 1.0f));
    if (static_cast<float>(_positions.size()) > numOfPositionsToMaintain) _positions.pop_back();
}

void SnakeMovement::AddTailPiece() {
    eng::Node* piece = playerPiece.Get();
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (!piece || !scene) {
        eng::Log::Warning("The snake has no playerPiece template; no piece is added.");
        return;
    }
    eng::Node* last = nullptr;
    for (size_t i = BodyParts.size(); i-- > 0 && !last;) last = BodyParts[i].Get();
    const eng::Node& at = last ? *last : *GetNode();
    eng::Node* added = scene->Instantiate(*piece, at.Position(), at.Rotation(), GetNode());
    BodyParts.push_back(added);
    if (SnakeLook* look = GetNode()->GetComponent<SnakeLook>()) look->SetNewPieceMaterial(added);
    UpdateColliders();
}

void SnakeMovement::UpdateColliders() {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    for (size_t i = 1; i < BodyParts.size(); ++i)
        if (eng::Node* part = BodyParts[i].Get())
            if (eng::SphereCollider* sphere = PieceCollider(part)) {
                if (i >= 3 && i % 2 == 1) sphere->enabled = true;
                // A piece's sphere the snake never switches on would move
                // with it every step and be kept up to date in the physics
                // world for nothing: it goes (one the scene switched on stays).
                else if (!sphere->enabled && scene) scene->Remove(sphere);
            }
}

void SnakeMovement::ResetOrigin(eng::Vec3 newPosition) {
    if (PlayerController* pc = Controller())
        // Read in physics steps, so set on their clock.
        pc->ignoreCollisionUntil = eng::Time::FixedTime() + 5 * eng::Time::DeltaTime();
    if (BodyParts.empty() || !BodyParts[0]) return;
    eng::Node* head = BodyParts[0].Get();
    const eng::Vec3 p = head->Position();
    const eng::Vec3 shift(newPosition.x - p.x, 0, newPosition.z - p.z);
    for (size_t i = 1; i < BodyParts.size(); ++i)
        if (eng::Node* part = BodyParts[i].Get()) part->Translate(shift);
    head->SetPosition(p + shift);
    if (TrailShifter* trail = _trailShifter.Get()) trail->ShiftTrail(shift);
    if (CloudManager* clouds = CloudManager::Instance.Get()) clouds->ShiftPosition(shift);
}

}  // namespace tarrowin
