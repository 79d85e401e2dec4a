// The stored volumes hold in the real scenes: from the menu's first frame
// and through a level's start, and a slider's setting survives a restart
// of the game with what is heard matching what is stored.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/Scenes.h"
#include "game/world/SessionManager.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

namespace {
// Reads the music source itself, so the checks see what is heard rather than what is stored.
float Music() { return AudioController::Instance->MusicSource()->Volume(); }
}  // namespace

TEST(Volumes, StoredVolumesHoldInTheMenuAndALevelAndSurviveARestart) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    // No volume is written here, so the readings up to the slider moves are what a store without
    // volume settings gives.
    store.SetInt("tutorialSkipped", 1);
    {
        eng::Runtime rt;
        eng::Random::Seed(4);
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        rt.Tick(1.0f / 60);
        EXPECT_NEAR(Music(), 0.15389f, 5e-6f) << "the menu's first frame";
        EXPECT_NEAR(eng::AudioListener::Volume(), 0.15389f, 5e-6f);

        MenuController::Current()->InvokeAction("Play");
        // Up to 900 ticks, fifteen simulated seconds, are allowed for the level to be active with
        // time stopped.
        for (int i = 0; i < 60 * 15 && !(SessionManager::Instance->levelPlayed && rt.Scene().ActiveSceneIndex() == 1 &&
                                          eng::Time::TimeScale() == 0);
             ++i)
            rt.Tick(1.0f / 60);
        rt.Run(30, 1.0f / 60);
        ASSERT_EQ(rt.Scene().ActiveSceneIndex(), 1);
        EXPECT_NEAR(Music(), 0.15389f, 5e-6f) << "the level's countdown";
        EXPECT_NEAR(eng::AudioListener::Volume(), 0.15389f, 5e-6f);

        rt.Scene().LoadSceneNow(0);
        rt.Tick(1.0f / 60);
        MenuController* menu = MenuController::Current();
        // The two settings differ so that crossed wiring would show: this slider drives the music
        // source, the next one the listener.
        menu->audioSlider->SetNormalizedValue(0.25f);  // a drag
        menu->sfxSlider->SetNormalizedValue(0.75f);
        EXPECT_EQ(store.GetFloat("audioVolume"), 0.25f);
        EXPECT_EQ(store.GetFloat("sfxVolume"), 0.75f);
        EXPECT_NEAR(Music(), 0.02368f, 5e-6f);
        EXPECT_NEAR(eng::AudioListener::Volume(), 0.45990f, 5e-6f);
    }
    {
        // The store outlives both runtimes, so it carries the two settings from one launch to the
        // next.
        eng::Runtime rt;  // the game launched again
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        rt.Tick(1.0f / 60);
        MenuController* menu = MenuController::Current();
        EXPECT_EQ(menu->audioSlider->NormalizedValue(), 0.25f);
        EXPECT_EQ(menu->sfxSlider->NormalizedValue(), 0.75f);
        EXPECT_NEAR(Music(), 0.02368f, 5e-6f);
        EXPECT_NEAR(eng::AudioListener::Volume(), 0.45990f, 5e-6f);
    }
    // The previous store goes back before the local one is destroyed, or the current pointer would
    // dangle.
    eng::KeyValueStore::SetCurrent(previous);
}
