// The services as a player meets them, launch after launch, in-process: the
// first launch signs the local player in, runs on two levels post their
// times, the leaderboard screen shows both level boards and the total with
// their ranks among the local profiles, and a restart keeps them.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/GameStart.h"
#include "app/HeadlessRun.h"
#include "app/ServicesTool.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/services/LocalGamesService.h"
#include "engine/services/MainThread.h"
#include "engine/storage/DataFolder.h"
#include "game/foundation/StoredRecords.h"
#include "game/services/Leaderboards.h"
#include "game/services/ServiceScreens.h"
#include "game/services/ServicesConfig.h"
#include "tests/support/TempDir.h"

namespace tarrowin::app {
namespace {

struct Journey : ::testing::Test {
    tw_test::TempDir dir;
    void SetUp() override { eng::DataFolder::Set(dir.Path()); }
    void TearDown() override { eng::DataFolder::Set({}); }

    // One launch of `runs` autopilot runs of level number `level`.
    static void Play(int level, int runs, uint64_t seed) {
        Options o;
        o.headless = true;
        o.level = level;
        o.runs = runs;
        o.autopilot = true;
        o.seed = seed;
        o.frameDt = 1.0f / 30.0f;
        eng::Random::Seed(seed);
        std::ostringstream out;
        ASSERT_EQ(RunLevelsHeadless(o, out), 0) << out.str();
    }
    static nlohmann::json Boards(const std::string& player) {
        std::ostringstream out, err;
        EXPECT_EQ(RunServicesTool("boards", {"--json", "--player", player}, out, err), 0) << err.str();
        return nlohmann::json::parse(out.str());
    }
    // The stored best of level number n, as the boards take it.
    static int StoredMillis(int n) {
        eng::KeyValueStore prefs(eng::DataFolder::File("prefs.json"));
        auto* previous = eng::KeyValueStore::SetCurrent(&prefs);
        const int ms = Leaderboards::SecondsToMillis(StoredRecords::LevelRecord(n).value_or(-1));
        eng::KeyValueStore::SetCurrent(previous);
        return ms;
    }
};

TEST_F(Journey, RunsReachTheirBoardsTheScreenShowsThemRankedAndARestartKeepsThem) {
    {
        eng::LogCapture log;
        Play(7, 2, 5);  // the first launch
        EXPECT_EQ(log.Count("Login Sucess"), 1);
        EXPECT_EQ(log.Count("Update Score Success"), 2) << "each run's time posted at game over";
        EXPECT_EQ(log.Count("Login failed"), 0);
    }
    Play(8, 1, 6);
    const int impossible = StoredMillis(7), dash = StoredMillis(8);
    ASSERT_GT(impossible, 0);
    ASSERT_GT(dash, 0);
    // A rival profile on the same machine beats the local player's best on
    // the first of the two levels.
    const int rival = impossible + 1;
    {
        eng::services::LocalGamesService::Settings s;
        s.player = "Rival";
        s.boards = ServicesConfig::Get().Boards();
        eng::services::LocalGamesService games(s);
        games.Authenticate([](bool) {});
        games.ReportScore(rival, ServicesConfig::Get().levelBoards.leaderboard_impossible, [](bool) {});
        eng::services::MainThread::Discard();
    }

    // Back in the menu: the "Leaderboards" action posts the total of the best
    // times, then opens the screen.
    int total = 0;
    std::vector<std::vector<std::string>> rows;
    {
        eng::Runtime rt;
        StoredPreferences preferences;
        PlatformServices services({"Local Player", false, nullptr});
        StartScenes(rt.Scene(), 0);
        for (int i = 0; i < 3; ++i) rt.Tick(1.0f / 30.0f);
        ASSERT_TRUE(Leaderboards::Instance);
        float sum = 0;
        for (int n = 1; n <= 8; ++n) sum += StoredRecords::LevelRecord(n).value_or(0);
        total = Leaderboards::SecondsToMillis(sum);
        Leaderboards::Instance->OnAddScoreToLeaderboard(total, -1);
        Leaderboards::Instance->OnShowLeaderBoard();
        for (int i = 0; i < 3; ++i) rt.Tick(1.0f / 30.0f);
        ASSERT_TRUE(GamesServiceScreen::Instance);
        EXPECT_TRUE(GamesServiceScreen::Instance->Shown());
        rows = GamesServiceScreen::Instance->Rows();
    }
    EXPECT_NEAR(total, impossible + dash, 1) << "the sum of the best times";
    ASSERT_EQ(rows.size(), 10u) << "a header and nine boards";
    EXPECT_EQ(rows[1][0], ServicesConfig::Get().totalBoardName);
    EXPECT_NE(rows[1][1], "-") << "the total reached its board";
    EXPECT_EQ(rows[1][2], "1 of 1");
    EXPECT_EQ(rows[8][0], "Impossible");
    EXPECT_EQ(rows[8][2], "2 of 2");
    EXPECT_EQ(rows[9][0], "Dash");
    EXPECT_EQ(rows[9][2], "1 of 1");
    EXPECT_EQ(rows[2][1], "-") << "no run on the first level";

    // A restart reads the same standings back.
    const nlohmann::json boards = Boards("Local Player")["boards"];
    EXPECT_EQ(boards[0]["best"], total);
    EXPECT_EQ(boards[7]["best"], impossible);
    EXPECT_EQ(boards[7]["rank"], 2);
    EXPECT_EQ(boards[8]["best"], dash);
    EXPECT_TRUE(boards[1]["best"].is_null());
}

TEST(ServicesTool, ABadCommandLineIsRefusedWithTheUsage) {
    std::ostringstream out, err;
    EXPECT_EQ(RunServicesTool("boards", {"--data-dir"}, out, err), 2);
    EXPECT_NE(err.str().find("Usage: tarrowin boards"), std::string::npos);
    EXPECT_EQ(RunServicesTool("achievements", {"--jsn"}, out, err), 2);
}

}  // namespace
}  // namespace tarrowin::app
