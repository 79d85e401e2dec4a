// What the frame submits of a level's world, against the recording backend
// so it runs headless: cameras, chunk and renderer culling, the instance
// matrices and the runs the GL backend would draw.
#include <benchmark/benchmark.h>

#include "tests/support/PlayingLevel.h"
#include "engine/render/RecordingRenderer.h"
#include "tests/support/AllocCounter.h"

namespace {

// Landscape (0) and portrait (1) framebuffers of a phone-sized window.
eng::Vec2 Framebuffer(int64_t portrait) { return portrait ? eng::Vec2(540, 960) : eng::Vec2(1280, 720); }

void BM_RenderSubmitLevel(benchmark::State& state) {
    tw_test::PlayingLevel level(int(state.range(0)) - 1, 3);
    level.PlayFor(5.0f);
    const eng::Vec2 fb = Framebuffer(state.range(1));
    eng::RecordingRenderer renderer;
    renderer.Render(fb);  // warm-up: the per-frame arrays grow to the scene
    tw_test::AllocationScope allocs;
    for (auto _ : state) renderer.Render(fb);
    const uint64_t allocated = allocs.Count();
    const auto& s = renderer.LastStats();
    state.counters["allocs_per_frame"] = double(allocated) / double(state.iterations());
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["copies"] = s.instances;
    state.counters["triangles"] = s.triangles;
    state.counters["listed"] = s.listed;
    state.counters["culled"] = s.culled;
}
BENCHMARK(BM_RenderSubmitLevel)
    ->ArgNames({"level", "portrait"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
