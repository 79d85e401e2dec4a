// Hostile and broken requests: each refused with its status, nothing stored,
// other players unaffected, and no token, secret, salt or hash in the log.
#include <gtest/gtest.h>

#include <functional>

#include "Fixture.h"
#include "Secrets.h"

namespace scores::test {
namespace {

using nlohmann::json;

class Abuse : public ::testing::TestWithParam<Backend> {};

TEST_P(Abuse, EachCaseIsRefusedAndChangesNothing) {
  TempDir dir;
  Storage storage = MakeStorage(GetParam(), dir);
  if (storage.where.empty()) GTEST_SKIP() << "no PostgreSQL here (TW_TEST_POSTGRES is unset)";
  LogCapture log;
  TestServer server(storage, {}, "", true);
  Client c(server.Port());
  auto [mallory, malloryToken] = c.NewPlayer("Mallory");
  auto [olga, olgaToken] = c.NewPlayer("Olga");
  const std::string easy = "leaderboard_easy";
  std::string run = c.NewRun(malloryToken, easy);
  std::string olgaRun = c.NewRun(olgaToken, easy);
  std::string normalRun = c.NewRun(malloryToken, "leaderboard_normal");
  server.now += 10000;  // every run above is 10 s old

  auto scoreBody = [&](const std::string& score) {
    return R"({"board":"leaderboard_easy","run":")" + run + R"(","score":)" + score + "}";
  };
  std::string wrongSecret = mallory + "." + std::string(64, '0');
  struct Case {
    const char* what;
    const char* method;
    const char* path;
    std::string body;
    std::string token;
    int status;
  };
  const Case cases[] = {
      {"SQL in a name", "PUT", "/v1/players/me", R"({"name":"x'); DROP TABLE players;--"})", malloryToken, 400},
      {"markup in a name", "PUT", "/v1/players/me", R"({"name":"<script>alert(1)</script>"})", malloryToken, 400},
      {"name of 21 characters", "PUT", "/v1/players/me", R"({"name":"abcdefghijklmnopqrstu"})", malloryToken, 400},
      {"empty name", "PUT", "/v1/players/me", R"({"name":""})", malloryToken, 400},
      {"name not a string", "PUT", "/v1/players/me", R"({"name":7})", malloryToken, 400},
      {"1 MB body", "POST", "/v1/scores", std::string(1 << 20, ' '), malloryToken, 413},
      {"malformed JSON", "POST", "/v1/scores", R"({"board":"leaderboard_easy",)", malloryToken, 400},
      {"not an object", "POST", "/v1/scores", "[1,2,3]", malloryToken, 400},
      {"NaN score", "POST", "/v1/scores", scoreBody("NaN"), malloryToken, 400},
      {"negative score", "POST", "/v1/scores", scoreBody("-5"), malloryToken, 400},
      {"fractional score", "POST", "/v1/scores", scoreBody("1500.5"), malloryToken, 400},
      {"score as text", "POST", "/v1/scores", scoreBody("\"1500\""), malloryToken, 400},
      {"overflowing score", "POST", "/v1/scores", scoreBody("99999999999999999999999"), malloryToken, 400},
      {"exponent score", "POST", "/v1/scores", scoreBody("1e400"), malloryToken, 400},
      {"score beyond the bound", "POST", "/v1/scores", scoreBody("9223372036854775807"), malloryToken, 422},
      {"score longer than the run", "POST", "/v1/scores", scoreBody("60000"), malloryToken, 422},
      {"run of another player", "POST", "/v1/scores",
       R"({"board":"leaderboard_easy","run":")" + olgaRun + R"(","score":1000})", malloryToken, 403},
      {"run of another board", "POST", "/v1/scores",
       R"({"board":"leaderboard_easy","run":")" + normalRun + R"(","score":1000})", malloryToken, 403},
      {"forged run", "POST", "/v1/scores", R"({"board":"leaderboard_easy","run":"00ff","score":1000})", malloryToken,
       403},
      {"post to the total board", "POST", "/v1/scores",
       R"({"board":"leaderboard_total","run":")" + run + R"(","score":1000})", malloryToken, 400},
      {"run for the total board", "POST", "/v1/runs", R"({"board":"leaderboard_total"})", malloryToken, 400},
      {"unknown board", "POST", "/v1/runs", R"({"board":"leaderboard_moon"})", malloryToken, 404},
      {"no bearer token", "POST", "/v1/scores", scoreBody("1000"), "", 401},
      {"wrong secret", "POST", "/v1/scores", scoreBody("1000"), wrongSecret, 401},
      {"token of no player", "POST", "/v1/scores", scoreBody("1000"), "0123456789abcdef." + std::string(64, 'a'), 401},
      {"token without a player", "POST", "/v1/scores", scoreBody("1000"), "justsomething", 401},
      {"name without a token", "PUT", "/v1/players/me", R"({"name":"Olga"})", "", 401},
  };
  for (const Case& k : cases) {
    Answer a = c.Call(k.method, k.path, k.body, k.token);
    EXPECT_EQ(a.status, k.status) << k.what << ": " << a.body.dump();
    EXPECT_TRUE(a.body.is_object() && a.body.contains("error")) << k.what;
    server.now += 200;  // keep clear of the per-second limits
  }
  // A chunked body has no length to check before reading: refused unread.
  {
    httplib::Client raw("127.0.0.1", server.Port());
    std::string chunk(64 * 1024, ' ');
    std::size_t sent = 0;
    auto res = raw.Post(
        "/v1/scores", httplib::Headers{{"Authorization", "Bearer " + malloryToken}},
        [&](std::size_t, httplib::DataSink& sink) {
          if (sent >= (1u << 20)) {
            sink.done();
            return true;
          }
          sent += chunk.size();
          return sink.write(chunk.data(), chunk.size());
        },
        "application/json");
    // The answer may come back, or the connection may close under the
    // client's feet; what must not happen is the body read and judged.
    if (res) {
      EXPECT_EQ(res->status, 411);
    }
    EXPECT_EQ(c.Call("GET", "/v1/health").status, 200);
  }
  // Nothing above reached a board or renamed anyone.
  EXPECT_TRUE(c.Board(easy)["entries"].empty());
  EXPECT_TRUE(c.Board("leaderboard_total")["entries"].empty());

  // The refused posts did not use the run up: a plausible score still lands,
  // once; and Olga posts as if nothing happened.
  EXPECT_EQ(c.Post(malloryToken, easy, run, 9000).status, 200);
  EXPECT_EQ(c.Post(malloryToken, easy, run, 9000).status, 409);
  EXPECT_EQ(c.Post(olgaToken, easy, olgaRun, 8000).status, 200);
  json board = c.Board(easy);
  ASSERT_EQ(board["entries"].size(), 2u);
  EXPECT_EQ(board["entries"][0]["name"], "Mallory");
  EXPECT_EQ(board["entries"][0]["score"], 9000);
  EXPECT_EQ(board["entries"][1]["name"], "Olga");

  // No line of the log holds a token, a secret, a salt or a hash.
  std::vector<std::string> secrets = {malloryToken, olgaToken, wrongSecret};
  for (const auto& [id, token] : {std::pair{mallory, malloryToken}, std::pair{olga, olgaToken}}) {
    std::string salt, hash;
    ASSERT_TRUE(server.Store().PlayerSecret(id, salt, hash));
    secrets.push_back(token.substr(token.find('.') + 1));
    secrets.push_back(salt);
    secrets.push_back(hash);
  }
  auto lines = log.Lines();
  EXPECT_GE(lines.size(), std::size(cases));
  for (const std::string& line : lines)
    for (const std::string& s : secrets) EXPECT_EQ(line.find(s), std::string::npos) << line;
}

TEST_P(Abuse, HundredPostsASecondFromOneTokenAreLimitedOthersAreNot) {
  TempDir dir;
  Storage storage = MakeStorage(GetParam(), dir);
  if (storage.where.empty()) GTEST_SKIP() << "no PostgreSQL here (TW_TEST_POSTGRES is unset)";
  Limits limits;
  limits.tokenPerSecond = 10;
  limits.addressPerSecond = 1000;
  TestServer server(storage, limits);
  Client c(server.Port());
  auto [flooder, flooderToken] = c.NewPlayer("Flood");
  auto [other, otherToken] = c.NewPlayer("Calm");
  // Runs issued ahead, ten a second, within the limit.
  std::vector<std::string> runs;
  for (int i = 0; i < 100; ++i) {
    if (i % 10 == 0) server.now += 1000;
    runs.push_back(c.NewRun(flooderToken, "leaderboard_expert"));
  }
  std::string otherRun = c.NewRun(otherToken, "leaderboard_expert");
  server.now = (server.now / 1000 + 2) * 1000;  // the start of a fresh second

  int ok = 0, limited = 0;
  for (int i = 0; i < 100; ++i) {
    int status = c.Post(flooderToken, "leaderboard_expert", runs[std::size_t(i)], 1000 + i).status;
    ok += status == 200;
    limited += status == 429;
  }
  EXPECT_EQ(ok, 10);
  EXPECT_EQ(limited, 90);
  EXPECT_EQ(c.Post(otherToken, "leaderboard_expert", otherRun, 1000).status, 200);
  // A limited post did not use its run: the next second it is accepted.
  server.now += 1000;
  EXPECT_EQ(c.Post(flooderToken, "leaderboard_expert", runs[99], 1099).status, 200);
  (void)flooder;
  (void)other;
}

INSTANTIATE_TEST_SUITE_P(Storage, Abuse, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

}  // namespace
}  // namespace scores::test
