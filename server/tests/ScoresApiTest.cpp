// The /v1 API through HTTP on both storage engines: bests per view, the
// total as the sum of level bests, the window around a player, and the same
// posts giving the same boards on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <thread>

#include "Fixture.h"

namespace scores::test {
namespace {

using nlohmann::json;

#define SKIP_WITHOUT(storage) \
  if ((storage).where.empty()) GTEST_SKIP() << "no PostgreSQL here (TW_TEST_POSTGRES is unset)"

// (name, score) pairs of a board reply, in rank order.
std::vector<std::pair<std::string, std::int64_t>> Rows(const json& board) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& e : board["entries"]) out.emplace_back(e["name"], e["score"]);
  return out;
}

class ApiOnEachBackend : public ::testing::TestWithParam<Backend> {
 protected:
  TempDir dir;
};

TEST_P(ApiOnEachBackend, BestsPerViewAndTotalAsSumOfLevelBests) {
  Storage storage = MakeStorage(GetParam(), dir);
  SKIP_WITHOUT(storage);
  TestServer server(storage);
  Client c(server.Port());
  auto [ann, annToken] = c.NewPlayer("Ann");
  auto [bob, bobToken] = c.NewPlayer("Bob");
  auto post = [&](const std::string& token, const char* board, std::int64_t score) {
    std::string run = c.NewRun(token, board);
    server.now += score;  // the run lasted that long
    return c.Post(token, board, run, score);
  };

  Answer first = post(annToken, "leaderboard_easy", 30000);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, (json{{"best", 30000}, {"rank", 1}}));
  // A worse run keeps the best; the reply still names the best and its rank.
  EXPECT_EQ(post(annToken, "leaderboard_easy", 20000).body, (json{{"best", 30000}, {"rank", 1}}));
  EXPECT_EQ(post(bobToken, "leaderboard_easy", 45000).body, (json{{"best", 45000}, {"rank", 1}}));
  EXPECT_EQ(post(annToken, "leaderboard_normal", 40000).status, 200);

  EXPECT_EQ(Rows(c.Board("leaderboard_easy")),
            (std::vector<std::pair<std::string, std::int64_t>>{{"Bob", 45000}, {"Ann", 30000}}));
  EXPECT_EQ(Rows(c.Board("leaderboard_total")),
            (std::vector<std::pair<std::string, std::int64_t>>{{"Ann", 70000}, {"Bob", 45000}}));

  // Tuesday: the day view starts empty, the week and all-time views keep Monday.
  server.now = kMonday + kDay;
  EXPECT_TRUE(c.Board("leaderboard_easy", "?view=day")["entries"].empty());
  EXPECT_EQ(post(annToken, "leaderboard_easy", 25000).status, 200);
  EXPECT_EQ(Rows(c.Board("leaderboard_easy", "?view=day")),
            (std::vector<std::pair<std::string, std::int64_t>>{{"Ann", 25000}}));
  EXPECT_EQ(Rows(c.Board("leaderboard_total", "?view=day")),
            (std::vector<std::pair<std::string, std::int64_t>>{{"Ann", 25000}}));
  EXPECT_EQ(Rows(c.Board("leaderboard_easy", "?view=week")),
            (std::vector<std::pair<std::string, std::int64_t>>{{"Bob", 45000}, {"Ann", 30000}}));
  EXPECT_EQ(Rows(c.Board("leaderboard_total")),
            (std::vector<std::pair<std::string, std::int64_t>>{{"Ann", 70000}, {"Bob", 45000}}));

  // The next Monday opens a new week.
  server.now = kMonday + 7 * kDay;
  EXPECT_TRUE(c.Board("leaderboard_easy", "?view=week")["entries"].empty());
  EXPECT_EQ(c.Board("leaderboard_easy", "?view=all")["entries"].size(), 2u);

  json entry = c.Board("leaderboard_easy")["entries"][0];
  EXPECT_EQ(entry["rank"], 1);
  EXPECT_EQ(entry["player"], bob);
  EXPECT_TRUE(entry["at"].is_number_integer());
  (void)ann;
}

TEST_P(ApiOnEachBackend, AroundWindowCentresOnThePlayerAndPagesAreCapped) {
  Storage storage = MakeStorage(GetParam(), dir);
  SKIP_WITHOUT(storage);
  Limits limits;
  limits.pageMax = 7;
  limits.tokenPerSecond = 1000;
  TestServer server(storage, limits);
  Client c(server.Port());
  std::vector<std::string> ids;
  server.now += 60000;
  for (int i = 0; i < 12; ++i) {
    auto [id, token] = c.NewPlayer("P" + std::to_string(i));
    ids.push_back(id);
    std::string run = c.NewRun(token, "leaderboard_dash");
    server.now += 60000;
    ASSERT_EQ(c.Post(token, "leaderboard_dash", run, 1000 * (i + 1)).status, 200);
  }
  // Ranks run from P11 (rank 1) down to P0 (rank 12).
  auto ranks = [&](const std::string& query) {
    std::vector<std::int64_t> out;
    json board = c.Board("leaderboard_dash", query);
    for (const auto& e : board["entries"]) out.push_back(e["rank"]);
    return out;
  };
  EXPECT_EQ(ranks("?limit=5&around=" + ids[6]), (std::vector<std::int64_t>{4, 5, 6, 7, 8}));
  EXPECT_EQ(ranks("?limit=5&around=" + ids[11]), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ranks("?limit=5&around=" + ids[0]), (std::vector<std::int64_t>{8, 9, 10, 11, 12}));
  EXPECT_TRUE(ranks("?limit=5&around=ffffffffffffffff").empty());
  EXPECT_EQ(ranks("?limit=500").size(), 7u);
  EXPECT_EQ(ranks("").size(), 7u);
  EXPECT_EQ(ranks("?limit=2"), (std::vector<std::int64_t>{1, 2}));

  for (const char* bad : {"?limit=0", "?limit=-3", "?limit=ten", "?view=month"})
    EXPECT_EQ(c.Call("GET", std::string("/v1/boards/leaderboard_dash") + bad).status, 400) << bad;
  EXPECT_EQ(c.Call("GET", "/v1/boards/leaderboard_nowhere").status, 404);

  Answer health = c.Call("GET", "/v1/health");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body["storage"], GetParam() == Backend::Sqlite ? "sqlite" : "postgresql");
}

// The daily board: a score belongs to the day of its run (the day the client
// names, or else the day the run was issued), whenever it is posted; the
// total never counts it; each day's board shows only its own runs.
TEST_P(ApiOnEachBackend, DailyScoresBelongToTheirRunsDayAndStayOutOfTheTotal) {
  Storage storage = MakeStorage(GetParam(), dir);
  SKIP_WITHOUT(storage);
  TestServer server(storage);
  Client c(server.Port());
  auto [ann, annToken] = c.NewPlayer("Ann");
  auto [bob, bobToken] = c.NewPlayer("Bob");
  auto [cy, cyToken] = c.NewPlayer("Cy");
  using Board = std::vector<std::pair<std::string, std::int64_t>>;
  auto runFor = [&](const std::string& token, const std::string& day) {
    json ask{{"board", "leaderboard_daily"}};
    if (!day.empty()) ask["day"] = day;
    return c.Call("POST", "/v1/runs", ask.dump(), token);
  };

  std::string easy = c.NewRun(annToken, "leaderboard_easy");
  server.now += 30000;
  ASSERT_EQ(c.Post(annToken, "leaderboard_easy", easy, 30000).status, 200);
  std::string daily = runFor(annToken, "").body.value("run", "");
  server.now += 50000;
  EXPECT_EQ(c.Post(annToken, "leaderboard_daily", daily, 50000).body, (json{{"best", 50000}, {"rank", 1}}));

  // Bob's run begins at 23:59 on Monday and is posted at 00:01 on Tuesday:
  // it stays on Monday's board.
  server.now = kMonday + 14 * 3600000 - 60000;
  std::string late = runFor(bobToken, "2026-01-05").body.value("run", "");
  server.now += 120000;
  EXPECT_EQ(c.Post(bobToken, "leaderboard_daily", late, 110000).body, (json{{"best", 110000}, {"rank", 1}}));
  // Cy chose Monday's world on the menu before midnight and got to "GO" after it.
  server.now += 4 * 60000;
  Answer justOver = runFor(cyToken, "2026-01-05");
  ASSERT_EQ(justOver.status, 201);
  server.now += 20000;
  EXPECT_EQ(c.Post(cyToken, "leaderboard_daily", justOver.body["run"], 20000).body, (json{{"best", 20000}, {"rank", 3}}));

  EXPECT_EQ(Rows(c.Board("leaderboard_daily", "?day=2026-01-05")), (Board{{"Bob", 110000}, {"Ann", 50000}, {"Cy", 20000}}));
  EXPECT_EQ(Rows(c.Board("leaderboard_daily", "?view=day&day=2026-01-05")), Rows(c.Board("leaderboard_daily", "?day=2026-01-05")));
  // Tuesday's board (today's) holds none of Monday's runs; another day's neither.
  EXPECT_TRUE(c.Board("leaderboard_daily", "?view=day")["entries"].empty());
  EXPECT_TRUE(c.Board("leaderboard_daily", "?day=2026-01-04")["entries"].empty());
  EXPECT_TRUE(c.Board("leaderboard_daily", "?view=day&around=" + bob)["entries"].empty());
  // The week and all time keep each player's best daily run.
  EXPECT_EQ(Rows(c.Board("leaderboard_daily", "?view=week")), (Board{{"Bob", 110000}, {"Ann", 50000}, {"Cy", 20000}}));
  EXPECT_EQ(c.Board("leaderboard_daily", "?view=all&limit=1&around=" + cy)["entries"][0]["rank"], 3);
  // The total is the level bests alone.
  for (const char* view : {"?view=all", "?view=week", "?day=2026-01-05"})
    EXPECT_EQ(Rows(c.Board("leaderboard_total", view)), (Board{{"Ann", 30000}})) << view;

  // A day that is over, or not yet begun, gets no run; nor does a day on a level board.
  server.now = kMonday + 14 * 3600000 + 11 * 60000;  // Tuesday 00:11
  const std::pair<json, int> asks[] = {
      {{{"board", "leaderboard_daily"}, {"day", "2026-01-05"}}, 422},
      {{{"board", "leaderboard_daily"}, {"day", "2026-01-07"}}, 422},
      {{{"board", "leaderboard_daily"}, {"day", "2026-02-30"}}, 400},
      {{{"board", "leaderboard_daily"}, {"day", 20260106}}, 400},
      {{{"board", "leaderboard_easy"}, {"day", "2026-01-06"}}, 400},
      {{{"board", "leaderboard_daily"}, {"day", "2026-01-06"}}, 201},
  };
  for (const auto& [ask, status] : asks) EXPECT_EQ(c.Call("POST", "/v1/runs", ask.dump(), cyToken).status, status) << ask;
  for (const char* bad : {"?day=2026-1-5", "?day=yesterday", "?view=week&day=2026-01-05"})
    EXPECT_EQ(c.Call("GET", std::string("/v1/boards/leaderboard_daily") + bad).status, 400) << bad;
  (void)ann;
}

// Posts of one player on several boards at once: each one's total must see
// the others' bests, however the posts interleave.
TEST_P(ApiOnEachBackend, OnePlayersConcurrentPostsKeepTheTotalTheSumOfTheirBests) {
  Storage storage = MakeStorage(GetParam(), dir);
  SKIP_WITHOUT(storage);
  Limits limits;
  limits.tokenPerSecond = 100000;
  limits.addressPerSecond = 0;
  TestServer server(storage, limits);
  Client c(server.Port());
  auto [id, token] = c.NewPlayer("Ann");
  for (int round = 1; round <= 4; ++round) {
    std::vector<std::string> runs;
    for (std::string_view b : kLevelBoards) runs.push_back(c.NewRun(token, std::string(b)));
    server.now += 60000;
    std::vector<std::thread> threads;
    for (std::size_t b = 0; b < kLevelBoards.size(); ++b)
      threads.emplace_back([&, b] {
        Client mine(server.Port());
        EXPECT_EQ(mine.Post(token, std::string(kLevelBoards[b]), runs[b], round * 1000 + std::int64_t(b)).status, 200);
      });
    for (auto& th : threads) th.join();
    // Round r's bests are r*1000 + b on board b: 8000 r + 28 in all.
    EXPECT_EQ(Rows(c.Board("leaderboard_total")), (std::vector<std::pair<std::string, std::int64_t>>{{"Ann", 8000 * round + 28}}))
        << "round " << round;
  }
  (void)id;
}

// Ranks add up a histogram of the bests by score bucket and count the
// entries of one bucket: every rank a post answers and every window around
// a player must agree with the board's own order, across bucket edges
// (63/64, 127/128, 1023/1024), ties of score and moment, bests that move up
// within and across buckets, the total, and each view; and a database from
// before the histogram gains it from its bests.
TEST_P(ApiOnEachBackend, RanksAgreeWithTheBoardsOrderAcrossBucketsTiesAndMovedBests) {
  Storage storage = MakeStorage(GetParam(), dir);
  SKIP_WITHOUT(storage);
  Limits limits;
  limits.tokenPerSecond = 100000;
  limits.addressPerSecond = 0;
  const std::string boards[] = {"leaderboard_easy", "leaderboard_normal", "leaderboard_total"};
  const std::int64_t scores[] = {63, 64, 65, 95, 96, 127, 128, 129, 1023, 1024, 1025, 1024, 50000, 64, 99999};
  std::vector<std::string> ids, tokens;
  // Every player's position on every board view, read from the top pages,
  // against the rank of a one-entry window around them.
  auto checkWindows = [&](Client& c) {
    for (const std::string& b : boards)
      for (const char* view : {"all", "week", "day"}) {
        const json page = c.Board(b, std::string("?limit=100&view=") + view)["entries"];
        for (std::size_t k = 0; k < page.size(); ++k) {
          const json around = c.Board(b, std::string("?limit=1&view=") + view + "&around=" + page[k]["player"].get<std::string>());
          ASSERT_EQ(around["entries"].size(), 1u) << b << " " << view;
          EXPECT_EQ(around["entries"][0]["rank"], k + 1) << b << " " << view << " " << page[k];
          EXPECT_EQ(around["entries"][0]["player"], page[k]["player"]);
        }
      }
  };
  {
    TestServer server(storage, limits);
    Client c(server.Port());
    for (int i = 0; i < 12; ++i) {
      auto [id, token] = c.NewPlayer("P" + std::to_string(i));
      ids.push_back(id);
      tokens.push_back(token);
    }
    for (int round = 0; round < 6; ++round) {
      if (round == 3) server.now += kDay;  // a new day in the same week
      const std::string& board = boards[round % 2];
      std::vector<std::string> runs;
      for (const std::string& t : tokens) runs.push_back(c.NewRun(t, board));
      server.now += 100000;  // one moment for the round: equal scores tie on it
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::int64_t score = scores[(i * 7 + std::size_t(round) * 5) % std::size(scores)];
        const Answer a = c.Post(tokens[i], board, runs[i], score);
        ASSERT_EQ(a.status, 200);
        const json page = c.Board(board, "?limit=100")["entries"];
        std::int64_t at = 0;
        for (std::size_t k = 0; k < page.size(); ++k)
          if (page[k]["player"] == ids[i]) at = std::int64_t(k) + 1;
        EXPECT_EQ(a.body["rank"], at) << "round " << round << " player " << i << " score " << score;
      }
    }
    checkWindows(c);
  }
  // The same boards without their histogram, as an older database has them.
  {
    auto db = OpenStorage(storage);
    static const Sql kForget{"DROP TABLE rank_buckets"};
    db->Write([](Session& s) { s.Run(kForget, {}); });
  }
  TestServer again(storage, limits);
  Client c(again.Port());
  checkWindows(c);
}

INSTANTIATE_TEST_SUITE_P(Storage, ApiOnEachBackend, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

// A fixed sequence of posts over two days and three players, read back as
// every board in every view, with player ids replaced by names.
json Scenario(const Storage& storage) {
  TestServer server(storage);
  Client c(server.Port());
  std::map<std::string, std::string> nameOf;
  std::vector<std::string> tokens;
  for (const char* name : {"Ann", "Bob", "Cy"}) {
    auto [id, token] = c.NewPlayer(name);
    nameOf[id] = name;
    tokens.push_back(token);
  }
  json replies = json::array();
  for (int step = 0; step < 24; ++step) {
    if (step == 12) server.now += kDay;
    const std::string& token = tokens[std::size_t(step) % 3];
    std::string board(step % 4 == 3 ? kDailyBoard : kLevelBoards[std::size_t(step * 5) % 4]);
    std::string run = c.NewRun(token, board);
    server.now += 90000;
    std::int64_t score = 10000 + (step * 7919) % 70000;
    replies.push_back(c.Post(token, board, run, score).body);
  }
  json boards = json::object();
  std::vector<std::string_view> posted(kLevelBoards.begin(), kLevelBoards.end());
  posted.push_back(kDailyBoard);
  for (std::string_view b : posted)
    for (const char* view : {"all", "week", "day"}) {
      json entries = c.Board(std::string(b), std::string("?limit=100&view=") + view)["entries"];
      for (auto& e : entries) e["player"] = nameOf[e["player"]];
      boards[std::string(b) + "/" + view] = entries;
    }
  for (const char* view : {"all", "week", "day"}) {
    json entries = c.Board("leaderboard_total", std::string("?view=") + view)["entries"];
    for (auto& e : entries) e["player"] = nameOf[e["player"]];
    boards[std::string("total/") + view] = entries;
  }
  return {{"replies", replies}, {"boards", boards}};
}

TEST(ApiAcrossEngines, SamePostsGiveSameBoardsOnSqliteAndPostgres) {
  TempDir dir;
  Storage pg = MakeStorage(Backend::Postgres, dir);
  SKIP_WITHOUT(pg);
  json onSqlite = Scenario(MakeStorage(Backend::Sqlite, dir));
  json onPostgres = Scenario(pg);
  EXPECT_EQ(onSqlite.dump(1), onPostgres.dump(1));
  // Not merely equal: the total's all-time view holds each player's sum.
  EXPECT_EQ(onSqlite["boards"]["total/all"].size(), 3u);
  EXPECT_FALSE(onSqlite["boards"]["leaderboard_easy/day"].empty());
}

// Several server processes on one database: each here has its own pool and
// its own process-wide state, as separate processes would.
TEST(ApiOnSharedPostgres, RunTokensAndRateLimitsHoldAcrossServers) {
  TempDir dir;
  Storage pg = MakeStorage(Backend::Postgres, dir);
  SKIP_WITHOUT(pg);
  Limits limits;
  limits.tokenPerSecond = 6;
  TestServer a(pg, limits), b(pg, limits);
  b.now = a.now.load();
  Client ca(a.Port()), cb(b.Port());
  auto [id, token] = ca.NewPlayer();
  std::string run = ca.NewRun(token, "leaderboard_zoom");
  a.now += 5000;
  b.now += 5000;
  EXPECT_EQ(cb.Post(token, "leaderboard_zoom", run, 4000).status, 200);
  EXPECT_EQ(ca.Post(token, "leaderboard_zoom", run, 4000).status, 409);

  a.now += 1000;
  b.now += 1000;
  int admitted = 0, limited = 0;
  for (int i = 0; i < 12; ++i) {
    Client& c = i % 2 ? cb : ca;
    int status = c.Call("POST", "/v1/runs", R"({"board":"leaderboard_zoom"})", token).status;
    admitted += status == 201;
    limited += status == 429;
  }
  EXPECT_EQ(admitted, 6);
  EXPECT_EQ(limited, 6);
  (void)id;
}

// Concurrent writes share commits on SQLite; a refused one in the same
// commit must undo only itself.
TEST(ApiOnSqlite, ConcurrentPostsShareCommitsButNotRefusals) {
  TempDir dir;
  Limits limits;
  limits.tokenPerSecond = 1000;
  limits.addressPerSecond = 0;
  TestServer server(MakeStorage(Backend::Sqlite, dir), limits);
  server.now += 60000;
  std::atomic<int> accepted{0}, replays{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      Client c(server.Port());
      auto [id, token] = c.NewPlayer("T" + std::to_string(t));
      for (int i = 0; i < 10; ++i) {
        std::string run = c.NewRun(token, "leaderboard_birds_eye");
        accepted += c.Post(token, "leaderboard_birds_eye", run, 100 * t + i).status == 200;
        replays += c.Post(token, "leaderboard_birds_eye", run, 100 * t + i).status == 409;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(accepted, 80);
  EXPECT_EQ(replays, 80);
  EXPECT_EQ(server.Store().ScoreRows(), 80);
  json board = Client(server.Port()).Board("leaderboard_birds_eye", "?limit=8");
  ASSERT_EQ(board["entries"].size(), 8u);
  for (int t = 0; t < 8; ++t) EXPECT_EQ(board["entries"][std::size_t(t)]["score"], 100 * (7 - t) + 9);
}

TEST(ApiStaticFiles, ServesTheWebBuildAndRefusesPathsOutOfIt) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "web");
  std::ofstream(dir.path / "web" / "index.html") << "<title>Tarrowin</title>";
  std::ofstream(dir.path / "secret.txt") << "not for the web";
  TestServer server(MakeStorage(Backend::Sqlite, dir), {}, (dir.path / "web").string());
  httplib::Client c("127.0.0.1", server.Port());
  auto index = c.Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->body, "<title>Tarrowin</title>");
  for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/web/../../secret.txt"}) {
    auto res = c.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_NE(res->status, 200) << path;
    EXPECT_EQ(res->body.find("not for the web"), std::string::npos) << path;
  }
  auto api = c.Get("/v1/health");
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 200);
}

}  // namespace
}  // namespace scores::test
