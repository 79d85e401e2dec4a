// The screens over a run, as a finger meets them: once the countdown is
// over, a tap on the world steers (nothing of the UI takes it), the stick
// takes a touch, and game over's buttons sit over everything.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/render/UIHitTest.h"
#include "engine/render/UIJoystick.h"
#include "engine/render/UIRect.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/scenes/Scenes.h"
#include "game/snake/GameManager.h"
#include "game/world/SessionManager.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

TEST(LevelScreens, ATapOnTheWorldDuringARunIsNotTakenByTheUI) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    store.SetInt("tutorialSkipped", 1);
    {
        eng::Runtime rt;
        eng::Random::Seed(3);
        eng::Screen::SetSize({1280, 720});
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(1);
        // Through the loading pass, the reload and the countdown.
        for (int i = 0; i < 60 * 20 && !(SessionManager::Instance && SessionManager::Instance->levelPlayed &&
                                          eng::Time::TimeScale() > 0 && GameManager::Instance);
             ++i)
            rt.Tick(1.0f / 60);
        ASSERT_GT(eng::Time::TimeScale(), 0.0f) << "the run never started";
        rt.Run(30, 1.0f / 60);

        for (eng::Vec2 p : {eng::Vec2(640, 360), eng::Vec2(200, 600), eng::Vec2(1100, 150)})
            EXPECT_FALSE(eng::ui::HitTest(p, {1280, 720})) << "a tap at " << p.x << "," << p.y << " went to the UI";
        const eng::UIHit stick = eng::ui::HitTest({640, 260.0f * 720 / 1080}, {1280, 720});
        EXPECT_TRUE(stick.joystick) << "the on-screen stick takes its touch";

        GameManager::Instance->LoseGame(GameManager::LostGameReason::TIMEOUT);
        rt.Tick(1.0f / 60);
        const eng::UIHit over = eng::ui::HitTest({640, 360}, {1280, 720});
        EXPECT_TRUE(over) << "the game-over screen covers the world";
        EXPECT_FALSE(over.joystick) << "and the stick under it";
    }
    eng::KeyValueStore::SetCurrent(previous);
    eng::Screen::SetSize({1080, 1920});
}
