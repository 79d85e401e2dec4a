#include <benchmark/benchmark.h>

#include "engine/core/Text.h"
#include "engine/services/LocalGamesService.h"
#include "engine/services/MainThread.h"
#include "tests/support/TempDir.h"

namespace {

// A run's game over on the local games service: a new best on one board of
// a file holding eight profiles with every board filled, written whole.
void BM_LocalBoardPost(benchmark::State& state) {
    tw_test::TempDir dir;
    eng::services::LocalGamesService::Settings settings;
    settings.file = dir.Path() / "boards.json";
    settings.boards.push_back({"total", "Total"});
    for (int i = 1; i <= 8; ++i) settings.boards.push_back({eng::Str("level", i), eng::Str("Level ", i)});
    for (int p = 0; p < 8; ++p) {
        settings.player = eng::Str("Player ", p);
        eng::services::LocalGamesService g(settings);
        g.Authenticate(nullptr);
        for (const auto& b : settings.boards) g.ReportScore(1000 * (p + 1), b.id, nullptr);
    }
    eng::services::LocalGamesService g(settings);
    g.Authenticate(nullptr);
    int64_t score = 1000000;
    for (auto _ : state) {
        g.ReportScore(++score, "level3", nullptr);
        eng::services::MainThread::DeliverPending();
    }
}
BENCHMARK(BM_LocalBoardPost)->Unit(benchmark::kMicrosecond);

// The services' share of a frame: the pump with nothing waiting.
void BM_ServicesPumpIdle(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(eng::services::MainThread::DeliverPending());
}
BENCHMARK(BM_ServicesPumpIdle);

}  // namespace
