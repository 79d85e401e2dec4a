#pragma once
// A small snake world: a headless runtime stepped at one physics step per
// frame tick, its own stored preferences, floors of box colliders on the
// ground layer, and a snake node holding a head (with the player
// controller) and a few pieces laid out straight behind it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/render/TextMesh.h"
#include "game/snake/PlayerController.h"
#include "game/snake/PopupText.h"
#include "game/snake/SnakeMovement.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/CloudManager.h"
#include "game/world/Layers.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "tests/game/snake/TestSnake.h"
#include "tests/support/TempDir.h"

namespace tarrowin::snaketest {

constexpr float kDt = 0.02f;  // one physics step per frame tick

inline void ExpectNear(eng::Vec3 actual, eng::Vec3 expected, float tolerance, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

struct SnakeFixture : ::testing::Test {
    tw_test::TempDir dir;
    eng::KeyValueStore store{dir.Path() / "prefs.json"};
    eng::KeyValueStore* previousStore = nullptr;
    eng::LogCapture log;
    eng::Runtime rt;
    eng::Node* pieceTemplate = nullptr;
    eng::Node* popupTemplate = nullptr;
    eng::Node* snake = nullptr;
    eng::Node* head = nullptr;
    SnakeMovement* body = nullptr;
    PlayerController* pc = nullptr;

    void SetUp() override {
        eng::Random::Seed(7);
        previousStore = eng::KeyValueStore::SetCurrent(&store);
        pieceTemplate = snaketest::MakePieceTemplate(rt.Scene());
        popupTemplate = rt.Scene().CreateTemplate("popup");
        popupTemplate->SetRotation(eng::math::TurnY(180));
        popupTemplate->AddComponent<eng::TextMesh>();
        popupTemplate->AddComponent<PopupText>()->duration = 1;
    }
    void TearDown() override {
        MapGenerator::Instance.Reset();
        WorldObjects::Instance.Reset();
        SessionManager::Instance.Reset();
        CloudManager::Instance.Reset();
        eng::KeyValueStore::SetCurrent(previousStore);
    }

    eng::Node* Box(int layer, const char* tag, eng::Vec3 center, eng::Vec3 size,
                   eng::Quat rotation = eng::QuatIdentity()) {
        eng::Node* n = rt.Scene().CreateNode(tag);
        n->layer = layer;
        n->tag = tag;
        n->SetPositionAndRotation(center, rotation);
        n->AddComponent<eng::BoxCollider>(size);
        return n;
    }
    // Ground on x in [x0, x1], z in [z0, z1] with its top at y = 0.
    eng::Node* Floor(float x0, float z0, float x1, float z1, const char* tag = "Untagged") {
        return Box(layers::kGround, tag, {(x0 + x1) / 2, -0.5f, (z0 + z1) / 2}, {x1 - x0, 1, z1 - z0});
    }

    // A head at `at` facing `forward` and `pieces` pieces behind it, 0.3 apart.
    // `setup` sees the controller before it wakes, as scene values are.
    void MakeSnake(int pieces, eng::Vec3 at = {0, 0.45f, 0}, eng::Vec3 forward = {0, 0, 1},
                   const std::function<void(PlayerController&)>& setup = {}) {
        snaketest::TestSnake t = snaketest::MakeTestSnake(rt.Scene(), pieceTemplate, pieces, at, forward, {},
                                                          [&](PlayerController& p) {
                                                              p.popupText = popupTemplate;
                                                              if (setup) setup(p);
                                                          });
        snake = t.snake;
        head = t.head;
        body = t.body;
        pc = t.pc;
    }

    eng::Node* Part(size_t i) const { return body->BodyParts[i].Get(); }
    void Step(int steps = 1) { rt.Run(steps, kDt); }

    // A live streamer with empty chunks (no catalogue, so chunks hold no
    // nodes) following the head, starting at chunk coordinates `start`.
    MapGenerator* MakeMap(eng::Vec2i start = {0, 0}) {
        eng::Node* chunk = rt.Scene().CreateTemplate("chunk");
        chunk->AddComponent<ChunkGenerator>();
        return rt.Scene().CreateNode("map")->AddComponentWith<MapGenerator>([&](MapGenerator& m) {
            m._player = head;
            m._chunkTemplate = chunk;
            m.currentLocation = start;
        });
    }
};

}  // namespace tarrowin::snaketest
