// What the window build adds before the GPU sees anything: laying out the
// screens of a run into the UI draw list each frame, and the one-off
// start-up costs of the font atlas and the sound bank.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/render/Font.h"
#include "engine/render/UIDrawList.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Resources.h"
#include "game/foundation/SoundBank.h"
#include "game/scenes/Scenes.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TempDir.h"

namespace {

// The play pass of the first level: clock, stick, pause button, hidden
// game-over screen, fade and cover, as a 1280 x 720 window shows them.
void BM_UIDrawListOfARun(benchmark::State& state) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    store.SetInt("tutorialSkipped", 1);
    eng::Runtime rt;
    eng::Random::Seed(5);
    tarrowin::RegisterScenes(rt.Scene());
    rt.Scene().LoadSceneNow(0);
    rt.Scene().LoadSceneNow(1);
    rt.Run(30, 1.0f / 60);
    eng::UIDrawList list;
    eng::BuildUIDrawList({1280, 720}, list);
    uint64_t allocations = 0;
    for (auto _ : state) {
        tw_test::AllocationScope scope;
        eng::BuildUIDrawList({1280, 720}, list);
        allocations += scope.Count();
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["quads"] = double(list.QuadCount());
    state.counters["allocs_per_build"] = double(allocations) / double(state.iterations());
    eng::KeyValueStore::SetCurrent(previous);
}
BENCHMARK(BM_UIDrawListOfARun)->Unit(benchmark::kMicrosecond);

void BM_FontBake(benchmark::State& state) {
    const auto path = eng::Resources::Root() / "fonts" / "DejaVuSans-Bold.ttf";
    for (auto _ : state) benchmark::DoNotOptimize(eng::Font::Load(path, "bench"));
}
BENCHMARK(BM_FontBake)->Unit(benchmark::kMillisecond)->Iterations(5);

// Effects and the menu track now; the level tracks wait for their first play.
void BM_SoundBankAtStartUp(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tarrowin::SoundBank::Build());
}
BENCHMARK(BM_SoundBankAtStartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LevelTrackFirstPlay(benchmark::State& state) {
    int index = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(tarrowin::SoundBank::LevelTrack(index++ % 9, tarrowin::SoundBank::Synthesis::Immediate));
}
BENCHMARK(BM_LevelTrackFirstPlay)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
