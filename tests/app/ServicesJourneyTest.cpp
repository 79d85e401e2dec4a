// The services as a player meets them, launch after launch, by scripted
// journeys: the first launch signs the local player in, runs on two levels
// post their times, the menu's Leaderboards control posts the total and
// opens the leaderboard screen with both level boards and the total ranked
// among the local profiles, and a restart keeps them.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/ServicesTool.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/services/LocalGamesService.h"
#include "engine/services/MainThread.h"
#include "engine/storage/DataFolder.h"
#include "game/services/Leaderboards.h"
#include "game/services/ServiceScreens.h"
#include "game/services/ServicesConfig.h"
#include "tests/app/JourneyLaunch.h"
#include "tests/support/TempDir.h"

namespace tarrowin::app {
namespace {

struct ServicesJourney : ::testing::Test {
    tw_test::TempDir dir;
    apptest::JourneyLaunch game{dir, 40};
    std::vector<std::vector<std::string>> screenRows;  // the leaderboard screen, as last shown

    nlohmann::json Launch(const std::string& events, int framesAfter) {
        return game.Run(events, framesAfter, [&](eng::Runtime&) {
            if (GamesServiceScreen* s = GamesServiceScreen::Instance.Get(); s && s->Shown()) screenRows = s->Rows();
        });
    }
    nlohmann::json Boards() {
        std::ostringstream out, err;
        EXPECT_EQ(RunServicesTool("boards", {"--json", "--data-dir", game.DataDir().string()}, out, err), 0) << err.str();
        return nlohmann::json::parse(out.str())["boards"];
    }
};

TEST_F(ServicesJourney, RunsReachTheirBoardsTheScreenShowsThemRankedAndARestartKeepsThem) {
    {
        eng::LogCapture log;
        // Two runs of Impossible: played to game over, restarted, played again.
        const nlohmann::json state = Launch(R"([
            {"at": 1.0, "select": "Impossible"},
            {"at": 1.5, "action": "Play"},
            {"at": 12.0, "action": "Restart", "within": 3600},
            {"at": 24.0, "action": "Menu", "within": 3600}
        ])", 30);
        ASSERT_EQ(state["scene"], "menu");
        EXPECT_EQ(log.Count("Login Sucess"), 1) << "the first launch signs the local player in";
        EXPECT_EQ(log.Count("Login failed"), 0);
        EXPECT_GE(log.Count("Update Score Success"), 2) << "each run's time posted at its game over";
    }
    const nlohmann::json state = Launch(R"([
        {"at": 1.0, "select": "Dash"},
        {"at": 1.5, "action": "Play"},
        {"at": 12.0, "action": "Menu", "within": 3600}
    ])", 30);
    ASSERT_EQ(state["scene"], "menu");
    const int impossible = Leaderboards::SecondsToMillis(state["bestTimes"]["level7"].get<float>());
    const int dash = Leaderboards::SecondsToMillis(state["bestTimes"]["level8"].get<float>());
    ASSERT_GT(impossible, 0);
    ASSERT_GT(dash, 0);
    // A rival profile on the same machine beats the local player on Impossible.
    {
        eng::DataFolder::Set(game.DataDir());
        eng::services::LocalGamesService::Settings s;
        s.player = "Rival";
        s.boards = ServicesConfig::Get().Boards();
        eng::services::LocalGamesService rival(s);
        rival.Authenticate([](bool) {});
        rival.ReportScore(impossible + 1, ServicesConfig::Get().levelBoards.leaderboard_impossible, [](bool) {});
        eng::services::MainThread::Discard();
        eng::DataFolder::Set({});
    }

    // The menu's Leaderboards control: the total goes up, then the screen opens.
    Launch(R"([{"at": 1.0, "action": "Leaderboards"}])", 10);
    const nlohmann::json boards = Boards();
    EXPECT_NEAR(boards[0]["best"].get<double>(), impossible + dash, 1) << "the total is the sum of the best times";
    EXPECT_EQ(boards[7]["best"], impossible);
    EXPECT_EQ(boards[7]["rank"], 2);
    EXPECT_EQ(boards[8]["best"], dash);
    EXPECT_EQ(boards[8]["rank"], 1);
    EXPECT_TRUE(boards[1]["best"].is_null());
    // The screen shows the times as the menu does, minutes:seconds:hundredths.
    auto shown = [](int64_t ms) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(ms / 60000), int(ms / 1000 % 60), int(ms % 1000 / 10));
        return std::string(text);
    };
    const std::vector<std::vector<std::string>> expected = {
        {"Board", "Best", "Rank", "Date"},
        {ServicesConfig::Get().totalBoardName, shown(boards[0]["best"].get<int64_t>()), "1 of 1", boards[0]["date"]},
        {"Easy", "-", "-", "-"}, {"Normal", "-", "-", "-"}, {"Expert", "-", "-", "-"}, {"Marathon", "-", "-", "-"},
        {"Zoom", "-", "-", "-"}, {"Bird's Eye", "-", "-", "-"},
        {"Impossible", shown(impossible), "2 of 2", boards[7]["date"]},
        {"Dash", shown(dash), "1 of 1", boards[8]["date"]},
        {ServicesConfig::Get().dailyBoardName, "-", "-", "-"},
    };
    EXPECT_EQ(screenRows, expected);

    // Another restart: the screen reads the same boards back.
    screenRows.clear();
    Launch(R"([{"at": 1.0, "action": "Leaderboards"}])", 10);
    EXPECT_EQ(screenRows, expected);
}

TEST_F(ServicesJourney, AMenuVisitedBeforeAnyRunPutsNoTotalOnTheBoard) {
    // The local sign-in answers at once, so the menu's total reaches a
    // signed-in board on the very first launch: with nothing played it must
    // not stand there as a time and a rank.
    eng::LogCapture log;
    Launch(R"([{"at": 1.0, "action": "Leaderboards"}])", 10);
    EXPECT_EQ(log.Count("Login Sucess"), 1);
    EXPECT_TRUE(log.Contains("Total score: 0"));
    EXPECT_TRUE(Boards()[0]["best"].is_null());
    const std::vector<std::string> noTotal{ServicesConfig::Get().totalBoardName, "-", "-", "-"};
    ASSERT_GE(screenRows.size(), 2u);
    EXPECT_EQ(screenRows[1], noTotal);

    // The zero an earlier version posted stays in the player's boards: it
    // is still no time and no rank.
    {
        eng::DataFolder::Set(game.DataDir());
        eng::services::LocalGamesService::Settings s;
        s.boards = ServicesConfig::Get().Boards();
        eng::services::LocalGamesService earlier(s);
        earlier.Authenticate([](bool) {});
        earlier.ReportScore(0, ServicesConfig::Get().totalBoardId, [](bool) {});
        eng::services::MainThread::Discard();
        eng::DataFolder::Set({});
    }
    ASSERT_EQ(Boards()[0]["best"], 0);
    screenRows.clear();
    Launch(R"([{"at": 1.0, "action": "Leaderboards"}])", 10);
    ASSERT_GE(screenRows.size(), 2u);
    EXPECT_EQ(screenRows[1], noTotal);
}

TEST_F(ServicesJourney, ALevelOpenedStraightFromTheCommandLinePostsToItsOwnBoard) {
    // As a link's ?level=7 opens it: no menu before, the run to game over.
    game.level = 7;
    const nlohmann::json state = Launch(R"([{"at": 1.0, "action": "Menu", "within": 3600}])", 30);
    ASSERT_EQ(state["scene"], "menu") << state.dump();
    const int best = Leaderboards::SecondsToMillis(state["bestTimes"]["level7"].get<float>());
    ASSERT_GT(best, 0);
    const nlohmann::json boards = Boards();
    EXPECT_EQ(boards[7]["best"], best) << boards.dump();
    EXPECT_EQ(boards[7]["rank"], 1);
}

TEST(ServicesTool, ABadCommandLineIsRefusedWithTheUsage) {
    std::ostringstream out, err;
    EXPECT_EQ(RunServicesTool("boards", {"--data-dir"}, out, err), 2);
    EXPECT_NE(err.str().find("Usage: tarrowin boards"), std::string::npos);
    EXPECT_EQ(RunServicesTool("achievements", {"--jsn"}, out, err), 2);
}

}  // namespace
}  // namespace tarrowin::app
