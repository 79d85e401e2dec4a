// The game's own client of the scores service (its HTTP games-service
// backend over the socket client) against a real server in this process: a
// run's score reaches the board, a post made while the server is down waits
// in the queue on disk and arrives once it is back, exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Fixture.h"
#include "engine/core/Log.h"
#include "engine/services/HttpGamesService.h"
#include "engine/services/LocalGamesService.h"
#include "engine/services/MainThread.h"
#include "engine/services/socket/SocketHttpClient.h"
#include "engine/storage/Files.h"
#include "engine/storage/KeyValueStore.h"

namespace scores::test {
namespace {

namespace es = eng::services;

struct GameClient : ::testing::TestWithParam<Backend> {
  TempDir dir;
  eng::KeyValueStore prefs{dir.path / "prefs.json"};
  eng::KeyValueStore* previous = nullptr;
  es::SocketHttpClient http;
  eng::LogCapture log;
  double clock = 100;  // the game's real time, moved by the test with the server's

  void SetUp() override {
    previous = eng::KeyValueStore::SetCurrent(&prefs);
    es::MainThread::Discard();
  }
  void TearDown() override {
    es::MainThread::Discard();
    eng::KeyValueStore::SetCurrent(previous);
  }
  es::HttpGamesService::Settings Settings(int port, es::GamesService* fallback = nullptr) {
    es::HttpGamesService::Settings s;
    s.url = "http://127.0.0.1:" + std::to_string(port);
    s.boards = {{"game.total", "Total", "leaderboard_total", true}, {"game.easy", "Easy", "leaderboard_easy"}};
    s.http = &http;
    s.fallback = fallback;
    s.playerName = "Ann";
    s.queueFile = dir.path / "queue.json";
    s.firstRetrySeconds = 0.5;
    return s;
  }
  // Frames of the game until `done` holds (at most `frames`, about ten seconds).
  template <class F>
  bool Until(es::GamesService& games, F done, int frames = 1000) {
    for (int i = 0; i < frames; ++i) {
      games.Poll(clock);
      es::MainThread::DeliverPending();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      clock += 0.01;
    }
    return false;
  }
  void SignIn(es::HttpGamesService& games) {
    std::optional<bool> signedIn;
    games.Initialize(es::ClientConfiguration::Default());
    games.Authenticate([&](bool ok) { signedIn = ok; });
    ASSERT_TRUE(Until(games, [&] { return signedIn.has_value(); }));
    ASSERT_TRUE(*signedIn);
  }
  // A run of `seconds` on the easy board, on both clocks.
  void PlayRun(es::HttpGamesService& games, TestServer& server, int seconds) {
    games.BeginRun("game.easy", "");
    ASSERT_TRUE(Until(games, [&] { return games.HoldsRunToken("game.easy"); }));
    server.now += seconds * 1000;
    clock += seconds;
    games.Poll(clock);
  }
};

std::string StoredToken(const eng::KeyValueStore& prefs, int port) {
  return prefs.GetString(es::HttpGamesService::TokenKey("http://127.0.0.1:" + std::to_string(port)));
}

TEST_P(GameClient, ARunsScoreReachesTheBoardsAndTheirViews) {
  Storage storage = MakeStorage(GetParam(), dir);
  if (storage.where.empty()) GTEST_SKIP() << "no PostgreSQL here (TW_TEST_POSTGRES is unset)";
  TestServer server(storage);
  es::HttpGamesService games(Settings(server.Port()));
  SignIn(games);
  const std::string token = StoredToken(prefs, server.Port());
  ASSERT_FALSE(token.empty()) << "the account's token is kept in the stored preferences";
  EXPECT_EQ(token.substr(0, token.find('.')), games.Player());

  PlayRun(games, server, 30);
  std::optional<bool> posted;
  games.ReportScore(25000, "game.easy", [&](bool ok) { posted = ok; });
  ASSERT_TRUE(Until(games, [&] { return posted.has_value(); }));
  EXPECT_TRUE(*posted);
  EXPECT_EQ(games.Queued(), 0);

  // The total is the service's own sum: reporting it sends nothing and is no failure.
  std::optional<bool> total;
  games.ReportScore(99999, "game.total", [&](bool ok) { total = ok; });
  ASSERT_TRUE(Until(games, [&] { return total.has_value(); }));
  EXPECT_TRUE(*total);

  // Another player, better, so the pages have an order to show.
  Client other(server.Port());
  auto [otherId, otherToken] = other.NewPlayer("Bob");
  std::string run = other.NewRun(otherToken, "leaderboard_easy");
  server.now += 40000;
  ASSERT_EQ(other.Post(otherToken, "leaderboard_easy", run, 40000).status, 200);

  struct Case { es::BoardSpan span; bool around; const char* board; std::vector<std::string> names; };
  const Case cases[] = {{es::BoardSpan::AllTime, false, "game.easy", {"Bob", "Ann"}},
                        {es::BoardSpan::Day, false, "game.easy", {"Bob", "Ann"}},
                        {es::BoardSpan::Week, true, "game.easy", {"Bob", "Ann"}},
                        {es::BoardSpan::AllTime, false, "game.total", {"Bob", "Ann"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.board) + (c.around ? " around me" : ""));
    std::optional<es::BoardPage> page;
    games.LoadBoardPage({c.board, c.span, c.around, 10}, [&](es::BoardPage p) { page = std::move(p); });
    ASSERT_TRUE(Until(games, [&] { return page.has_value(); }));
    ASSERT_TRUE(page->ok);
    EXPECT_TRUE(page->online);
    std::vector<std::string> names;
    for (const es::BoardRow& r : page->rows) names.push_back(r.name);
    EXPECT_EQ(names, c.names);
    ASSERT_EQ(page->rows.size(), 2u);
    EXPECT_EQ(page->rows[1].score, 25000);
    EXPECT_EQ(page->rows[1].rank, 2);
    EXPECT_TRUE(page->rows[1].mine);
    EXPECT_FALSE(page->rows[0].mine);
    EXPECT_EQ(page->rows[1].date, "2026-01-05");
  }
  for (const auto& line : log.Lines())
    EXPECT_EQ(line.text.find(token.substr(token.find('.') + 1)), std::string::npos) << "a log line holds the secret";
}

// A daily run asks for its token naming its world's day: its time lands on
// that day's board and its standing is shown for the day, and the total
// does not count it.
TEST_P(GameClient, ADailyRunsScoreReachesItsDaysBoardAndNotTheTotal) {
  Storage storage = MakeStorage(GetParam(), dir);
  if (storage.where.empty()) GTEST_SKIP() << "no PostgreSQL here (TW_TEST_POSTGRES is unset)";
  TestServer server(storage);
  es::HttpGamesService::Settings settings = Settings(server.Port());
  settings.boards.push_back({"game.daily", "Daily run", "leaderboard_daily", false, true});
  es::HttpGamesService games(settings);
  SignIn(games);
  games.BeginRun("game.daily", "2026-01-05");
  ASSERT_TRUE(Until(games, [&] { return games.HoldsRunToken("game.daily"); }));
  server.now += 45000;
  clock += 45;
  games.Poll(clock);
  std::optional<bool> posted;
  games.ReportScore(44000, "game.daily", [&](bool ok) { posted = ok; });
  ASSERT_TRUE(Until(games, [&] { return posted.has_value(); }));
  EXPECT_TRUE(*posted);

  Client c(server.Port());
  auto entries = c.Board("leaderboard_daily", "?day=2026-01-05")["entries"];
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["score"], 44000);
  EXPECT_EQ(entries[0]["player"], games.Player());
  EXPECT_TRUE(c.Board("leaderboard_daily", "?day=2026-01-06")["entries"].empty());
  EXPECT_TRUE(c.Board("leaderboard_total")["entries"].empty());

  std::optional<es::BoardPage> page;
  games.LoadBoardPage({"game.daily", es::BoardSpan::Day, true, 10}, [&](es::BoardPage p) { page = std::move(p); });
  ASSERT_TRUE(Until(games, [&] { return page.has_value(); }));
  ASSERT_EQ(page->rows.size(), 1u);
  EXPECT_TRUE(page->rows[0].mine);

  // A day long over gets no token, so its run's time lands on no board (and
  // is not taken as held by today's better best).
  games.BeginRun("game.daily", "2025-12-31");
  Until(games, [] { return false; }, 50);  // the refusal comes back
  std::optional<bool> stale;
  games.ReportScore(1000, "game.daily", [&](bool ok) { stale = ok; });
  ASSERT_TRUE(Until(games, [&] { return stale.has_value(); }));
  EXPECT_FALSE(*stale);
  EXPECT_EQ(c.Board("leaderboard_daily", "?view=all")["entries"].size(), 1u);
}

TEST_P(GameClient, APostWhileTheServerIsDownWaitsOnDiskAndArrivesOnceItIsBack) {
  Storage storage = MakeStorage(GetParam(), dir);
  if (storage.where.empty()) GTEST_SKIP() << "no PostgreSQL here (TW_TEST_POSTGRES is unset)";
  auto server = std::make_unique<TestServer>(storage);
  const int port = server->Port();
  std::int64_t serverNow = server->now;
  {
    es::HttpGamesService games(Settings(port));
    SignIn(games);
    PlayRun(games, *server, 20);
    serverNow = server->now;
    server.reset();

    std::optional<bool> posted;
    games.ReportScore(19000, "game.easy", [&](bool ok) { posted = ok; });
    // Retries come and go while the server is away; the post stays.
    Until(games, [] { return false; }, 150);
    EXPECT_FALSE(posted.has_value());
    EXPECT_EQ(games.Queued(), 1);
    EXPECT_TRUE(log.ContainsSubstring("score(s) wait to be sent"));
  }
  // The game was closed and opened again, the server still away: the queue
  // is read back from disk and retried without a sign-in.
  es::HttpGamesService games(Settings(port));
  ASSERT_EQ(games.Queued(), 1);
  for (int i = 0; i < 20; ++i) Until(games, [] { return true; });
  EXPECT_EQ(games.Queued(), 1);

  server = std::make_unique<TestServer>(storage, Limits{}, "", false, port);
  server->now = serverNow + 60000;
  ASSERT_TRUE(Until(games, [&] { return games.Queued() == 0; }));
  EXPECT_EQ(server->Store().ScoreRows(), 1);
  Client reader(port);
  auto board = reader.Board("leaderboard_easy");
  ASSERT_EQ(board["entries"].size(), 1u);
  EXPECT_EQ(board["entries"][0]["score"], 19000);
  EXPECT_EQ(board["entries"][0]["name"], "Ann");
}

TEST_P(GameClient, AnAnswerLostOnTheWayIsNotPostedTwice) {
  Storage storage = MakeStorage(GetParam(), dir);
  if (storage.where.empty()) GTEST_SKIP() << "no PostgreSQL here (TW_TEST_POSTGRES is unset)";
  auto server = std::make_unique<TestServer>(storage);
  const int port = server->Port();
  es::HttpGamesService games(Settings(port));
  SignIn(games);
  PlayRun(games, *server, 20);
  const std::int64_t serverNow = server->now;
  server.reset();
  std::optional<bool> posted;
  games.ReportScore(15000, "game.easy", [&](bool ok) { posted = ok; });
  ASSERT_EQ(games.Queued(), 1);
  // The post reached the server but its answer did not reach the game.
  auto queued = nlohmann::json::parse(*eng::files::ReadWholeFile(dir.path / "queue.json"));
  const std::string run = queued["servers"]["http://127.0.0.1:" + std::to_string(port)]["posts"][0]["run"];
  server = std::make_unique<TestServer>(storage, Limits{}, "", false, port);
  server->now = serverNow + 1000;
  ASSERT_EQ(Client(port).Post(StoredToken(prefs, port), "leaderboard_easy", run, 15000).status, 200);

  ASSERT_TRUE(Until(games, [&] { return posted.has_value(); }));
  EXPECT_TRUE(*posted) << "\"already posted\" is a delivery";
  EXPECT_EQ(games.Queued(), 0);
  EXPECT_EQ(server->Store().ScoreRows(), 1);
}

TEST_P(GameClient, AServerOutOfReachAtSignInLeavesTheLaunchOnTheLocalBoards) {
  if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "no storage is involved";
  int port = 0;
  {
    TestServer gone(MakeStorage(Backend::Sqlite, dir));
    port = gone.Port();
    Client(port).Board("leaderboard_easy");  // it serves before it stops (a stop before that is missed)
  }
  es::LocalGamesService local({dir.path / "boards.json", "Local Player", false,
                               {{"game.total", "Total", "leaderboard_total", true}, {"game.easy", "Easy"}}, [] {
                                 return std::int64_t(1767607200);
                               }});
  es::HttpGamesService games(Settings(port, &local));
  SignIn(games);
  EXPECT_TRUE(games.OnFallback());
  EXPECT_TRUE(log.ContainsSubstring("this launch keeps its boards on this device"));
  games.BeginRun("game.easy", "");
  std::optional<bool> posted;
  games.ReportScore(12000, "game.easy", [&](bool ok) { posted = ok; });
  ASSERT_TRUE(Until(games, [&] { return posted.has_value(); }));
  EXPECT_TRUE(*posted);
  std::optional<es::BoardPage> page;
  games.LoadBoardPage({"game.easy"}, [&](es::BoardPage p) { page = std::move(p); });
  ASSERT_TRUE(Until(games, [&] { return page.has_value(); }));
  EXPECT_FALSE(page->online);
  ASSERT_EQ(page->rows.size(), 1u);
  EXPECT_EQ(page->rows[0].score, 12000);
  EXPECT_TRUE(page->rows[0].mine);
  EXPECT_TRUE(StoredToken(prefs, port).empty()) << "no account is made while the server is away";
}

INSTANTIATE_TEST_SUITE_P(Storage, GameClient, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

}  // namespace
}  // namespace scores::test
