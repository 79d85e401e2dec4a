#pragma once
// A bare snake for tests and benchmarks: a head with a player controller and
// `pieces` body pieces laid straight behind it, 0.3 apart. No gtest here, so
// the benchmarks can build one too.
#include <functional>
#include <vector>

#include "engine/physics/Colliders.h"
#include "engine/scene/SceneGraph.h"
#include "game/snake/PlayerController.h"
#include "game/snake/SnakeMovement.h"
#include "game/world/Layers.h"

namespace tarrowin::snaketest {

// The body piece: a sphere on the player layer, tagged "Enemy", switched off.
inline eng::Node* MakePieceTemplate(eng::SceneGraph& scene) {
    eng::Node* piece = scene.CreateTemplate("piece");
    piece->layer = layers::kPlayer;
    piece->tag = "Enemy";
    piece->AddComponent<eng::SphereCollider>(0.12f)->enabled = false;
    return piece;
}

struct TestSnake {
    eng::Node* snake = nullptr;
    eng::Node* head = nullptr;
    SnakeMovement* body = nullptr;
    PlayerController* pc = nullptr;
};

// `setupBody` and `setupController` see the components before they wake.
inline TestSnake MakeTestSnake(eng::SceneGraph& scene, eng::Node* pieceTemplate, int pieces,
                               eng::Vec3 at = {0, 0.45f, 0}, eng::Vec3 forward = {0, 0, 1},
                               const std::function<void(SnakeMovement&)>& setupBody = {},
                               const std::function<void(PlayerController&)>& setupController = {}) {
    TestSnake t;
    const eng::Quat rotation = eng::math::LookRotation(forward);
    const eng::Vec3 f = glm::normalize(forward);
    t.snake = scene.CreateNode("snake");
    t.head = scene.CreateNode("head", t.snake);
    t.head->SetPositionAndRotation(at, rotation);
    std::vector<eng::Ref<eng::Node>> parts{t.head};
    for (int i = 1; i <= pieces; ++i)
        parts.push_back(scene.Instantiate(*pieceTemplate, at - f * (0.3f * i), rotation, t.snake));
    t.body = t.snake->AddComponentWith<SnakeMovement>([&](SnakeMovement& m) {
        m.BodyParts = parts;
        m.playerPiece = pieceTemplate;
        if (setupBody) setupBody(m);
    });
    t.pc = t.head->AddComponentWith<PlayerController>([&](PlayerController& p) {
        p._direction = forward;
        if (setupController) setupController(p);
    });
    t.body->playerController = t.pc;
    return t;
}

}  // namespace tarrowin::snaketest
