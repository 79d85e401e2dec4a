/*
 * Plays whole rounds against the countdown clock and the game manager, checking beeps, the end of
 * a run, its score and the game-over texts. MakeRound() builds a scene with audio, the game-over
 * panel, the manager and the clock; ticks then drain the clock until it ends the run through the
 * manager. Clips are counted through the recording audio backend, and best times go through the
 * shared store. A test that plays several rounds clears the scene between them, and the recorded
 * clips where it counts them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/TextMesh.h"
#include "engine/render/UIText.h"
#include "engine/time/Time.h"
#include "game/foundation/StoredRecords.h"
#include "game/snake/GameManager.h"
#include "game/snake/Timer.h"
#include "game/world/SessionManager.h"
#include "tests/game/round/RoundFixture.h"

namespace tarrowin::roundtest {
namespace {

struct RoundClockTest : RoundFixture {
    GameManager* game = nullptr;
    Timer* timer = nullptr;
    eng::Node* gameover = nullptr;
    eng::UIText* score = nullptr;
    eng::UIText* reason = nullptr;
    eng::UIText* details = nullptr;

    // A level scene named "level3" holding the game manager and the clock.
    void MakeRound(float timeLeft, float totalTime = 0) {
        eng::Time::SetTimeScale(1);  // an earlier round of the same test may have ended frozen
        // Registered scenes outlast Scene().Clear(), so a second round in one test must not
        // register the level again. The name "level3" is also the key under which the best time is
        // stored.
        if (rt.Scene().SceneCount() == 0) rt.Scene().RegisterScene({"level3", "scenes/level3", [](eng::SceneGraph&) {}});
        rt.Scene().LoadSceneNow(0);
        MakeAudio();
        gameover = rt.Scene().CreateNode("gameover");
        // The panel starts hidden, so finding it active later shows that the run was ended. The
        // three texts are its children.
        gameover->SetActive(false);
        score = rt.Scene().CreateNode("score", gameover)->AddComponent<eng::UIText>();
        reason = rt.Scene().CreateNode("reason", gameover)->AddComponent<eng::UIText>();
        details = rt.Scene().CreateNode("details", gameover)->AddComponent<eng::UIText>();
        game = rt.Scene().CreateNode("game")->AddComponentWith<GameManager>([&](GameManager& g) {
            g.gameoverScreen = gameover;
            g.scoreUI = score;
            g.reasonUI = reason;
            g.detailsUI = details;
        });
        eng::Node* clock = rt.Scene().CreateNode("clock");
        clock->AddComponent<eng::TextMesh>();
        timer = clock->AddComponentWith<Timer>([&](Timer& t) {
            t.timeLeft = timeLeft;
            t.totalTime = totalTime;
        });
    }
    eng::TextMesh* Text() const { return timer->GetNode()->GetComponent<eng::TextMesh>(); }
};

TEST_F(RoundClockTest, SteadyFramesBeepOnSecondsThenHalvesThenQuarters) {
    // Whole seconds from 11 to 6, halves from 5.5 to 3, then quarters from 2.75 to 0.25: 6 + 6 +
    // 11 = 23 beeps.
    const float marks[] = {11, 10, 9, 8, 7, 6, 5.5f, 5, 4.5f, 4, 3.5f, 3, 2.75f, 2.5f, 2.25f, 2,
                           1.75f, 1.5f, 1.25f, 1, 0.75f, 0.5f, 0.25f};
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        played.clear();
        MakeRound(12.0f);
        const float dt = 1.0f / fps;
        std::vector<float> beepsAt;
        for (int frame = 0; game->gameRunning; ++frame) {
            // Guards against an endless loop: 1950 frames are more than the 1728 that 12 seconds
            // take at 144 frames per second.
            ASSERT_LT(frame, 13 * 150) << "the clock never ran out";
            // Read before the tick, because the beep sounds during it. The recorded time can
            // therefore lie up to one frame above the mark, which is why the tolerance below
            // includes dt.
            const float before = timer->timeLeft;
            const int beeps = Count("beep");
            rt.Tick(dt);
            if (Count("beep") > beeps) beepsAt.push_back(before);
        }
        // Must stop the test on a mismatch, since the loop below indexes `marks` by the number of
        // beeps heard.
        ASSERT_EQ(beepsAt.size(), std::size(marks));
        // Each beep sounds in the frame that crosses its mark (the half and
        // quarter marks are read from hundredths, so they sit 0.01 s early).
        for (size_t i = 0; i < beepsAt.size(); ++i) EXPECT_NEAR(beepsAt[i], marks[i], dt + 0.011f) << i;
        EXPECT_EQ(Count("timeout"), 1);
        rt.Scene().Clear();
    }
}

TEST_F(RoundClockTest, AVeryLongFrameBeepsOnceHoweverManyMarksItPasses) {
    struct Case {
        float timeLeft, dt;
        int beeps;
    };
    const Case cases[] = {
        {9.3f, 2.5f, 1},   // two whole seconds
        {5.8f, 1.2f, 1},   // a half and a whole
        {2.9f, 1.0f, 1},   // quarters, halves and a whole
        {12.5f, 1.2f, 0},  // starts above 11.1 s: silent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeLeft);
        played.clear();
        MakeRound(c.timeLeft);
        // The fixture raises the maximum frame time to 4 seconds, so these steps are not
        // shortened. From 2.9 a step of 1.0 lands on 1.9 and passes 2.75, 2.5, 2.25 and 2, yet one
        // beep is expected.
        rt.Tick(c.dt);
        EXPECT_EQ(Count("beep"), c.beeps);
        rt.Scene().Clear();
    }
}

TEST_F(RoundClockTest, ABonusAboveElevenSecondsSilencesTheClock) {
    MakeRound(0.2f);
    // The clock goes to 12.2 and the 30 frames take half a second, leaving about 11.7, still above
    // the range where beeps begin.
    timer->AddTime(12);
    rt.Run(30, 1.0f / 60);
    EXPECT_EQ(Count("beep"), 0);
    EXPECT_TRUE(game->gameRunning);
}

TEST_F(RoundClockTest, RunEndsOnlyOnceTheClockIsBelowZeroAndTheFirstReasonWins) {
    MakeRound(0.5f);
    // Quarters are exact in binary, so 0.5 - 0.25 - 0.25 is exactly 0. Zero does not end the run;
    // the third tick, to -0.25, does.
    rt.Tick(0.25f);
    rt.Tick(0.25f);
    EXPECT_EQ(timer->timeLeft, 0.0f);
    EXPECT_TRUE(game->gameRunning);
    EXPECT_FALSE(gameover->ActiveSelf());
    rt.Tick(0.25f);
    EXPECT_FALSE(game->gameRunning);
    EXPECT_TRUE(gameover->ActiveSelf());
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f);
    // A later loss must change neither the reason nor the sounds, since the run is already over.
    game->LoseGame(GameManager::LostGameReason::ENEMY_COLLISION);
    EXPECT_EQ(game->lostReason, GameManager::LostGameReason::TIMEOUT);
    EXPECT_EQ(Count("timeout"), 1);
    EXPECT_EQ(Count("enemy"), 0);
    // Frozen: the clock stands still and its score does not move.
    const float total = timer->TotalTime();
    rt.Run(10, 0.25f);
    EXPECT_EQ(timer->TotalTime(), total);
    // The score is the total time in milliseconds: three ticks of 0.25 s give 750. The store held
    // no best time, so any result is a new one.
    EXPECT_EQ(score->text, "Score: 750\nNEW HIGHSCORE");
}

TEST_F(RoundClockTest, ReasonsPlayTheirOwnSound) {
    const std::tuple<GameManager::LostGameReason, const char*, const char*> table[] = {
        {GameManager::LostGameReason::TIMEOUT, "timeout", "Out of time"},
        {GameManager::LostGameReason::ENEMY_COLLISION, "enemy", "Caught by an enemy"},
        {GameManager::LostGameReason::SELF_COLLISION, "self", "You bit your own tail"},
    };
    for (auto [why, clip, words] : table) {
        played.clear();
        MakeRound(10);
        game->LoseGame(why);
        EXPECT_EQ(Count(clip), 1) << clip;
        // Checks that the loss starts no second clip besides the one for its reason.
        EXPECT_EQ(played.size(), 1u) << clip;
        EXPECT_EQ(reason->text, words);
        rt.Scene().Clear();
    }
}

TEST_F(RoundClockTest, BestTimeIsStoredOnlyWhenStrictlyHigher) {
    struct Case {
        std::optional<float> stored;
        const char* logLine;
        bool newBest;
    };
    // Each run lasts 12.5 s, so the stored 12.5 is the edge case: an equal time is not a new best
    // and the record stays.
    const Case cases[] = {
        {std::nullopt, "no highscore", true},
        {10.0f, "highscore 10", true},
        {12.5f, "highscore 12.5", false},
        {20.0f, "highscore 20", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        // The previous case may have written its own best time under the same key.
        store.DeleteAll();
        if (c.stored) store.SetFloat("level3", *c.stored);
        MakeRound(10, 12.5f);
        eng::LogCapture log;
        game->LoseGame(GameManager::LostGameReason::SELF_COLLISION);
        EXPECT_TRUE(log.Contains(c.logLine));
        EXPECT_EQ(score->text, c.newBest ? "Score: 12500\nNEW HIGHSCORE" : "Score: 12500");
        EXPECT_EQ(StoredRecords::BestTime("level3"), c.newBest ? 12.5f : *c.stored);
        rt.Scene().Clear();
    }
}

TEST_F(RoundClockTest, GameOverShowsTheRunsTimeTheBestAndTheCoinsItPickedUp) {
    store.DeleteAll();
    store.SetInt("SnakeCurrency", 40);
    store.SetFloat("level3", 95.0f);
    MakeRound(10, 61.5f);
    auto* looks = rt.Scene().CreateNode("looks")->AddComponent<SnakeLooksCollection>();
    // Without this frame the manager would have no starting balance to compare with. It notes 40,
    // the two coins make 42, and the panel shows the difference of 2.
    rt.Run(1, 1.0f / 60);  // the manager notes the balance as the run begins
    looks->AddCurrency(1);
    looks->AddCurrency(1);
    game->LoseGame(GameManager::LostGameReason::TIMEOUT);
    // Fractions of a second are dropped: about 61.5 s reads 01:01, and 95 s reads 01:35.
    EXPECT_EQ(details->text, "Time 01:01   Best 01:35   Coins 2");
    // rfind from position 0 is a prefix test. The one frame played adds about 17 ms to 61.5 s, so
    // the last digits are left open.
    EXPECT_EQ(score->text.rfind("Score: 615", 0), 0u) << score->text;  // the score line is left as it was
}

TEST_F(RoundClockTest, TheRunIsPostedInWholeMillisecondsOnlyWithASession) {
    std::vector<std::pair<int, int>> posts;
    GameManager::OnAddScoreToLeaderboard = [&](int ms, int level) { posts.push_back({ms, level}); };
    MakeRound(10, 12.3456f);
    game->LoseGame(GameManager::LostGameReason::ENEMY_COLLISION);
    EXPECT_TRUE(posts.empty());

    rt.Scene().Clear();
    // Created before MakeRound() loads the level, so the session has to survive the load for the
    // run to be posted.
    rt.Scene().CreateNode("session")->AddComponentWith<SessionManager>([](SessionManager& s) { s.lastLevelPlayed = 2; });
    MakeRound(10, 12.3456f);
    game->LoseGame(GameManager::LostGameReason::ENEMY_COLLISION);
    ASSERT_EQ(posts.size(), 1u);
    // 12.3456 s is 12345.6 ms, cut to 12345 rather than rounded up. The level number 2 comes from
    // the session's lastLevelPlayed.
    EXPECT_EQ(posts[0], std::make_pair(12345, 2));
    EXPECT_EQ(GameManager::LevelName(), "level3");
}

TEST_F(RoundClockTest, TextShowsTimeLeftTurnsRedBelowSixAndIsEmptyInScreenshotMode) {
    MakeRound(6.5f);
    // Leaves 6.25 s, shown as 6 in white. The next tick leaves 5.75 s, shown as 5 in red.
    rt.Tick(0.25f);
    EXPECT_EQ(Text()->text, "00:06");
    EXPECT_EQ(Text()->color, eng::Color(1, 1, 1, 1));
    rt.Tick(0.5f);
    EXPECT_EQ(Text()->text, "00:05");
    EXPECT_EQ(Text()->color.x, 1.0f);  // red
    EXPECT_LT(Text()->color.y, 0.5f);
    EXPECT_LT(Text()->color.z, 0.5f);
    rt.Scene().Clear();

    rt.Scene().CreateNode("session")->AddComponentWith<SessionManager>([](SessionManager& s) { s.ScreenshotMode = true; });
    MakeRound(0.5f);
    rt.Tick(0.25f);
    EXPECT_EQ(Text()->text, "");
    // The clock stood at 0.25: the first tick brings it to exactly 0 and the second below it,
    // which ends the run.
    rt.Run(2, 0.25f);
    EXPECT_FALSE(game->gameRunning);  // the hidden clock still ends the run
}

TEST_F(RoundClockTest, TheClockWaitsWhileTimeIsFrozen) {
    MakeRound(20);
    eng::Time::SetTimeScale(0);
    // A second of frame time passes, but the scale of 0 must keep both the time left and the total
    // unchanged.
    rt.Run(10, 0.1f);
    EXPECT_EQ(timer->timeLeft, 20.0f);
    EXPECT_EQ(timer->TotalTime(), 0.0f);
}

TEST_F(RoundClockTest, ASecondManagerOrClockInTheSceneRemovesItself) {
    MakeRound(20);
    rt.Scene().CreateNode("extra game")->AddComponent<GameManager>();
    rt.Scene().CreateNode("extra clock")->AddComponent<Timer>();
    // The extra nodes are looked up after a frame, by which time they must be gone, while the
    // static instances still point to the first pair.
    rt.Tick(0.1f);
    EXPECT_EQ(GameManager::Instance.Get(), game);
    EXPECT_EQ(Timer::Instance.Get(), timer);
    EXPECT_EQ(rt.Scene().FindNode("extra game"), nullptr);
    EXPECT_EQ(rt.Scene().FindNode("extra clock"), nullptr);
}

}  // namespace
}  // namespace tarrowin::roundtest
