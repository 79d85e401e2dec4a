// The real server process killed with SIGKILL in the middle of a stream of
// posts: after a restart on the same storage every acknowledged post is there.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>

#include "Fixture.h"

extern char** environ;

namespace scores::test {
namespace {

// Starts tarrowin-scores on a free port; returns its pid and port.
std::pair<pid_t, int> StartServer(const Storage& storage) {
  std::vector<std::string> args = {TW_SCORES_BIN, "--port", "0", "--quiet", "--rate-token", "0",
                                   "--rate-address", "0", "--threads", "8"};
  args.push_back(storage.backend == Backend::Sqlite ? "--db" : "--postgres");
  args.push_back(storage.where);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {-1, 0};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return {-1, 0};
  }
  // "tarrowin-scores listening on http://127.0.0.1:PORT (storage: ...)"
  std::string line;
  char ch;
  while (line.size() < 512 && read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  close(out[0]);
  int port = 0;
  auto at = line.find("127.0.0.1:");
  if (at != std::string::npos) port = std::atoi(line.c_str() + at + 10);
  return {pid, port};
}

// Kills a started server when a test ends early, so none outlives it.
struct Reaper {
  pid_t pid;
  ~Reaper() {
    if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
  }
};

class Kill : public ::testing::TestWithParam<Backend> {};

TEST_P(Kill, EveryAcknowledgedPostSurvivesSigkill) {
  TempDir dir;
  Storage storage = MakeStorage(GetParam(), dir);
  if (storage.where.empty()) GTEST_SKIP() << "no PostgreSQL here (TW_TEST_POSTGRES is unset)";
  auto [pid, port] = StartServer(storage);
  Reaper reaper{pid};
  ASSERT_GT(pid, 0);
  ASSERT_GT(port, 0);

  // Four posters stream runs and posts; the acknowledged runs are noted.
  std::mutex lock;
  std::set<std::string> acknowledged;
  std::atomic<bool> stop{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&, t] {
      Client c(port);
      Answer who = c.Call("POST", "/v1/players");
      if (who.status != 201) return;
      std::string token = who.body["token"];
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      for (int i = 0; i < 5000 && !stop && std::chrono::steady_clock::now() < until; ++i) {
        Answer run = c.Call("POST", "/v1/runs", R"({"board":"leaderboard_marathon"})", token);
        if (run.status != 201) break;
        std::string id = run.body["run"];
        if (c.Post(token, "leaderboard_marathon", id, 1 + (i * 37 + t) % 1500).status == 200) {
          std::lock_guard<std::mutex> g(lock);
          acknowledged.insert(id);
        }
      }
    });
  // Kill once a good number of posts went through, with the rest in flight.
  for (int i = 0; i < 400; ++i) {
    {
      std::lock_guard<std::mutex> g(lock);
      if (acknowledged.size() >= 300) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  reaper.pid = 0;
  stop = true;
  for (auto& p : posters) p.join();
  ASSERT_GE(acknowledged.size(), 100u);

  // The restarted server opens the same storage and answers from it.
  auto [pid2, port2] = StartServer(storage);
  Reaper reaper2{pid2};
  ASSERT_GT(port2, 0);
  Client c(port2);
  EXPECT_EQ(c.Call("GET", "/v1/health").status, 200);
  kill(pid2, SIGTERM);
  waitpid(pid2, &status, 0);
  reaper2.pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto db = OpenStorage(storage, 1);
  static const Sql kRuns{"SELECT run FROM scores"};
  std::set<std::string> stored;
  for (const Row& r : db->Acquire()->Run(kRuns, {})) stored.insert(r[0].text);
  std::size_t missing = 0;
  for (const std::string& id : acknowledged) missing += stored.count(id) == 0;
  EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged";
}

INSTANTIATE_TEST_SUITE_P(Storage, Kill, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

}  // namespace
}  // namespace scores::test
