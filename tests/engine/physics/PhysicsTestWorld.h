#pragma once
// Scenes shared by the physics tests and benchmarks: the ramp used for
// slopes, and a play area shaped like a level's (nine chunks of 15 x 15
// floor blocks with things on them, a pool parked far away, a snake).
#include <random>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/SceneGraph.h"

namespace tw_test {

inline constexpr int kGroundLayer = 8;
inline constexpr int kObstacleLayer = 9;
inline constexpr int kPickupLayer = 10;
inline constexpr int kPlayerLayer = 11;

// A wedge over the unit cell: its top rises from y = 0 at z = +0.5 to y = 1
// at z = -0.5 (the steep back face looks toward -z).
inline eng::TriangleMeshPtr MakeRampMesh() {
    using eng::Vec3;
    std::vector<Vec3> p = {
        {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f},   // 0 1: low front edge
        {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, // 2 3: back foot
        {-0.5f, 1, -0.5f}, {0.5f, 1, -0.5f}, // 4 5: top edge
    };
    std::vector<uint32_t> i = {
        0, 1, 5, 0, 5, 4,  // slope
        2, 4, 5, 2, 5, 3,  // steep back
        0, 2, 3, 0, 3, 1,  // bottom
        0, 4, 2, 1, 3, 5,  // sides
    };
    return eng::TriangleMesh::Create(std::move(p), std::move(i));
}

struct PlayArea {
    std::vector<eng::Node*> chunks;  // 9 chunk roots
    std::vector<eng::Node*> parked;  // pooled nodes at (-1000, 0, -1000)
    std::vector<eng::Node*> snake;   // body pieces with spheres
    eng::Node* poolRoot = nullptr;
    size_t colliders = 0;
};

// Nine chunks around the origin as the map streamer lays them out, each with
// 225 floor blocks (some raised, some slopes) and `objectsPerChunk` things on
// top; `parkedCount` pooled nodes at the park position; a snake of
// `snakePieces` spheres. The same seed builds the same area.
inline PlayArea BuildPlayArea(eng::SceneGraph& scene, unsigned seed, int objectsPerChunk = 80,
                              int parkedCount = 2000, int snakePieces = 200) {
    using eng::Vec3;
    std::mt19937 rng(seed);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const eng::TriangleMeshPtr ramp = MakeRampMesh();
    static const char* kGround[] = {"Grass", "Sand", "Water", "Snow"};

    PlayArea area;
    for (int ci = -1; ci <= 1; ++ci)
        for (int cj = -1; cj <= 1; ++cj) {
            eng::Node* chunk = scene.CreateNode("chunk");
            chunk->SetLocalPosition(Vec3(15.0f * ci, 0, 15.0f * cj));
            area.chunks.push_back(chunk);
            for (int x = 0; x < 15; ++x)
                for (int z = 0; z < 15; ++z) {
                    eng::Node* block = scene.CreateNode("block", chunk);
                    block->layer = kGroundLayer;
                    block->tag = kGround[pick(4)];
                    const int kind = pick(10);
                    const float h = kind < 7 ? 0.0f : 0.5f;
                    block->SetLocalPosition(Vec3(float(x), h, float(z)));
                    if (kind == 9) {
                        block->SetLocalRotation(eng::math::TurnY(90.0f * float(pick(4))));
                        block->AddComponent<eng::MeshCollider>(ramp);
                    } else {
                        block->AddComponent<eng::BoxCollider>(Vec3(1.0f), Vec3(0, -0.5f, 0));
                    }
                    ++area.colliders;
                }
            for (int k = 0; k < objectsPerChunk; ++k) {
                eng::Node* thing = scene.CreateNode("thing", chunk);
                thing->SetLocalPosition(Vec3(uniform(0, 14), 0, uniform(0, 14)));
                switch (pick(4)) {
                    case 0:
                        thing->layer = kPickupLayer;
                        thing->tag = "Pickup";
                        thing->AddComponent<eng::SphereCollider>(0.3f, Vec3(0, 0.3f, 0));
                        break;
                    case 1:
                        thing->layer = kObstacleLayer;
                        thing->AddComponent<eng::BoxCollider>(Vec3(2, 1, 2), Vec3(0.5f, 0.5f, 0.5f));
                        break;
                    default:
                        thing->layer = kObstacleLayer;
                        thing->tag = "Tree";
                        thing->SetLocalRotation(eng::math::TurnY(uniform(0, 360)));
                        thing->AddComponent<eng::BoxCollider>(Vec3(0.4f, 1.5f, 0.4f), Vec3(0, 0.75f, 0));
                        break;
                }
                ++area.colliders;
            }
        }
    area.poolRoot = scene.CreateNode("pool");
    for (int k = 0; k < parkedCount; ++k) {
        eng::Node* n = scene.CreateNode("parked", area.poolRoot);
        n->layer = kGroundLayer;
        n->SetPosition(Vec3(-1000, 0, -1000));
        n->AddComponent<eng::BoxCollider>();
        area.parked.push_back(n);
        ++area.colliders;
    }
    eng::Node* snake = scene.CreateNode("snake");
    for (int k = 0; k < snakePieces; ++k) {
        eng::Node* piece = scene.CreateNode("piece", snake);
        piece->layer = kPlayerLayer;
        piece->tag = "Enemy";
        piece->SetLocalPosition(Vec3(7.0f + 0.3f * float(k % 20), 0.45f, 7.0f + 0.3f * float(k / 20)));
        piece->AddComponent<eng::SphereCollider>(0.25f);
        area.snake.push_back(piece);
        ++area.colliders;
    }
    return area;
}

}  // namespace tw_test
