// Tap to control: from "Restart" on the game-over screen to the frame the
// next run moves, full (loading pass and countdown) and quick. Frames are
// paced as on a 60 Hz display: each lasts its own CPU time or 1/60 s,
// whichever is longer, and that is the time the game is told passed, so a
// slow scene build counts in full. Reported as seconds (tap_to_control_s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/Scenes.h"
#include "game/snake/GameManager.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "tests/support/TempDir.h"

namespace {
using namespace tarrowin;
using Clock = std::chrono::steady_clock;

bool InControl() {
    GameManager* gm = GameManager::Instance.Get();
    SessionManager* s = SessionManager::Instance.Get();
    WorldObjects* w = WorldObjects::Instance.Get();
    return gm && gm->gameRunning && s && s->levelPlayed && w && !w->LoadingInstance && eng::Time::TimeScale() > 0;
}

// Ticks paced as above until control (or a minute); the seconds that took.
double PacedUntilControl(eng::Runtime& rt) {
    double seconds = 0;
    float dt = 1.0f / 60;
    while (!InControl() && seconds < 60) {
        const auto t0 = Clock::now();
        rt.Tick(dt);
        const double cpu = std::chrono::duration<double>(Clock::now() - t0).count();
        dt = float(std::max(cpu, 1.0 / 60));
        seconds += dt;
    }
    return seconds;
}

void BM_TapToControl(benchmark::State& state) {
    const bool quick = state.range(0) != 0;
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    store.SetInt(StoredRecords::TUTORIAL_SKIPPED, 1);
    StoredRecords::SetFlag(StoredRecords::QUICK_RESTART, quick);
    eng::Random::Seed(4);
    eng::Runtime rt;
    RegisterScenes(rt.Scene());
    rt.Scene().LoadSceneNow(0);
    rt.Tick(1.0f / 60);
    SessionManager::Instance->levelPlayed = false;
    rt.Scene().LoadScene(2);
    PacedUntilControl(rt);  // the first run, from the menu
    double total = 0;
    for (auto _ : state) {
        GameManager::Instance->LoseGame(GameManager::LostGameReason::TIMEOUT);
        rt.Run(30, 1.0f / 60);
        MenuController* menu = MenuController::Current();
        menu->buttonBeingPressed = false;
        menu->InvokeAction("Restart");
        const double seconds = PacedUntilControl(rt);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["tap_to_control_s"] = total / double(state.iterations());
    state.SetLabel(quick ? "quick restart" : "full restart");
    eng::KeyValueStore::SetCurrent(previous);
}
BENCHMARK(BM_TapToControl)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
