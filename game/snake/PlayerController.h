#pragma once
// The player controller on the snake's head. Every physics step it turns the
// input into a wished heading, probes for pickups, enemies and the snake's
// own body, follows the terrain under the head (height and a speed factor by
// ground kind), probes for walls, and moves the body.
//
// The snake never stops on its own: the player only chooses where the head
// turns. Two steering schemes, by the stored "controls": the on-screen
// joystick (any value but 0) or touch-to-point (0).
#include <cstdint>

#include "engine/core/MathTypes.h"
#include "engine/physics/LayerMask.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/world/Layers.h"

namespace tarrowin {

class SnakeMovement;

class PlayerController final : public eng::ComponentOf<PlayerController> {
public:
    bool ignoreCollision = false;          // the loading pass races through everything
    bool ignoreMovementObstacles = false;  // ... and through walls
    float ignoreCollisionUntil = 0;        // game-clock seconds; pickups and enemies wait until then
    float lastSpeedModifier = 1;           // factor of the ground last found under the head
    float lastGroundHeight = 0;            // scene height of that ground's top
    bool groundFound = false;              // whether a ground has been found under the head yet
    eng::Vec3 _direction{0, 0, 1};         // wished heading in world space, y always 0
    eng::LayerMask _groundLayer = layers::kGroundMask;
    eng::LayerMask _pickupLayer = layers::kPickupMask;
    eng::LayerMask _playerLayer = layers::kPlayerMask;
    eng::LayerMask _obstaclesLayer = layers::kObstacleMask;
    eng::Ref<eng::Node> popupText;  // template of the floating bonus text
    eng::Ref<eng::Node> elevationMark;
    bool moveElevationMark = true;  // the map streamer holds the marker still in a shift's frame
    float elevationMarkOffset = 0.1f;
    eng::Ref<eng::Node> controllerCanvas;  // the on-screen joystick
    eng::Ref<SnakeMovement> _snakeMovement;
    int32_t controls = 1;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;  // the steering step
    void RemapReferences(const eng::CloneMap& map) override;

    void SetElevation();
    void CheckCollision();
    // A new popup 1 above the head, under `chunk` when one is given.
    eng::Node* SpawnPopup(eng::Node* chunk);

private:
    void Steer();
    void TakePickup(eng::Node* pickup, eng::Component* collider);
    // The journal's share of the step: near misses and the distance travelled.
    void ReportToJournal();

    eng::Ref<eng::Node> nearThreat_;  // the enemy or body piece last seen close ahead
    eng::Vec3 lastHead_{0, 0, 0};     // global position of the head at the last step
    bool haveLastHead_ = false;
};

}  // namespace tarrowin
