// The front end's costs: how long "Play" takes to reach the countdown's
// first digit (simulated seconds, and the wall time it costs headless), and
// what drawing the level previews and the store icons costs at start-up.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/render/UIButton.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/frontend/LevelPreviews.h"
#include "game/frontend/MenuController.h"
#include "game/frontend/Pictures.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scenes.h"
#include "game/snake/CountdownText.h"
#include "game/world/SessionManager.h"
#include "tests/support/TempDir.h"

namespace {
using tarrowin::CountdownText;
using tarrowin::SessionManager;

// Ticks until the play pass's cover starts to lift off the first digit;
// the simulated seconds since the press.
double ToFirstDigit(eng::Runtime& rt) {
    const float dt = 1.0f / 60;
    double t = 0;
    for (int i = 0; i < 60 * 60; ++i) {
        rt.Tick(dt);
        t += dt;
        SessionManager* s = SessionManager::Instance.Get();
        CountdownText* c = rt.Scene().FindObjectOfType<CountdownText>();
        eng::UIImage* cover = c ? c->fade.Get() : nullptr;
        if (s && s->levelPlayed && rt.Scene().ActiveSceneIndex() == 1 && eng::Time::TimeScale() == 0 && cover &&
            cover->color.w < 1.0f)
            return t;
    }
    return -1;
}

void Press(const char* action) {
    if (tarrowin::MenuController* m = tarrowin::MenuController::Current()) {
        eng::ui::SetSelected(nullptr);
        m->InvokeAction(action);
    }
}

void BM_PlayToCountdown(benchmark::State& state) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    store.SetInt("tutorialSkipped", 1);
    double first = 0, later = 0;
    int n = 0;
    for (auto _ : state) {
        eng::Runtime rt;
        eng::Random::Seed(5);
        tarrowin::RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        rt.Tick(1.0f / 60);
        Press("Play");
        first += ToFirstDigit(rt);
        rt.Run(60 * 6, 1.0f / 60);  // the countdown runs out: the next load is the short one
        rt.Scene().LoadSceneNow(0);
        rt.Tick(1.0f / 60);
        Press("Play");
        later += ToFirstDigit(rt);
        ++n;
    }
    state.counters["first_load_s"] = first / n;
    state.counters["later_load_s"] = later / n;
    eng::KeyValueStore::SetCurrent(previous);
}
BENCHMARK(BM_PlayToCountdown)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LevelPreviews(benchmark::State& state) {
    eng::Runtime rt;
    for (auto _ : state)
        for (int i = 0; i < tarrowin::kLevelCount; ++i) benchmark::DoNotOptimize(tarrowin::RenderLevelPreview(i));
}
BENCHMARK(BM_LevelPreviews)->Unit(benchmark::kMillisecond);

void BM_StoreIcons(benchmark::State& state) {
    const auto looks = tarrowin::SnakeLooksCollection::LoadCatalogue();
    for (auto _ : state)
        for (const auto& look : looks) benchmark::DoNotOptimize(tarrowin::pictures::RenderLookIcon(*look));
}
BENCHMARK(BM_StoreIcons)->Unit(benchmark::kMillisecond);

}  // namespace
