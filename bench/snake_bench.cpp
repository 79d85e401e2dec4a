// One physics step of a 100-piece snake: steering from the stick, the seven
// collision probes, the ground and wall probes, and laying the body along
// its path. The snake circles on a 30 x 30 floor of one-cell blocks (the
// game's floor), on a circle wider than its body is long, with its odd
// pieces' colliders on, so the physics world re-files 49 moving spheres
// every step as it does in play.
#include <benchmark/benchmark.h>

#include "tests/game/snake/TestSnake.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/loop/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/storage/KeyValueStore.h"
#include "game/snake/PlayerController.h"
#include "game/snake/SnakeMovement.h"
#include "game/world/Layers.h"
#include "tests/support/AllocCounter.h"

namespace {
using namespace tarrowin;

struct SnakeScene {
    eng::KeyValueStore store{std::filesystem::temp_directory_path() / "tarrowin_snake_bench_prefs.json"};
    eng::KeyValueStore* previousStore = eng::KeyValueStore::SetCurrent(&store);
    eng::Runtime rt;
    SnakeMovement* body = nullptr;
    int step = 0;

    explicit SnakeScene(int pieces) {
        eng::SceneGraph& scene = rt.Scene();
        for (int x = -15; x < 15; ++x)
            for (int z = -15; z < 15; ++z) {
                eng::Node* block = scene.CreateNode("Ground");
                block->layer = layers::kGround;
                block->SetPosition({x + 0.5f, -0.5f, z + 0.5f});
                block->AddComponent<eng::BoxCollider>();
            }
        eng::Node* piece = snaketest::MakePieceTemplate(scene);
        body = snaketest::MakeTestSnake(scene, piece, pieces, {0, 0.45f, 0}, {0, 0, 1}, [&](SnakeMovement& m) {
                   m.numOfPositionsToMaintain = 6 + static_cast<float>(pieces);  // as grown by pickups
               }).body;
        rt.Tick(0.02f);  // Start, and a steady smoothed frame time
        // The history fills and the grid meets every cell of the circle.
        for (int i = 0; i < 2 * kStepsPerCircle; ++i) Step();
    }
    ~SnakeScene() { eng::KeyValueStore::SetCurrent(previousStore); }

    // What the loop runs for one physics step, with the stick going round
    // once in 2000 steps: a circle of 40 units, longer than the 30-unit body.
    static constexpr int kStepsPerCircle = 2000;
    void Step() {
        const float a = static_cast<float>(step++ % kStepsPerCircle) * (2 * eng::kPi / kStepsPerCircle);
        rt.Input().SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::Script, std::cos(a));
        rt.Input().SetAxisSource(eng::Axis::Vertical, eng::AxisSource::Script, std::sin(a));
        rt.Clock().BeginPhysicsStep();
        rt.Scene().RunFixedUpdate();
        rt.Clock().EndPhysicsStep();
        const eng::Vec3 p = body->BodyParts[0]->Position();
        reach = std::max(reach, std::max(std::fabs(p.x), std::fabs(p.z)));
    }
    float reach = 0;
};

void BM_SnakeStep100(benchmark::State& state) {
    SnakeScene s(100);
    tw_test::AllocationScope allocs;
    for (auto _ : state) s.Step();
    state.counters["allocsPerStep"] = static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations());
    state.counters["headReach"] = s.reach;  // stays below 15: the head never leaves the floor
    state.counters["samples"] = static_cast<double>(s.body->_positions.size());
}
BENCHMARK(BM_SnakeStep100)->Unit(benchmark::kMicrosecond);

}  // namespace
