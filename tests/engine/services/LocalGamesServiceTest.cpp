/*
 * Drives the file-backed games service through sign-in, score reports, achievements, board pages
 * and the static choice of active service. Requests never answer directly: each queues its outcome
 * on MainThread, and the tests call DeliverPending to run it. Most tests open several services in
 * turn on the same boards.json, each with its own player and fixed clock, so whatever a later one
 * sees must have travelled through the file. That is how restarts, several profiles and different
 * days are played out without waiting.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/LocalGamesService.h"
#include "engine/services/MainThread.h"
#include "engine/storage/Files.h"
#include "tests/support/TempDir.h"

using eng::services::BoardStanding;
using eng::services::LocalGamesService;
namespace MainThread = eng::services::MainThread;

namespace {

constexpr int64_t kChristmas2026 = 1798156800;  // 2026-12-25 00:00 UTC

// Gives each test its own folder, and a file path one level down in "games", which the fixture
// does not create. Tests that plant a file must create that directory first, and the others leave
// it to the service.
struct LocalGames : ::testing::Test {
    tw_test::TempDir dir;
    std::filesystem::path file = dir.Path() / "games" / "boards.json";

    // The clock returns the same moment at each call, so a service lives entirely at the given
    // time. The order of the boards matters: tests read b.easy as Boards()[1].
    LocalGamesService::Settings As(const std::string& player, int64_t when = kChristmas2026) {
        LocalGamesService::Settings s;
        s.file = file;
        s.player = player;
        s.boards = {{"b.total", "Total"}, {"b.easy", "Easy"}, {"b.normal", "Normal"}};
        s.clock = [when] { return when; };
        return s;
    }
    // Signs in and runs the outcome, as the frame pump would.
    static bool SignIn(LocalGamesService& g) {
        // The callback writes to a local by reference, so it has to be delivered before this
        // returns. If no outcome arrives, ok stays false and the sign-in counts as failed.
        bool ok = false;
        g.Authenticate([&](bool success) { ok = success; });
        MainThread::DeliverPending();
        return ok;
    }
    static bool Report(LocalGamesService& g, int64_t score, const char* board) {
        // Starts at neither outcome: a callback that never came leaves -1, a refusal gives 0, and
        // both make this return false.
        int answer = -1;
        g.ReportScore(score, board, [&](bool success) { answer = success; });
        MainThread::DeliverPending();
        return answer == 1;
    }
    // The queue outlives a test. An outcome left in it could refer to locals that are gone by the
    // time the next test delivers, so it is thrown away here.
    void TearDown() override { MainThread::Discard(); }
};

TEST_F(LocalGames, OutcomesArriveOnlyWhenTheMainThreadDeliversThem) {
    LocalGamesService g(As("A"));
    int calls = 0;
    // The weights tell the mistakes apart: one success makes 1, a success delivered twice makes 2,
    // and a failure makes 100.
    g.Authenticate([&](bool ok) { calls += ok ? 1 : 100; });
    EXPECT_EQ(calls, 0) << "never inside the request";
    EXPECT_EQ(MainThread::DeliverPending(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(MainThread::DeliverPending(), 0) << "once";
    EXPECT_TRUE(g.IsAuthenticated());
}

TEST_F(LocalGames, KeepsEachProfilesBestAndRanksAmongTheLocalProfiles) {
    {
        // A plays a day before B, so A's bests must carry the 24th even when they are read with a
        // clock standing on the 25th.
        LocalGamesService a(As("A", kChristmas2026 - 86400));
        EXPECT_FALSE(Report(a, 9000, "b.easy")) << "signed out";
        ASSERT_TRUE(SignIn(a));
        EXPECT_TRUE(Report(a, 5000, "b.easy"));
        EXPECT_TRUE(Report(a, 3000, "b.easy")) << "a lower score is accepted and changes nothing";
        EXPECT_TRUE(Report(a, 61000, "b.total"));
        EXPECT_FALSE(Report(a, 1, "b.nowhere"));
    }
    {
        LocalGamesService b(As("B"));
        ASSERT_TRUE(SignIn(b));
        EXPECT_TRUE(Report(b, 7000, "b.easy"));
        EXPECT_TRUE(Report(b, 2000, "b.total"));
    }
    // A restart reads both profiles back from the file.
    LocalGamesService a(As("A"));
    // Standings can be read without signing in. The refused 9000 must not show up: A's best on
    // b.easy is 5000, below B's 7000, hence rank 2 of 2. On b.total 61000 beats 2000, hence rank 1
    // of 2. A board with no scores has no best, rank 0, no players and an empty date.
    const std::vector<BoardStanding> boards = a.Boards();
    ASSERT_EQ(boards.size(), 3u);
    struct Expect { const char* id; std::optional<int64_t> best; int rank, players; const char* date; };
    const Expect expected[] = {
        {"b.total", 61000, 1, 2, "2026-12-24"},
        {"b.easy", 5000, 2, 2, "2026-12-24"},
        {"b.normal", std::nullopt, 0, 0, ""},
    };
    for (size_t i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(boards[i].id, expected[i].id);
        EXPECT_EQ(boards[i].best, expected[i].best);
        EXPECT_EQ(boards[i].rank, expected[i].rank);
        EXPECT_EQ(boards[i].players, expected[i].players);
        EXPECT_EQ(boards[i].date, expected[i].date);
    }
    EXPECT_EQ(boards[1].displayName, "Easy");
}

TEST_F(LocalGames, TheFailingSignInSettingRefusesSignInAndEveryReport) {
    auto s = As("A");
    // Makes Authenticate answer with failure, which leaves the service signed out, so the report
    // that follows is refused as well.
    s.signInFails = true;
    LocalGamesService g(s);
    EXPECT_FALSE(SignIn(g));
    EXPECT_FALSE(g.IsAuthenticated());
    EXPECT_FALSE(Report(g, 5000, "b.easy"));
    EXPECT_FALSE(eng::files::FileExists(file)) << "nothing written for a player who never signed in";
}

TEST_F(LocalGames, AchievementProgressNeverGoesBackAndStepsAddUp) {
    LocalGamesService g(As("A"));
    ASSERT_TRUE(SignIn(g));
    int failures = 0;
    auto count = [&](bool ok) { failures += ok ? 0 : 1; };
    // Progress keeps the highest value seen, so 40 then 20 stays 40, and 250 is held at 100 and
    // unlocks. Steps add up instead: 2 + 3 gives 5. The increment of 0 is the single failure
    // counted.
    g.ReportProgress("a.first", 40, count);
    g.ReportProgress("a.first", 20, count);
    g.ReportProgress("a.done", 250, count);  // past complete is complete
    g.IncrementAchievement("a.steps", 2, count);
    g.IncrementAchievement("a.steps", 3, count);
    g.IncrementAchievement("a.steps", 0, count);  // refused
    MainThread::DeliverPending();
    EXPECT_EQ(failures, 1);
    // g is still open here, so the results must have been saved when reported and not when the
    // service closes.
    LocalGamesService again(As("A"));
    const auto list = again.Achievements();
    ASSERT_EQ(list.size(), 3u);
    // The list comes back in id order, not in the order of the reports: a.done, a.first, a.steps.
    EXPECT_EQ(list[0].id, "a.done");
    EXPECT_TRUE(list[0].unlocked);
    EXPECT_DOUBLE_EQ(list[0].percent, 100);
    EXPECT_DOUBLE_EQ(list[1].percent, 40);
    EXPECT_FALSE(list[1].unlocked);
    EXPECT_EQ(list[2].steps, 5);
}

// Steps read from a file may already stand at the largest count, or below
// zero: adding to them stops at the largest count instead of wrapping round.
TEST_F(LocalGames, StepsFromAFileAddUpWithoutWrappingRound) {
    // a.near stands 807 below the largest int64_t, so adding 2147483647 would overflow and has to
    // stop at the maximum. a.below has plenty of room above it and must get the plain sum.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"({"players": {"A": {"boards": {}, "achievements": {
        "a.full": {"percent": 0, "steps": 9223372036854775807},
        "a.near": {"percent": 0, "steps": 9223372036854775000},
        "a.below": {"percent": 0, "steps": -9223372036854775807}}}}})";
    {
        LocalGamesService g(As("A"));
        ASSERT_TRUE(SignIn(g));
        // A null callback is allowed: the steps are still added and saved.
        for (const char* id : {"a.full", "a.near", "a.below"}) g.IncrementAchievement(id, 2147483647, nullptr);
        MainThread::DeliverPending();
    }
    LocalGamesService again(As("A"));
    std::map<std::string, int64_t> steps;
    for (const auto& a : again.Achievements()) steps[a.id] = a.steps;
    EXPECT_EQ(steps["a.full"], std::numeric_limits<int64_t>::max());
    EXPECT_EQ(steps["a.near"], std::numeric_limits<int64_t>::max());
    EXPECT_EQ(steps["a.below"], -9223372036854775807 + 2147483647);
}

TEST_F(LocalGames, ABrokenBoardsFileIsKeptAsideWithOneWarningAndTheBoardsStartEmpty) {
    // Three ways to be broken: JSON that ends early, valid JSON whose top level is not an object,
    // and the right shape with text where the best score should be a number.
    const char* cases[] = {
        "{\"players\": {\"A\": {\"boards\": {\"b.easy\": {\"best\": 5",  // cut short
        "[1, 2]",
        "{\"players\": {\"A\": {\"boards\": {\"b.easy\": {\"best\": \"lots\", \"date\": \"x\"}}}}}",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Starts each case in an empty folder, so that the file set aside is again numbered 1 and
        // a copy from the case before cannot pass for it.
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        // Must exist before the service does, because the file is read, and the warning given, in
        // the constructor.
        eng::LogCapture log;
        LocalGamesService g(As("A"));
        ASSERT_EQ(log.CountLevel(eng::LogLevel::Warning), 1);
        EXPECT_NE(log.Lines()[0].text.find(file.string()), std::string::npos) << log.Lines()[0].text;
        EXPECT_FALSE(g.Boards()[1].best.has_value());
        auto kept = file;
        kept += ".corrupt-1";
        ASSERT_TRUE(eng::files::FileExists(kept));
        EXPECT_EQ(*eng::files::ReadWholeFile(kept), text) << "the bad file is kept as it was";
        // The service goes on with a fresh file.
        ASSERT_TRUE(SignIn(g));
        EXPECT_TRUE(Report(g, 4000, "b.easy"));
        // Read by a second service, which shows that the new score reached a file that can be
        // loaded again.
        EXPECT_EQ(LocalGamesService(As("A")).Boards()[1].best, 4000);
    }
}

// Counts the calls and keeps the last boards, in place of real screens.
struct Screens : eng::services::ScreenPresenter {
    int leaderboards = 0, achievements = 0;
    std::vector<BoardStanding> last;
    void ShowLeaderboards(const std::vector<BoardStanding>& boards) override {
        ++leaderboards;
        last = boards;
    }
    void ShowAchievements(const std::vector<eng::services::AchievementStanding>&) override { ++achievements; }
};

TEST_F(LocalGames, ScreensAreShownToASignedInPlayerOnly) {
    Screens screens;
    // The presenter is set for all services and points at a local, so it has to be cleared before
    // the test ends.
    eng::services::GamesService::SetPresenter(&screens);
    LocalGamesService g(As("A"));
    g.ShowLeaderboardUI();
    g.ShowAchievementsUI();
    // Without a sign-in the requests are dropped, not kept for later: the counts after signing in
    // are 1 each, not 2.
    EXPECT_EQ(screens.leaderboards + screens.achievements, 0);
    ASSERT_TRUE(SignIn(g));
    g.ShowLeaderboardUI();
    g.ShowAchievementsUI();
    EXPECT_EQ(screens.leaderboards, 1);
    EXPECT_EQ(screens.achievements, 1);
    EXPECT_EQ(screens.last.size(), 3u) << "every board";
    eng::services::GamesService::SetPresenter(nullptr);
}

TEST_F(LocalGames, DatesAreUtcCalendarDays) {
    struct Case { int64_t seconds; const char* date; };
    // The second before 1970 checks rounding: -1 / 86400 is 0 in C++, which would give 1970-01-01,
    // so the day has to be rounded down. The others are a leap day in a century year and the last
    // second of Christmas Day.
    const Case cases[] = {{0, "1970-01-01"}, {951782400, "2000-02-29"}, {-1, "1969-12-31"},
                          {kChristmas2026 + 86399, "2026-12-25"}};
    for (const Case& c : cases) {
        // Each case has a profile of its own, so its score of 1 is a first best and takes this
        // case's date. With a shared profile, the equal score could leave the earlier date in
        // place.
        LocalGamesService g(As(eng::Str("P", c.seconds), c.seconds));
        ASSERT_TRUE(SignIn(g));
        ASSERT_TRUE(Report(g, 1, "b.easy"));
        EXPECT_EQ(g.Boards()[1].date, c.date) << c.seconds;
    }
}

TEST_F(LocalGames, InstallingAnotherServiceDeactivatesTheOldOne) {
    LocalGamesService a(As("A")), b(As("B"));
    eng::services::GamesService::Install(&a);
    a.Activate();
    EXPECT_EQ(eng::services::GamesService::Active(), &a);
    eng::services::GamesService::Install(&b);
    // Installing only chooses the service. None is active until the new one calls Activate itself.
    EXPECT_EQ(eng::services::GamesService::Active(), nullptr);
    b.Activate();
    // Drops the static pointer to b before b goes out of scope.
    eng::services::GamesService::Install(nullptr);
    EXPECT_EQ(eng::services::GamesService::Active(), nullptr);
}

}  // namespace

namespace {

// A profile's best counts in the week or the day it was set in; around-me
// windows keep the player inside and stay full near the bottom.
TEST_F(LocalGames, BoardPagesTakeTheTopOrTheWindowAroundThePlayerInEachSpan) {
    using eng::services::BoardPage;
    using eng::services::BoardSpan;
    // Christmas 2026 is a Friday and its week begins on Monday the 21st. That puts A on the 18th,
    // outside the week, B on the 22nd, inside the week but not the day, and C and D on the day
    // itself.
    struct Best { const char* player; int64_t score; int64_t when; };
    const Best bests[] = {{"A", 9000, kChristmas2026 - 7 * 86400},  // last week's Friday
                          {"B", 7000, kChristmas2026 - 3 * 86400},  // this week's Tuesday
                          {"C", 5000, kChristmas2026 + 3600},
                          {"D", 3000, kChristmas2026 + 7200}};
    for (const Best& b : bests) {
        LocalGamesService g(As(b.player, b.when));
        ASSERT_TRUE(SignIn(g));
        ASSERT_TRUE(Report(g, b.score, "b.easy"));
    }
    LocalGamesService d(As("D", kChristmas2026 + 36000));
    // Loads one page and writes it as text: rank, name and a star on the player's own row, so "4D*
    // " is D in fourth place. The row loop dereferences out, so it relies on the delivery just
    // before it having run the callback.
    auto page = [&](BoardSpan span, bool around, int limit) {
        std::optional<BoardPage> out;
        d.LoadBoardPage({"b.easy", span, around, limit}, [&](BoardPage p) { out = std::move(p); });
        EXPECT_FALSE(out) << "never inside the request";
        MainThread::DeliverPending();
        std::string names;
        for (const auto& r : out->rows) names += eng::Str(r.rank, r.name, r.mine ? "*" : "", " ");
        return out->ok ? names : std::string("not ok");
    };
    // A refused request still answers, with a page whose ok is false.
    EXPECT_EQ(page(BoardSpan::AllTime, false, 10), "not ok") << "signed out";
    ASSERT_TRUE(SignIn(d));
    EXPECT_EQ(page(BoardSpan::AllTime, false, 10), "1A 2B 3C 4D* ");
    EXPECT_EQ(page(BoardSpan::AllTime, false, 2), "1A 2B ");
    // Ranks are counted within the span: with A's score outside the week, B moves up from 2 to 1.
    EXPECT_EQ(page(BoardSpan::Week, false, 10), "1B 2C 3D* ");
    EXPECT_EQ(page(BoardSpan::Day, false, 10), "1C 2D* ");
    // D is last, so a window of three centred on rank 4 would want ranks 3 to 5. It slides up to 2
    // to 4 and stays full.
    EXPECT_EQ(page(BoardSpan::AllTime, true, 3), "2B 3C 4D* ");
    EXPECT_EQ(page(BoardSpan::Day, true, 1), "2D* ");
}

}  // namespace

namespace {

// The day and the week hold each profile's best of that day or week, not
// its best ever; the daily board's standing is today's; a daily score
// belongs to the day whose world it played.
TEST_F(LocalGames, DayAndWeekViewsHoldTheBestOfThatDayOrWeek) {
    using eng::services::BoardPage;
    using eng::services::BoardSpan;
    constexpr int64_t kDay = 86400, kEve = kChristmas2026 - kDay;  // Thursday 24, Friday 25 (a week from Monday 21)
    // Adds the daily board at the end, so b.easy keeps index 1 and Boards().back() is the daily
    // one.
    auto settings = [&](const char* player, int64_t when) {
        auto s = As(player, when);
        s.boards.push_back({"b.daily", "Daily", "", false, true});
        return s;
    };
    // Each score is posted by a service opened just for it at that time, so the days build up in
    // the file alone. BeginRun comes before the report because it names the world that decides
    // which day a daily score belongs to. A failed ASSERT in here leaves only the lambda, and the
    // test goes on.
    auto post = [&](const char* player, int64_t when, int64_t score, const char* board, const char* world = "") {
        LocalGamesService g(settings(player, when));
        ASSERT_TRUE(SignIn(g));
        g.BeginRun(board, world);
        ASSERT_TRUE(Report(g, score, board));
    };
    post("A", kEve + 3600, 9000, "b.easy");
    post("A", kChristmas2026 + 3600, 4000, "b.easy");
    post("A", kChristmas2026 + 7200, 3000, "b.easy");  // lower than the day's best: changes nothing
    post("B", kChristmas2026 + 3600, 6000, "b.easy");
    post("B", kChristmas2026 + 7 * kDay, 2000, "b.easy");  // next week
    // Just after midnight, a run of the day before's world is still that day's.
    post("A", kChristmas2026 + kDay + 300, 5000, "b.daily", "2026-12-25");
    // With the run before it, this brackets the allowance after midnight: 300 seconds late still
    // counts for the 25th, 900 seconds late counts for the 26th.
    post("B", kChristmas2026 + kDay + 900, 7000, "b.daily", "2026-12-25");  // too late: today's

    // Always looks as player A, with the clock at the given time. A row reads rank, name, score
    // and day of the month, so "2A4000@25 " is A second with 4000 set on the 25th.
    auto page = [&](int64_t when, const char* board, BoardSpan span) {
        LocalGamesService g(settings("A", when));
        EXPECT_TRUE(SignIn(g));
        std::optional<BoardPage> out;
        g.LoadBoardPage({board, span, false, 10}, [&](BoardPage p) { out = std::move(p); });
        MainThread::DeliverPending();
        std::string rows;
        for (const auto& r : out->rows) rows += eng::Str(r.rank, r.name, r.score, "@", r.date.substr(8), " ");
        return rows;
    };
    struct Case { int64_t when; const char* board; BoardSpan span; const char* rows; };
    // On the 25th the day view shows A's 4000, not the 9000 of the day before, while the week view
    // takes the 9000. Seven days later it is January 1st, in a new week, so day and week hold just
    // B's 2000, and the all-time view goes back to B's 6000.
    const Case cases[] = {
        {kEve, "b.easy", BoardSpan::Day, "1A9000@24 "},
        {kChristmas2026, "b.easy", BoardSpan::Day, "1B6000@25 2A4000@25 "},
        {kChristmas2026, "b.easy", BoardSpan::Week, "1A9000@24 2B6000@25 "},
        {kChristmas2026 + 7 * kDay, "b.easy", BoardSpan::Day, "1B2000@01 "},
        {kChristmas2026 + 7 * kDay, "b.easy", BoardSpan::Week, "1B2000@01 "},
        {kChristmas2026 + 7 * kDay, "b.easy", BoardSpan::AllTime, "1A9000@24 2B6000@25 "},
        {kChristmas2026, "b.daily", BoardSpan::Day, "1A5000@25 "},
        {kChristmas2026 + kDay, "b.daily", BoardSpan::Day, "1B7000@26 "},
    };
    for (const Case& c : cases) EXPECT_EQ(page(c.when, c.board, c.span), c.rows) << c.when << " " << c.board;

    // The daily board's standing is the day's: none for A on the 26th.
    EXPECT_FALSE(LocalGamesService(settings("A", kChristmas2026 + kDay)).Boards().back().best.has_value());
    // The same file read one day earlier: the clock alone decides whether A has a standing on the
    // daily board.
    EXPECT_EQ(LocalGamesService(settings("A", kChristmas2026)).Boards().back().best, 5000);
    EXPECT_EQ(LocalGamesService(settings("A", kChristmas2026)).Boards()[1].best, 9000) << "a level's is its best ever";
}

// A boards file from before each day's best was kept: its bests count in
// the days they were set, and a later lower score on that day keeps them.
TEST_F(LocalGames, AnOlderBoardsFileKeepsItsBestsInTheirDays) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"({"players": {"A": {"boards": {"b.easy": {"best": 7000, "date": "2026-12-25"}},
                                                 "achievements": {}}}})";
    {
        eng::LogCapture log;
        // The clock stands one minute into the day the stored best was set.
        LocalGamesService g(As("A", kChristmas2026 + 60));
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 0);
        ASSERT_TRUE(SignIn(g));
        // Tells whether the old best was taken over as the day's best: if it had not been, the day
        // view below would show 3000 and only the all-time view 7000.
        ASSERT_TRUE(Report(g, 3000, "b.easy"));
    }
    LocalGamesService g(As("A", kChristmas2026 + 120));
    ASSERT_TRUE(SignIn(g));
    for (auto span : {eng::services::BoardSpan::Day, eng::services::BoardSpan::AllTime}) {
        std::optional<eng::services::BoardPage> out;
        g.LoadBoardPage({"b.easy", span, true, 10}, [&](eng::services::BoardPage p) { out = std::move(p); });
        MainThread::DeliverPending();
        ASSERT_EQ(out->rows.size(), 1u);
        EXPECT_EQ(out->rows[0].score, 7000);
    }
}

}  // namespace
