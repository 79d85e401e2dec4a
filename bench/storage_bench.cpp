#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/Text.h"
#include "engine/storage/KeyValueStore.h"

// One changed slider value written through: a prefs file of about the size the
// game keeps (volumes, controls, currency, looks, owned items, best times).
static void BM_StoreWrite(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / eng::Str("tarrowin-bench-", static_cast<int64_t>(::getpid()));
    fs::create_directories(dir);
    {
        eng::KeyValueStore store(dir / "prefs.json");
        store.SetFloat("audioVolume", 0.5f);
        store.SetFloat("sfxVolume", 0.5f);
        store.SetInt("controls", 1);
        store.SetInt("SnakeCurrency", 120);
        store.SetString("SnakeLook", "Classic");
        store.SetString("SnakeHat", "None");
        for (int i = 1; i <= 8; ++i) store.SetFloat(eng::Str("level", i), 30.25f * i);
        for (int i = 0; i < 16; ++i) store.SetInt(eng::Str("storeLook", i), 1);
        store.Flush();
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
