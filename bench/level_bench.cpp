// A whole autopilot run of the first level, headless: how many seconds of
// game the loop simulates per second of wall time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "game/scenes/LevelRun.h"
#include "game/scenes/Scenes.h"
#include "game/snake/Autopilot.h"
#include "tests/support/TempDir.h"

namespace {
void BM_HeadlessRun(benchmark::State& state) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    double simulated = 0, wall = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        eng::Runtime rt;
        eng::Random::Seed(seed++);
        tarrowin::Autopilot pilot;
        rt.Input().Attach(pilot);
        tarrowin::RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        auto t0 = std::chrono::steady_clock::now();
        tarrowin::RunReport r = tarrowin::PlayLevelRun(rt, 0, 1.0f / 60.0f, 60L * 3600);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += static_cast<double>(r.frames) / 60.0;
        rt.Input().Detach(pilot);
    }
    state.counters["sim_seconds_per_wall_second"] = wall > 0 ? simulated / wall : 0;
    eng::KeyValueStore::SetCurrent(previous);
}
BENCHMARK(BM_HeadlessRun)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace
