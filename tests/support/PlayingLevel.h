#pragma once
// A level started the way the menu starts it (loading pass, reload,
// countdown) and played by the autopilot, headless: the fixture of tests and
// benchmarks that look at one part of a frame of real play.
#include <memory>

#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/foundation/StoredRecords.h"
#include "game/scenes/Scenes.h"
#include "game/snake/Autopilot.h"
#include "game/snake/GameManager.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "tests/support/TempDir.h"

namespace tw_test {

class PlayingLevel {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    PlayingLevel(int levelIndex, uint64_t seed)
        : store_(dir_.Path() / "prefs.json"), previous_(eng::KeyValueStore::SetCurrent(&store_)), level_(levelIndex) {
        eng::Random::Seed(seed);
        // A first launch waits on the help's pages for a key; these runs look
        // at play, so the help counts as read.
        store_.SetInt(tarrowin::StoredRecords::TUTORIAL_SKIPPED, 1);
        rt_.Input().Attach(pilot_);
        tarrowin::RegisterScenes(rt_.Scene());
        rt_.Scene().LoadSceneNow(0);
        rt_.Tick(kDt);
        Restart();
    }
    ~PlayingLevel() {
        rt_.Input().Detach(pilot_);
        eng::KeyValueStore::SetCurrent(previous_);
    }
    PlayingLevel(const PlayingLevel&) = delete;
    PlayingLevel& operator=(const PlayingLevel&) = delete;

    eng::Runtime& Runtime() { return rt_; }

    // The run is under way: the play pass (not the loading pass, whose
    // snake races through the world), past the countdown, the clock running.
    bool Playing() const {
        tarrowin::GameManager* gm = tarrowin::GameManager::Instance.Get();
        tarrowin::SessionManager* s = tarrowin::SessionManager::Instance.Get();
        tarrowin::WorldObjects* w = tarrowin::WorldObjects::Instance.Get();
        return gm && gm->gameRunning && s && s->levelPlayed && w && !w->LoadingInstance &&
               eng::Time::TimeScale() > 0;
    }
    // One frame; a run that ended starts again.
    void Tick() {
        rt_.Tick(kDt);
        tarrowin::GameManager* gm = tarrowin::GameManager::Instance.Get();
        if (gm && !gm->gameRunning) Restart();
    }
    // Frames until the run is under way and `seconds` into it.
    void PlayFor(float seconds) {
        while (!Playing()) Tick();
        for (int i = 0; i < int(seconds / kDt); ++i) Tick();
    }

private:
    void Restart() {
        if (tarrowin::SessionManager* s = tarrowin::SessionManager::Instance.Get()) {
            s->levelPlayed = false;
            s->lastLevelPlayed = level_;
        }
        rt_.Scene().LoadScene(level_ + 1);
        rt_.Tick(kDt);
    }

    tw_test::TempDir dir_;
    eng::KeyValueStore store_;
    eng::KeyValueStore* previous_;
    eng::Runtime rt_;
    tarrowin::Autopilot pilot_;
    int level_;
};

}  // namespace tw_test
