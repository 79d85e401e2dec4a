/*
 * Loads the services settings twice: once from the real data, which must produce no log line at
 * all, and once from a small faulty file, where a bad entry stays empty and leaves a warning while
 * a good one beside it still loads.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/services/Links.h"
#include "engine/storage/Resources.h"
#include "game/services/ServicesConfig.h"
#include "tests/support/TempDir.h"

namespace tarrowin {
namespace {

TEST(ServicesConfig, TheShippedFileNamesTenDistinctBoardsTheAdAccountsAndWebLinks) {
    eng::LogCapture log;
    const ServicesConfig c = ServicesConfig::Load();
    EXPECT_EQ(log.Lines().size(), 0u) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    std::set<std::string> ids;
    for (const auto& b : c.Boards()) {
        EXPECT_FALSE(b.displayName.empty()) << b.id;
        ids.insert(b.id);
    }
    // A set drops duplicates, so two of the ten boards sharing an id would leave fewer than ten.
    EXPECT_EQ(ids.size(), 10u) << "the total, eight levels and the daily run";
    EXPECT_FALSE(ids.count(""));
    // Boards() has a fixed order: the total at 0, the levels at 1 to 8 and the daily run at 9.
    EXPECT_EQ(c.Boards()[1].id, c.levelBoards.leaderboard_easy);
    EXPECT_EQ(c.Boards()[8].id, c.levelBoards.leaderboard_dash);
    EXPECT_EQ(c.Boards()[9].id, c.dailyBoardId);
    for (const std::string* link : {&c.ownStoreLink, &c.otherStoreLink, &c.shareLink, &c.houseBanner.link})
        EXPECT_TRUE(eng::services::IsWebLink(*link)) << *link;
    EXPECT_FALSE(c.sampleAds.applicationId.empty() || c.ownAds.applicationId.empty());
    EXPECT_FALSE(c.houseBanner.headline.empty());
}

TEST(ServicesConfig, ABoardOutOfOrderOrAMissingEntryIsAWarningNamingTheFileAndStaysEmpty) {
    tw_test::TempDir dir;
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(dir.Path() / "svc.json") << R"({
      "leaderboards": {"total": {"id": "t", "name": "Total"},
                       "levels": [{"constant": "leaderboard_normal", "id": "n", "name": "Normal"}]},
      "storeLinks": {"own": "https://a.example", "other": 7}})";
    eng::Resources::SetRoot(dir.Path());
    eng::LogCapture log;
    const ServicesConfig c = ServicesConfig::Load("svc", "no-banner");
    // The resource root is shared by the whole process, so it is put back before the checks.
    eng::Resources::SetRoot({});
    EXPECT_EQ(c.totalBoardId, "t");
    EXPECT_EQ(c.levelBoards.leaderboard_easy, "") << "the first entry is not the easy board";
    EXPECT_EQ(c.ownStoreLink, "https://a.example");
    EXPECT_EQ(c.otherStoreLink, "");
    EXPECT_TRUE(log.ContainsSubstring("svc.json: \"leaderboards.levels[0].constant\" should be \"leaderboard_easy\""));
    EXPECT_TRUE(log.ContainsSubstring("svc.json: \"storeLinks.other\" should be a text"));
    EXPECT_TRUE(log.ContainsSubstring("no-banner")) << "a missing banner file is named";
}

}  // namespace
}  // namespace tarrowin
