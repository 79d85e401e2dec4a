#pragma once
// The snake's body: the head and the pieces behind it, and the short history
// of head samples the pieces are laid along. The history is kept in global
// positions so an origin shift does not disturb it; the body itself lives in
// scene positions and is moved by ResetOrigin.
//
// Owns the body's placement, growth and colliders. Does not own steering or
// terrain following (PlayerController calls Move once per physics step) nor
// the look of the pieces (SnakeLook).
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/snake/SnakePosition.h"

namespace tarrowin {

class PlayerController;
class TrailShifter;

class SnakeMovement final : public eng::ComponentOf<SnakeMovement> {
public:
    std::vector<eng::Ref<eng::Node>> BodyParts;  // [0] is the head, then the pieces to the tail
    float speed = 1;                             // world units per second, before terrain factors
    float rotationSpeed = 50;                    // degrees per second
    eng::Ref<PlayerController> playerController;
    eng::Ref<eng::Node> playerPiece;  // template of one body piece (renderer, sphere collider off)
    eng::Ref<TrailShifter> _trailShifter;
    float numOfPositionsToMaintain = 6;
    float positionThreshold = 0.5f;
    float pieceDistance = 0.3f;
    std::vector<SnakePosition> _positions;  // newest first

    void Awake() override;
    void Start() override;
    void RemapReferences(const eng::CloneMap& map) override;

    // One step: the head moves along its forward axis.
    void Move(float moveSpeed);
    // One step: the head moves by direction * speed * the physics step,
    // turns toward the player's heading, and the body follows the path.
    void Move(float moveSpeed, eng::Vec3 direction);
    void AddPosition();
    void AddTailPiece();
    // Switches on the spheres of the pieces at odd places from the fourth,
    // the ones the head can run into; the spheres of the rest, left off,
    // are removed.
    void UpdateColliders();
    // Moves the head to newPosition's x and z (height kept) and every other
    // part, the trail and the clouds by the same offset.
    void ResetOrigin(eng::Vec3 newPosition);

private:
    PlayerController* Controller();
};

}  // namespace tarrowin
