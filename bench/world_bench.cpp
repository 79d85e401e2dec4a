// Costs of the endless world: classifying a chunk, building one from warm
// pools, and a frame tick while chunks stream in and out.
#include <benchmark/benchmark.h>

#include "engine/loop/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "game/world/content/WorldContent.h"
#include "tests/support/AllocCounter.h"

namespace {
using namespace tarrowin;

eng::Node* FirstChunkTemplate() {
    const WorldContent& c = WorldContent::Get();
    return c.ChunkTemplate(c.ChunkTemplateNames().front());
}

// A level's world without the snake: the session, the catalogue with the real
// content, and the streamer following a bare head node.
struct BenchWorld {
    eng::Runtime rt;
    eng::Node* head = nullptr;
    MapGenerator* map = nullptr;
    explicit BenchWorld(bool withStreamer = true) {
        rt.Scene().CreateNode("session")->AddComponentWith<SessionManager>(
            [](SessionManager& s) { WorldContent::Get().FillSession(s); });
        rt.Scene().CreateNode("world")->AddComponentWith<WorldObjects>(
            [](WorldObjects& w) { WorldContent::Get().FillCatalogue(w); });
        head = rt.Scene().CreateNode("head");
        head->SetPosition({7.5f, 1, 7.5f});
        if (withStreamer)
            map = rt.Scene().CreateNode("map")->AddComponentWith<MapGenerator>([&](MapGenerator& m) { m._player = head; });
    }
    ~BenchWorld() {
        SessionManager::Instance.Reset();
        WorldObjects::Instance.Reset();
        MapGenerator::Instance.Reset();
    }
};

void BM_ClassifyChunk(benchmark::State& state) {
    BenchWorld w(false);
    ChunkGenerator gen(*FirstChunkTemplate()->GetComponent<ChunkGenerator>());
    int c = 0;
    for (auto _ : state) {
        gen.Init(c, c * 3, 0, 0);  // the base pass comes as the cells are looked at
        for (int x = 0; x < 15; ++x)
            for (int y = 0; y < 15; ++y) benchmark::DoNotOptimize(gen.GetChunkInfo(x, y, false));
        ++c;
    }
}
BENCHMARK(BM_ClassifyChunk)->Unit(benchmark::kMicrosecond);

void BM_BuildChunkImmediate(benchmark::State& state) {
    BenchWorld w(false);
    eng::Node* tpl = FirstChunkTemplate();
    int c = 0;
    for (auto _ : state) {
        eng::Node* chunk = w.rt.Scene().Instantiate(*tpl);
        auto* gen = chunk->GetComponent<ChunkGenerator>();
        gen->Init(c, -c, 0, 0);
        gen->GenerateChunkImmediate();
        state.PauseTiming();
        gen->DestroyChunkImmediate();
        w.rt.Tick(1.0f / 60.0f);  // the chunk node goes at the frame's end
        ++c;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildChunkImmediate)->Unit(benchmark::kMicrosecond);

// Each diagonal step starts five builds (8 cells a tick) and five teardowns
// (16 nodes a tick); the ticks after it are what is timed.
void BM_StreamingFrame(benchmark::State& state) {
    BenchWorld w;
    const eng::Vec3 diagonal(15.0f, 0, 15.0f);
    auto shift = [&] {
        w.head->SetPosition(w.head->Position() + diagonal);
        w.rt.Tick(1.0f / 60.0f);  // the frame of the shift itself
    };
    for (int i = 0; i < 40; ++i) {  // warm the pools up to the most ever out at once
        shift();
        w.rt.Run(40, 1.0f / 60.0f);
    }
    uint64_t allocations = 0;
    int64_t frames = 0;
    int inStep = 10;
    for (auto _ : state) {
        if (inStep == 10) {
            state.PauseTiming();
            shift();
            inStep = 0;
            state.ResumeTiming();
        }
        tw_test::AllocationScope scope;
        w.rt.Tick(1.0f / 60.0f);
        allocations += scope.Count();
        ++frames;
        ++inStep;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
}
BENCHMARK(BM_StreamingFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
