/*
 * Drives the leaderboard component, mostly against a recording games service, and checks what it
 * asks for from start-up through sign-in to posting scores and opening the screen. Sign-in is
 * answered later, so a test acts, calls Settle and then reads the recorded calls and the log.
 * Level numbers count from 0 in posts and from 1 in the stored keys, with -1 for the total. A run
 * reaches the component through static hooks on GameManager, and the score hook is cleared when
 * the component goes.
 */
#include <climits>
#include <cmath>
#include <limits>

#include "engine/services/LocalGamesService.h"
#include "game/services/ServicesConfig.h"
#include "game/world/SessionManager.h"
#include "tests/game/services/ServicesFixture.h"

namespace tarrowin::servicestest {
namespace {

using Report = RecordingGames::Report;

struct LeaderboardsTest : ServicesFixture {};

TEST_F(LeaderboardsTest, StartUpInitialisesActivatesAndSignsInOnce) {
    Leaderboards* l = AddLeaderboards();
    // Comparing the whole list checks the order as well as the count, and all three calls come
    // before the test settles anything.
    EXPECT_EQ(games.calls, (std::vector<std::string>{"Initialize", "DebugLogging on", "Authenticate"}));
    EXPECT_EQ(eng::services::GamesService::Active(), &games);
    EXPECT_EQ(Leaderboards::Instance.Get(), l);
    EXPECT_EQ(l->levelIds.size(), 8u);
}

TEST_F(LeaderboardsTest, SignInPostsTheStoredBestOfEachLevelInLevelOrder) {
    store.SetFloat("level1", 12.3456f);
    store.SetFloat("level3", 20.0f);
    store.SetFloat("level8", 0.0015f);
    store.SetFloat("level9", 99.0f);  // no ninth board
    Leaderboards* l = AddLeaderboards();
    EXPECT_TRUE(games.reports.empty()) << "nothing before the sign-in answers";
    Settle();
    EXPECT_TRUE(log.Contains("Login Sucess"));
    // Stored seconds become whole milliseconds with the fraction cut, so 12.3456 posts 12345 and
    // 0.0015 posts 1. The key level3 goes to index 2, and levels with no stored time are left out.
    EXPECT_EQ(games.reports, (std::vector<Report>{{12345, l->levelIds[0]}, {20000, l->levelIds[2]}, {1, l->levelIds[7]}}));
    Settle();
    EXPECT_EQ(log.Count("Update Score Success"), 3);
    EXPECT_TRUE(std::none_of(games.reports.begin(), games.reports.end(),
                             [&](const Report& r) { return r.board == l->totalLevelID; }))
        << "the total is not posted at sign-in";
}

TEST_F(LeaderboardsTest, SignInWithNoBestTimesPostsNothing) {
    AddLeaderboards();
    Settle();
    EXPECT_TRUE(log.Contains("Login Sucess"));
    EXPECT_TRUE(games.reports.empty());
}

TEST_F(LeaderboardsTest, AFailedSignInLogsOnceAndIsNotRetried) {
    // The local service with its failing setting, as the game has it.
    eng::services::LocalGamesService::Settings s;
    s.file = dir.Path() / "boards.json";
    s.signInFails = true;
    s.boards = ServicesConfig::Get().Boards();
    eng::services::LocalGamesService local(s);
    eng::services::GamesService::Install(&local);
    store.SetFloat("level1", 30.0f);
    Leaderboards* l = AddLeaderboards();
    // Repeated settling gives a retry the chance to show up as a second log line.
    for (int i = 0; i < 10; ++i) Settle();
    EXPECT_EQ(log.Count("Login failed"), 1);
    EXPECT_FALSE(log.Contains("Login Sucess"));
    l->OnAddScoreToLeaderboard(5000, 0);
    Settle();
    EXPECT_FALSE(log.ContainsSubstring("Update Score")) << "dropped silently while signed out";
    // Boards() lists the total first, so index 1 is the board of level 0, which neither the stored
    // 30 seconds nor the 5000 may reach.
    EXPECT_FALSE(local.Boards()[1].best.has_value());
}

TEST_F(LeaderboardsTest, PostsGoToTheBoardOfTheLevelOrTheTotalAndLogTheOutcome) {
    Leaderboards* l = AddLeaderboards();
    Settle();
    struct Case { int score, level; std::string board; bool succeeds; const char* line; };
    // Scores reach the service unaltered, even a negative one or INT_MAX. The failure in the third
    // case is set through the recording service's flag, not caused by the -7.
    const Case cases[] = {
        {61000, -1, l->totalLevelID, true, "Update Score Success"},
        {4200, 0, l->levelIds[0], true, "Update Score Success"},
        {-7, 7, l->levelIds[7], false, "Update Score Fail"},
        {INT_MAX, 3, l->levelIds[3], true, "Update Score Success"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        games.reports.clear();
        games.reportsSucceed = c.succeeds;
        log.Clear();
        l->OnAddScoreToLeaderboard(c.score, c.level);
        Settle();
        EXPECT_EQ(games.reports, (std::vector<Report>{{c.score, c.board}}));
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(c.line));
    }
    games.reports.clear();
    // Eight boards make 7 the last valid level, so 8 is the first index past the end.
    l->OnAddScoreToLeaderboard(1, 8);  // no such board: refused, not a crash
    EXPECT_TRUE(games.reports.empty());
}

// A run's token is asked for on the board its time will go to: the daily
// run's, naming the day of its world, while a shared world is on.
TEST_F(LeaderboardsTest, ARunBeginsOnItsLevelsBoardOrOnTheDailyBoardForItsDay) {
    Leaderboards* l = AddLeaderboards();
    Settle();
    games.calls.clear();
    ASSERT_TRUE(GameManager::OnRunBegins);
    GameManager::OnRunBegins(2);
    SessionManager::sharedWorld = SessionManager::SharedWorld{7, "2026-12-25"};
    GameManager::OnRunBegins(2);
    // sharedWorld is static, so it is cleared here to keep it from reaching later tests.
    SessionManager::sharedWorld.reset();
    EXPECT_EQ(games.calls, (std::vector<std::string>{"BeginRun " + l->levelIds[2], "BeginRun " + l->dailyLevelID + " 2026-12-25"}));
}

TEST_F(LeaderboardsTest, WhileSignedOutPostsAreDroppedSilentlyAndTheScreenRequestSignsInOnce) {
    games.signInSucceeds = false;
    Leaderboards* l = AddLeaderboards();
    Settle();
    games.signInSucceeds = true;
    log.Clear();
    // Clearing here leaves out the failed start-up attempt, so the single Authenticate counted
    // below is the one made on request.
    games.calls.clear();
    l->OnAddScoreToLeaderboard(5000, -1);
    l->OnShowLeaderBoard();
    Settle();
    EXPECT_EQ(games.calls, std::vector<std::string>{"Authenticate"}) << "no post, no screen";
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Login Sucess"));
    l->OnShowLeaderBoard();
    EXPECT_EQ(games.Count("ShowLeaderboardUI"), 1) << "the second request, once signed in, opens the screen";
    EXPECT_TRUE(log.Contains("LEADERBOARD"));
    EXPECT_EQ(games.Count("Authenticate"), 1);
}

TEST_F(LeaderboardsTest, ASecondCopyRemovesItselfAndTheRunsHookPostsThroughTheFirst) {
    Leaderboards* first = AddLeaderboards();
    Settle();
    eng::Node* copyNode = rt.Scene().CreateNode("Another Leaderboards");
    copyNode->AddComponent<Leaderboards>();
    Settle();
    EXPECT_EQ(Leaderboards::Instance.Get(), first);
    EXPECT_EQ(games.Count("Authenticate"), 1) << "the copy took no part";
    ASSERT_TRUE(GameManager::OnAddScoreToLeaderboard);
    GameManager::OnAddScoreToLeaderboard(8000, 1);  // as a run's game over does
    EXPECT_EQ(games.reports, (std::vector<Report>{{8000, first->levelIds[1]}}));
    // Removing the first component has to clear both the instance and the hook, or a later run
    // would call into a destroyed object.
    rt.Scene().Remove(first->GetNode());
    Settle();
    EXPECT_FALSE(Leaderboards::Instance);
    EXPECT_FALSE(GameManager::OnAddScoreToLeaderboard) << "no hook into a component that is gone";
}

// Truncation goes towards zero, so -1234.5 becomes -1234. Values beyond int's range stop at its
// limits and NaN gives 0, since converting such floats to int directly is undefined behaviour in
// C++.
TEST(LeaderboardsMillis, SecondsAreTruncatedToWholeMillisecondsInSinglePrecision) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float seconds; int millis; };
    const Case cases[] = {{12.3456f, 12345}, {0.0009f, 0}, {-1.2345f, -1234}, {59.999f, 59999},
                          {1e10f, INT_MAX},  {-inf, INT_MIN}, {std::nanf(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(Leaderboards::SecondsToMillis(c.seconds), c.millis) << c.seconds;
}

}  // namespace
}  // namespace tarrowin::servicestest
