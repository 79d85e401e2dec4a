// Whole levels, headless: how many seconds of game the loop simulates per
// second of wall time, and what the frame that shifts the origin costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/support/AllocCounter.h"
#include "tests/support/PlayingLevel.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "game/scenes/LevelRun.h"
#include "game/scenes/Scenes.h"
#include "game/snake/Autopilot.h"
#include "game/world/MapGenerator.h"
#include "tests/support/TempDir.h"

namespace {
using Clock = std::chrono::steady_clock;

void BM_HeadlessRun(benchmark::State& state) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    double simulated = 0, wall = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        eng::Runtime rt;
        rt.Tweens().HoldLooks(true);  // as the headless run does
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

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The frame in which the snake crosses a chunk border and the origin shifts
// (the snake, trail and clouds move back, the standing chunks are placed
// anew, new chunks start building and old ones tearing down), together with
// the next frame, whose physics step is the first to query the moved world.
// Level 1 played by the autopilot; each iteration plays on to the next shift.
// shift_frame_allocs counts the allocations of every shift frame after the
// first few shifts, other_frame_allocs those of the frames between.
void BM_OriginShiftTick(benchmark::State& state) {
    tw_test::PlayingLevel level(0, 7);
    level.PlayFor(1.0f);
    std::vector<double> normal, shiftOnly;
    std::vector<uint64_t> shiftAllocs;
    // The first shifts of a level may still grow pools and grid cells.
    constexpr size_t kWarmUp = 5;
    uint64_t normalAllocs = 0, normalFramesAllocating = 0;
    normal.reserve(1 << 16);
    shiftOnly.reserve(1 << 10);
    shiftAllocs.reserve(1 << 10);
    for (auto _ : state) {
        for (;;) {
            tarrowin::MapGenerator* map = tarrowin::MapGenerator::Instance.Get();
            const bool playing = level.Playing();
            const int shifts = map ? map->originShifts : 0;
            const tw_test::AllocationScope allocs;
            const Clock::time_point t0 = Clock::now();
            level.Tick();
            const Clock::time_point t1 = Clock::now();
            const uint64_t allocated = allocs.Count();
            const bool sameRun = playing && level.Playing() && map == tarrowin::MapGenerator::Instance.Get();
            if (!sameRun) continue;
            if (map->originShifts == shifts) {
                normal.push_back(Micros(t1 - t0));
                if (shiftOnly.size() >= kWarmUp) {
                    normalAllocs += allocated;
                    if (allocated) ++normalFramesAllocating;
                }
                continue;
            }
            level.Tick();
            const Clock::time_point t2 = Clock::now();
            shiftOnly.push_back(Micros(t1 - t0));
            shiftAllocs.push_back(allocated);
            state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
            break;
        }
    }
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["shift_frame_us"] = median(shiftOnly);
    state.counters["normal_frame_us"] = median(normal);
    uint64_t allocsAfterWarmUp = 0;
    for (size_t i = kWarmUp; i < shiftAllocs.size(); ++i) allocsAfterWarmUp += shiftAllocs[i];
    state.counters["shift_frame_allocs"] = double(allocsAfterWarmUp);
    // The frames between, streaming included, after the same warm-up.
    state.counters["other_frame_allocs"] = double(normalAllocs);
    state.counters["other_frames_allocating"] = double(normalFramesAllocating);
}
BENCHMARK(BM_OriginShiftTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40)->Repetitions(3);
}  // namespace
