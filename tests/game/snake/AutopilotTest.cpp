// The autopilot's measure of room along a heading: one ray for walls and
// body together must answer what a ray for each would, also when the
// nearest thing is a floor-like face on the walls' layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/physics/Physics.h"
#include "engine/scene/SceneGraph.h"
#include "game/snake/Autopilot.h"
#include "game/world/Layers.h"
#include "tests/engine/physics/PhysicsTestWorld.h"

using namespace eng;
using tarrowin::Autopilot;
namespace layers = tarrowin::layers;

namespace {

constexpr float kLook = 4.0f;

// What the room was before: a ray on each layer, floor-like wall hits left out.
float TwoRays(PhysicsWorld& world, Vec3 o, Vec3 d) {
    float free = kLook;
    RaycastHit hit;
    if (world.Raycast(o, d, kLook, layers::kObstacleMask, &hit) && hit.normal.y <= 0.1f) free = hit.distance;
    if (world.Raycast(o, d, kLook, layers::kPlayerMask, &hit)) free = std::min(free, hit.distance);
    return free;
}

TEST(Autopilot, RoomAlongAHeadingIsTheNearestWallOrBodyPiece) {
    struct Case {
        const char* name;
        std::function<void(SceneGraph&)> build;
        float room;
    };
    auto wall = [](SceneGraph& s, float x) {
        Node* n = s.CreateNode("wall");
        n->layer = layers::kObstacle;
        n->SetLocalPosition({x + 0.5f, 0.5f, 0});
        n->AddComponent<BoxCollider>(Vec3(1));
    };
    auto piece = [](SceneGraph& s, float x) {
        Node* n = s.CreateNode("piece");
        n->layer = layers::kPlayer;
        n->SetLocalPosition({x + 0.5f, 0.5f, 0});
        n->AddComponent<SphereCollider>(0.5f);
    };
    // A ramp on the walls' layer rising toward +x: the ray meets its slope.
    auto ramp = [](SceneGraph& s, float x) {
        Node* n = s.CreateNode("ramp");
        n->layer = layers::kObstacle;
        n->SetLocalPosition({x + 0.5f, 0, 0});
        n->SetLocalRotation(math::TurnY(-90));
        n->AddComponent<MeshCollider>(tw_test::MakeRampMesh());
    };
    const Case cases[] = {
        {"nothing", [](SceneGraph&) {}, kLook},
        {"a wall", [&](SceneGraph& s) { wall(s, 2); }, 2},
        {"a piece before a wall", [&](SceneGraph& s) { wall(s, 3); piece(s, 1); }, 1},
        {"a wall before a piece", [&](SceneGraph& s) { wall(s, 1.5f); piece(s, 3); }, 1.5f},
        {"a ramp alone", [&](SceneGraph& s) { ramp(s, 1); }, kLook},
        {"a piece behind a ramp", [&](SceneGraph& s) { ramp(s, 0.5f); piece(s, 2.5f); }, 2.5f},
        {"a wall behind a ramp (the ramp hides it)", [&](SceneGraph& s) { ramp(s, 0.5f); wall(s, 3); }, kLook},
        {"beyond the look", [&](SceneGraph& s) { wall(s, 4.5f); piece(s, 5); }, kLook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGraph scene;
        PhysicsWorld world;
        c.build(scene);
        const Vec3 o(0, 0.5f, 0), d(1, 0, 0);
        const float room = Autopilot::RoomAlong(world, o, d, kLook, layers::kObstacleMask, layers::kPlayerMask);
        EXPECT_EQ(room, TwoRays(world, o, d));
        EXPECT_NEAR(room, c.room, 1e-4f);
    }
}

}  // namespace
