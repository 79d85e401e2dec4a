// Frame tick and node creation costs of the engine loop.
#include <benchmark/benchmark.h>

#include "engine/loop/Runtime.h"
#include "tests/support/AllocCounter.h"

namespace {
using namespace eng;

// A routine that never returns: it alternates a one-frame wait with a 0.1 s wait, so each node
// carrying the component keeps one live routine going through both kinds of wait for the whole
// run.
struct Spinner : ComponentOf<Spinner> {
    Routine Spin() {
        for (;;) {
            co_await NextFrame{};
            co_await WaitSeconds(0.1f);
        }
    }
    void Start() override { StartRoutine(Spin()); }
};

void BM_FrameTick1000IdleNodes(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < 1000; ++i) rt.Scene().CreateNode("idle");
    // Ten ticks run untimed, so the work of the nodes' first frames stays out of the measured
    // loop.
    rt.Run(10, 1.0f / 60.0f);
    for (auto _ : state) rt.Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameTick1000IdleNodes);

void BM_InstantiateThreeNodeTemplate(benchmark::State& state) {
    Runtime rt;
    Node* tpl = rt.Scene().CreateTemplate("tree");
    Node* trunk = rt.Scene().CreateNode("trunk", tpl);
    rt.Scene().CreateNode("crown", trunk);
    for (auto _ : state) {
        Node* n = rt.Scene().Instantiate(*tpl, {1, 2, 3}, QuatIdentity());
        benchmark::DoNotOptimize(n);
        // Removal is left out of the timing, yet it has to happen in every iteration: without it
        // the scene would gain three nodes a pass and later instantiations would run in an ever
        // larger graph.
        state.PauseTiming();
        rt.Scene().RemoveNow(n);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateThreeNodeTemplate);

// A scene that runs routines and tweens but creates nothing: the frame tick
// must not allocate once warmed up.
void BM_FrameTickRoutinesAndTweens(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < 100; ++i) {
        Node* n = rt.Scene().CreateNode("busy");
        n->AddComponent<Spinner>();
        tween::PunchScale(n, {0.1f, 0.1f, 0.1f}, 0.5f, 1, 0).SetLoops(-1, LoopType::Restart);
        tween::LocalMoveY(n, 2.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).SetUpdate(true);
    }
    // Thirty ticks cover 0.5 s of game time, several rounds of the 0.1 s wait. The allocation
    // scope opens only afterwards, so what the warm-up allocates isn't counted.
    rt.Run(30, 1.0f / 60.0f);
    tw_test::AllocationScope scope;
    int64_t frames = 0;
    for (auto _ : state) {
        rt.Tick(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(scope.Count()) / double(frames) : 0.0;
}
BENCHMARK(BM_FrameTickRoutinesAndTweens);
}  // namespace
