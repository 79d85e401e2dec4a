/*
 * Checks the level data and the list of scenes by lookup, then plays one level to its end and
 * compares the report with the state left behind. The run test puts an empty store and a fixed
 * random seed in place, attaches an autopilot as input and hands the runtime to PlayLevelRun. Its
 * checks read the captured log, the Timer instance and the stored best time, so they stand inside
 * the block where the runtime is still alive.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/StoredRecords.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelRun.h"
#include "game/scenes/Scenes.h"
#include "game/snake/Autopilot.h"
#include "game/snake/Timer.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

TEST(Levels, EveryLevelLoadsItsDataWithoutAWord) {
    eng::LogCapture log;
    const char* names[] = {"Easy", "Normal", "Expert", "Marathon", "Zoom", "Bird's Eye", "Impossible", "Dash"};
    for (int i = 0; i < kLevelCount; ++i) {
        LevelData d = LoadLevelData(i);
        EXPECT_EQ(d.name, names[i]);
        EXPECT_EQ(d.scene, "level" + std::to_string(i + 1));
        EXPECT_EQ(d.tutorial.empty(), i != 0) << "only the first level teaches";
        EXPECT_FALSE(d.chunkTemplates.empty());
    }
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning) + log.CountLevel(eng::LogLevel::Error), 0);
    EXPECT_LT(glm::length(LoadLevelData(4).cameraOffset), glm::length(LoadLevelData(1).cameraOffset)) << "Zoom is close";
    EXPECT_GT(LoadLevelData(5).cameraOffset.y, 2 * LoadLevelData(1).cameraOffset.y) << "Bird's Eye is high";
    EXPECT_GT(LoadLevelData(0).timeLeft, LoadLevelData(6).timeLeft);
}

TEST(Levels, ScenesAreRegisteredInBuildOrder) {
    eng::Runtime rt;
    RegisterScenes(rt.Scene());
    ASSERT_EQ(rt.Scene().SceneCount(), 9);
    EXPECT_EQ(rt.Scene().SceneAt(0)->name, "menu");
    // The menu holds index 0, so a scene's index equals the number in its name, while
    // LoadLevelData counts from zero: data 6 belongs to "level7".
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(rt.Scene().SceneAt(i)->name, "level" + std::to_string(i));
}

// From the loading pass to game over with the autopilot: what the run
// reports is what the scene holds.
TEST(Levels, AnAutopilotRunFromLoadingPassToGameOver) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    // The fresh store holds no best time, which the new-highscore check below relies on; the
    // previous store comes back at the end.
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    {
        eng::Runtime rt;
        eng::Random::Seed(11);
        Autopilot pilot;
        rt.Input().Attach(pilot);
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        eng::LogCapture log;
        const int level = 6;  // Impossible: short runs
        RunReport r = PlayLevelRun(rt, level, 1.0f / 60.0f, 60L * 600);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0);
        int offsets = 0;
        // rfind with position 0 matches only at the start of the line, and the bool adds 0 or 1.
        for (const auto& l : log.Lines()) offsets += l.text.rfind("Noise offset: ", 0) == 0;
        EXPECT_EQ(offsets, 2) << "a loading pass, then the reload that plays";
        ASSERT_TRUE(Timer::Instance);
        EXPECT_EQ(r.totalTime, Timer::Instance->TotalTime());
        EXPECT_GT(r.totalTime, 1.0f);
        EXPECT_EQ(r.pieces, r.startPieces + r.pickups) << "one piece per pickup";
        EXPECT_TRUE(r.newHighscore) << "the first run always sets a best time";
        ASSERT_TRUE(StoredRecords::BestTime("level7").has_value());
        EXPECT_EQ(*StoredRecords::BestTime("level7"), r.totalTime);
        if (r.reason == "ENEMY_COLLISION") EXPECT_TRUE(log.Contains("ENEMY COLLISION"));
        else if (r.reason == "SELF_COLLISION") EXPECT_TRUE(log.Contains("PLAYER COLLISION"));
        else EXPECT_LT(Timer::Instance->timeLeft, 0.0f);
        EXPECT_GT(r.distance, 5.0f) << "the autopilot moved the snake";
        // The pilot is declared after the runtime and so is destroyed first; it must be detached
        // before that.
        rt.Input().Detach(pilot);
    }
    eng::KeyValueStore::SetCurrent(previous);
}
