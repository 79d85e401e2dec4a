// Ray casts and syncing in a play area the size of a level's: nine chunks of
// 15 x 15 floor blocks (some raised, a tenth of them slopes) with 80 things
// each, 2000 pooled colliders parked at (-1000, 0, -1000) and a snake of 200
// spheres. A frame clock is installed so that queries sync once per step, as
// in the game.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "tests/engine/physics/PhysicsTestWorld.h"
#include "tests/support/AllocCounter.h"

namespace {
using namespace eng;

struct BenchArea {
    FrameClock clock;
    SceneGraph scene;
    PhysicsWorld world;
    tw_test::PlayArea area;
    explicit BenchArea(float cellSize = 2.0f)
        : world(PhysicsSettings{.cellSize = cellSize}), area(tw_test::BuildPlayArea(scene, 1)) {
        world.Sync();
    }
};

struct RayCase {
    Vec3 origin, dir;
};

std::vector<RayCase> MakeRays(int count, float y, float dirY, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-22, 22), dir(-1, 1);
    std::vector<RayCase> rays;
    for (int i = 0; i < count; ++i) rays.push_back({{pos(rng), y, pos(rng)}, {dir(rng), dirY, dir(rng)}});
    return rays;
}

template <class Rays>
void RunRays(benchmark::State& state, BenchArea& b, const Rays& rays, float length, LayerMask mask) {
    size_t i = 0, hits = 0, candidates = 0, shapeTests = 0;
    RaycastHit hit;
    uint64_t cells = 0;
    tw_test::AllocationScope allocs;
    for (auto _ : state) {
        const RayCase& r = rays[i++ % rays.size()];
        hits += b.world.Raycast(r.origin, r.dir, length, mask, &hit);
        candidates += b.world.LastQuery().candidates;
        shapeTests += b.world.LastQuery().shapeTests;
        cells += b.world.LastQuery().cells;
    }
    const uint64_t allocated = allocs.Count();
    const double n = double(state.iterations());
    state.counters["hit%"] = 100.0 * double(hits) / n;
    state.counters["boxTests"] = double(candidates) / n;
    state.counters["shapeTests"] = double(shapeTests) / n;
    state.counters["cells"] = double(cells) / n;
    state.counters["allocs"] = double(allocated);
    state.counters["colliders"] = double(b.world.ColliderCount());
}

// The worst short ray: 10 units level across the floor at head height, on
// the obstacle layer only, so it seldom stops early.
void BM_RaycastShort(benchmark::State& state) {
    BenchArea b;
    RunRays(state, b, MakeRays(4096, 0.45f, 0.0f, 1), 10.0f, LayerMask::Of(tw_test::kObstacleLayer));
}
BENCHMARK(BM_RaycastShort);

// The same rays with other grid cell sizes, for tuning.
void BM_RaycastShortByCellSize(benchmark::State& state) {
    BenchArea b(float(state.range(0)));
    RunRays(state, b, MakeRays(4096, 0.45f, 0.0f, 1), 10.0f, LayerMask::Of(tw_test::kObstacleLayer));
}
BENCHMARK(BM_RaycastShortByCellSize)->ArgName("cell")->Arg(1)->Arg(2)->Arg(4);

// The same rays against every layer, as the closest hit of anything.
void BM_RaycastShortAnyLayer(benchmark::State& state) {
    BenchArea b;
    RunRays(state, b, MakeRays(4096, 0.45f, -0.05f, 2), 10.0f, LayerMask::Everything());
}
BENCHMARK(BM_RaycastShortAnyLayer);

// The ground probe: from 5 above the head straight down, 10 long.
void BM_RaycastGroundProbe(benchmark::State& state) {
    BenchArea b;
    auto rays = MakeRays(4096, 5.45f, 0.0f, 3);
    for (RayCase& r : rays) r.dir = {0, -1, 0};
    RunRays(state, b, rays, 10.0f, LayerMask::Of(tw_test::kGroundLayer));
}
BENCHMARK(BM_RaycastGroundProbe);

// The pickup probe, 0.5 long, from body parts among the snake's spheres.
void BM_RaycastPickupProbe(benchmark::State& state) {
    BenchArea b;
    auto rays = MakeRays(4096, 0.45f, 0.0f, 4);
    for (RayCase& r : rays) r.origin = {7 + std::fmod(std::fabs(r.origin.x), 6.0f), 0.45f,
                                        7 + std::fmod(std::fabs(r.origin.z), 3.0f)};
    RunRays(state, b, rays, 0.5f, LayerMask::Of(tw_test::kPickupLayer));
}
BENCHMARK(BM_RaycastPickupProbe);

// The code player's look round: 24 level headings, 4 long, each for walls
// and for its own body.
void BM_RaycastFanWallsAndBody(benchmark::State& state) {
    BenchArea b;
    const LayerMask walls = LayerMask::Of(tw_test::kObstacleLayer), body = LayerMask::Of(tw_test::kPlayerLayer);
    const auto origins = MakeRays(256, 0.45f, 0.0f, 6);
    size_t i = 0, hits = 0;
    RaycastHit hit;
    tw_test::AllocationScope allocs;
    for (auto _ : state) {
        const Vec3 o = origins[i++ % origins.size()].origin;
        for (int k = 0; k < 24; ++k) {
            const float a = float(k) / 24 * 2 * kPi;
            const Vec3 d(std::sin(a), 0, std::cos(a));
            hits += b.world.Raycast(o, d, 4, walls, &hit);
            hits += b.world.Raycast(o, d, 4, body, &hit);
        }
    }
    const uint64_t allocated = allocs.Count();  // before the counters' own allocations
    state.counters["hits/fan"] = double(hits) / double(state.iterations());
    state.counters["allocs"] = double(allocated);
}
BENCHMARK(BM_RaycastFanWallsAndBody);

// The touch ray: from a camera above and behind, no length limit.
void BM_RaycastTouch(benchmark::State& state) {
    BenchArea b;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-0.6f, 0.6f);
    std::vector<RayCase> rays;
    for (int i = 0; i < 4096; ++i) rays.push_back({{7, 14, -4}, {u(rng), -1, 0.5f + u(rng)}});
    RunRays(state, b, rays, kInfiniteDistance, LayerMask::Of(tw_test::kGroundLayer));
}
BENCHMARK(BM_RaycastTouch);

// An origin shift: the nine chunk roots move by a chunk (back and forth) and
// the world catches up: 2745 colliders recomputed and re-binned.
void BM_PhysicsSyncAfterShift(benchmark::State& state) {
    BenchArea b;
    float dx = -15.0f;
    auto shift = [&] {
        for (Node* c : b.area.chunks) c->Translate({dx, 0, 0});
        dx = -dx;
        b.world.Sync();
    };
    shift();  // the first visit to the shifted place makes its grid cells
    shift();
    tw_test::AllocationScope allocs;
    for (auto _ : state) shift();
    const uint64_t allocated = allocs.Count();
    state.counters["refreshed"] = double(b.world.LastSync().refreshed);
    state.counters["allocs"] = double(allocated);
}
BENCHMARK(BM_PhysicsSyncAfterShift)->Unit(benchmark::kMicrosecond);

// The same shift made as the map streamer makes it, with the pool's root
// parked as the game parks it: the grid's origin moves, then the chunks
// through Node::ShiftWithOrigin and the snake piece by piece, and the next
// ray syncs the world as play does. The chunks' colliders keep their shapes
// and cells; only the snake's 200 spheres are refreshed, none re-filed.
void BM_PhysicsSyncAfterOriginShift(benchmark::State& state) {
    BenchArea b;
    b.area.poolRoot->SetParked(true);
    b.world.Sync();
    float dx = -15.0f;
    auto shift = [&] {
        b.world.ShiftOrigin({dx, 0, 0});
        for (Node* c : b.area.chunks) c->ShiftWithOrigin({dx, 0, 0});
        for (Node* piece : b.area.snake) piece->Translate({dx, 0, 0});
        dx = -dx;
        b.world.Raycast({7, 5, 7}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr);
    };
    shift();
    shift();
    tw_test::AllocationScope allocs;
    for (auto _ : state) shift();
    const uint64_t allocated = allocs.Count();
    state.counters["refreshed"] = double(b.world.LastSync().refreshed);
    state.counters["refiled"] = double(b.world.LastSync().refiled);
    state.counters["full_pass"] = b.world.LastSync().fullPass ? 1 : 0;
    state.counters["allocs"] = double(allocated);
}
BENCHMARK(BM_PhysicsSyncAfterOriginShift)->Unit(benchmark::kMicrosecond);

// A physics step's sync: the snake's 200 spheres moved, nothing else.
void BM_PhysicsSyncSnakeStep(benchmark::State& state) {
    BenchArea b;
    int i = 0;
    for (auto _ : state) {
        const float shift = 0.02f * float(i++ % 50);
        for (size_t k = 0; k < b.area.snake.size(); ++k)
            b.area.snake[k]->SetLocalPosition({7 + 0.3f * float(k % 20) + shift, 0.45f, 7 + 0.3f * float(k / 20)});
        b.world.Sync();
    }
    state.counters["refreshed"] = double(b.world.LastSync().refreshed);
}
BENCHMARK(BM_PhysicsSyncSnakeStep)->Unit(benchmark::kMicrosecond);

// A physics step of streaming play: the pool hands 20 of its parked blocks
// to the chunks and takes the last step's back, 30 things patrol, the snake
// moves, and 13 short rays look around the head in the middle chunk. Arg 1:
// the chunks have told the world their boxes, so what moved away from the
// head waits; Arg 0: every collider that moved is refreshed at the next ray.
void BM_PhysicsSyncStreaming(benchmark::State& state) {
    BenchArea b;
    b.area.poolRoot->SetParked(true);
    if (state.range(0))
        for (Node* c : b.area.chunks) b.world.BoundSubtree(*c, {Vec3(-1, -2, -1), Vec3(16.5f, 3, 16.5f)});
    b.world.Sync();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> turn(-1, 1);
    int i = 0;
    size_t refreshed = 0;
    auto step = [&] {
        for (int k = 0; k < 20; ++k) {
            Node* out = b.area.parked[size_t(i * 20 + k) % 400];
            Node* back = b.area.parked[size_t((i + 399) * 20 + k) % 400];
            back->SetParent(b.area.poolRoot, false);
            out->SetParent(b.area.chunks[size_t(k) % 9], false);
            out->SetLocalPosition({float((i + k) % 5) * 3, 1, float(k % 3) * 5});
        }
        for (int k = 0; k < 30; ++k) {
            Node* thing = b.area.chunks[size_t(k) % 9]->Child(225 + size_t(k * 7 + i) % 80);
            thing->Translate({0.01f * float(i % 7 - 3), 0, 0});
        }
        for (Node* piece : b.area.snake) piece->Translate({i % 20 < 10 ? 0.02f : -0.02f, 0, 0});
        for (int r = 0; r < 13; ++r) {
            b.world.Raycast({7 + turn(rng), 0.45f, 7 + turn(rng)}, {turn(rng), r == 0 ? -1.0f : 0.0f, turn(rng)}, 4,
                            LayerMask::Everything(), nullptr);
            refreshed += b.world.LastSync().refreshed;
        }
        ++i;
    };
    for (int k = 0; k < 50; ++k) step();
    refreshed = 0;
    tw_test::AllocationScope allocs;
    for (auto _ : state) step();
    state.counters["refreshed/step"] = double(refreshed) / double(state.iterations());
    state.counters["waiting"] = double(b.world.DeferredCount());
    state.counters["allocs"] = double(allocs.Count());
}
BENCHMARK(BM_PhysicsSyncStreaming)->ArgName("bounded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Sync with nothing moved: the price of asking every collider's node.
void BM_PhysicsSyncIdle(benchmark::State& state) {
    BenchArea b;
    for (auto _ : state) b.world.Sync();
    state.counters["checked"] = double(b.world.LastSync().checked);
}
BENCHMARK(BM_PhysicsSyncIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
