#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/Text.h"
#include "engine/storage/KeyValueStore.h"

namespace {
// A prefs file of about the size the game keeps (volumes, controls,
// currency, looks, owned items, best times).
void FillLikeTheGame(eng::KeyValueStore& store) {
    store.SetFloat("audioVolume", 0.5f);
    store.SetFloat("sfxVolume", 0.5f);
    store.SetInt("controls", 1);
    store.SetInt("SnakeCurrency", 120);
    store.SetString("SnakeLook", "Classic");
    store.SetString("SnakeHat", "None");
    for (int i = 1; i <= 8; ++i) store.SetFloat(eng::Str("level", i), 30.25f * i);
    for (int i = 0; i < 16; ++i) store.SetInt(eng::Str("storeLook", i), 1);
    store.Flush();
}

std::filesystem::path BenchFolder() {
    const auto dir = std::filesystem::temp_directory_path() / eng::Str("tarrowin-bench-", static_cast<int64_t>(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

// One changed slider value written through, the frame waiting for the disk.
static void BM_StoreWrite(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = BenchFolder();
    {
        eng::KeyValueStore store(dir / "prefs.json");
        FillLikeTheGame(store);
        float volume = 0.0f;
        for (auto _ : state) {
            volume = volume >= 1.0f ? 0.0f : volume + 0.01f;
            store.SetFloat("audioVolume", volume);
            benchmark::DoNotOptimize(store.Flush());
        }
        state.counters["keys"] = static_cast<double>(store.Count());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);

// What the frame pays for a save the loop makes: a pickup's change, then the
// end-of-frame Update that hands the file to the writer thread (each
// iteration a second later, so every one saves). The disk's time is the
// writer's, outside the timing.
static void BM_StoreSaveOnTheFrame(benchmark::State& state) {
    const std::filesystem::path dir = BenchFolder();
    {
        eng::KeyValueStore store(dir / "prefs.json");
        FillLikeTheGame(store);
        double now = 1000;
        int coins = 0;
        for (auto _ : state) {
            store.SetInt("SnakeCurrency", ++coins);
            now += eng::KeyValueStore::kSaveInterval;
            store.Update(now);
            state.PauseTiming();
            store.WaitForSaves();
            state.ResumeTiming();
        }
        state.counters["saves"] = store.SaveCount();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSaveOnTheFrame)->Unit(benchmark::kMicrosecond);
