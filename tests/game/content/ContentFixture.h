#pragma once
// A runtime and a physics world with the world's content built into them,
// and helpers to place copies of templates where the chunk builder would
// and probe them as the snake does.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneGraph.h"
#include "game/world/Layers.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "game/world/content/WorldContent.h"

namespace tarrowin::contenttest {

inline eng::Aabb Transformed(const eng::Mat4& m, const eng::Vec3& min, const eng::Vec3& max) {
    eng::Aabb box;
    for (int i = 0; i < 8; ++i) {
        const eng::Vec3 c(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
        box.Expand(eng::Vec3(m * eng::Vec4(c, 1)));
    }
    return box;
}

// Calls f(node, collider, world bounds) for every collider at or under `node`.
template <class F> void ForEachCollider(const eng::Node& node, F&& f) {
    const eng::Mat4& m = node.LocalToWorld();
    if (auto* b = node.GetComponent<eng::BoxCollider>())
        f(node, *static_cast<eng::Component*>(b), Transformed(m, b->Center() - b->Size() * 0.5f, b->Center() + b->Size() * 0.5f));
    if (auto* s = node.GetComponent<eng::SphereCollider>()) {
        const eng::Vec3 c(m * eng::Vec4(s->Center(), 1));
        const eng::Vec3 scale = node.LocalScale();
        const float r = s->Radius() * std::max({scale.x, scale.y, scale.z});
        f(node, *static_cast<eng::Component*>(s), eng::Aabb{c - eng::Vec3(r), c + eng::Vec3(r)});
    }
    if (auto* mc = node.GetComponent<eng::MeshCollider>())
        if (mc->Mesh()) f(node, *static_cast<eng::Component*>(mc), Transformed(m, mc->Mesh()->Bounds().min, mc->Mesh()->Bounds().max));
    for (eng::Node* c : node.Children()) ForEachCollider(*c, f);
}

// Calls f(node, renderer) for every mesh renderer at or under `node`.
template <class F> void ForEachRenderer(const eng::Node& node, F&& f) {
    if (auto* r = node.GetComponent<eng::MeshRenderer>()) f(node, *r);
    for (eng::Node* c : node.Children()) ForEachRenderer(*c, f);
}

// What the snake's probes use (values the player controller works with).
inline constexpr float kProbeStart = 5.0f;
inline constexpr float kProbeLength = 10.0f;
inline constexpr float kRideHeight = 0.45f;
inline constexpr float kWallNormalY = 0.1f;

struct ContentTest : ::testing::Test {
    eng::Runtime rt;
    eng::PhysicsWorld physics{eng::PhysicsSettings{2.0f, 1024, eng::SyncMode::EveryQuery}};
    const WorldContent& content = WorldContent::Get();

    void TearDown() override {
        SessionManager::Instance.Reset();
        WorldObjects::Instance.Reset();
        MapGenerator::Instance.Reset();
    }

    // A copy of a template in the scene at a chunk-local position.
    eng::Node* Place(eng::Node* tpl, eng::Vec3 position, float yawDeg = 0) {
        EXPECT_NE(tpl, nullptr);
        if (!tpl) return nullptr;
        return rt.Scene().Instantiate(*tpl, position, eng::math::TurnY(yawDeg));
    }

    // The ground probe from 5 above (x, z)'s riding height straight down.
    bool Ground(float x, float z, eng::RaycastHit* hit, float from = 1.0f) {
        return physics.Raycast({x, from + kProbeStart, z}, {0, -1, 0}, kProbeLength, layers::kGroundMask, hit);
    }
};

}  // namespace tarrowin::contenttest
