// tarrowin-scores-load: a bounded load generator for the scores service on
// this machine. It posts scores for a fixed time from a fixed number of
// connections, then reads the top 10 and the window around a player, and
// prints rates, latencies and errors; with the server's storage named it
// also checks that the stored rows equal the acknowledged posts. It talks to
// loopback addresses only and stops by itself.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScoreStore.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// The numbers here are the defaults; main clamps what the command line gives. An empty `sqlite`
// and `postgres` mean that the stored rows are not checked.
struct Options {
  std::vector<std::string> urls;
  double seconds = 60;
  double readSeconds = 10;
  int connections = 32;
  int players = 2000;
  std::string sqlite, postgres;
};

// Each thread fills its own Tally and Merge runs after the threads are joined, so no field needs a
// lock.
struct Tally {
  std::int64_t ok = 0, errors = 0;
  std::vector<double> latencies;  // ms
  std::string lastError;          // what the last failed call got
};

// Counts a call's outcome; a failure keeps what it was (status or transport fault).
void Count(Tally& tally, const httplib::Result& res) {
  // Only 200 counts as success, which is what the score posts and board reads are expected to
  // answer; a 201 would be an error here. The result is false when no answer came at all.
  if (res && res->status == 200) {
    ++tally.ok;
    return;
  }
  ++tally.errors;
  tally.lastError = res ? "status " + std::to_string(res->status) + " " + res->body.substr(0, 80)
                        : "no answer (" + httplib::to_string(res.error()) + ")";
}

bool Loopback(const std::string& url) {
  // The colon after each host is part of the match, so a longer host name that merely starts with
  // "localhost" fails. A URL without a port, or one with https, is refused too.
  for (const char* host : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"})
    if (url.rfind(host, 0) == 0) return true;
  return false;
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  // The index is p times the count, rounded down and held to the last element: 50 values at p =
  // 0.99 give 49.5, so index 49, the largest. nth_element reorders the vector, which does no harm
  // to a second call for another percentile.
  std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size())));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
  return v[k];
}

Tally Merge(std::vector<Tally>& parts) {
  Tally all;
  for (auto& t : parts) {
    all.ok += t.ok;
    all.errors += t.errors;
    // The error kept is that of the highest-numbered thread that had one, not the latest in time.
    if (!t.lastError.empty()) all.lastError = t.lastError;
    all.latencies.insert(all.latencies.end(), t.latencies.begin(), t.latencies.end());
  }
  return all;
}

// Runs `work(thread, client, tally)` on every connection until the deadline;
// each call is one unit of work. Bounded by time and by a count per thread.
template <class F>
std::pair<Tally, double> Drive(const Options& o, double seconds, F&& work) {
  // Sized before the threads start, so the reference each thread takes to its own element stays
  // valid.
  std::vector<Tally> parts(std::size_t(o.connections));
  std::vector<std::thread> threads;
  auto start = Clock::now();
  auto deadline = start + std::chrono::duration<double>(seconds);
  // A 60 second run allows 6,000,000 calls per thread. It only bounds the loop should calls return
  // at once; normally the deadline ends it.
  const std::int64_t cap = std::int64_t(seconds * 100000);
  for (int t = 0; t < o.connections; ++t)
    threads.emplace_back([&, t] {
      httplib::Client cli(o.urls[std::size_t(t) % o.urls.size()]);
      cli.set_keep_alive(true);
      cli.set_tcp_nodelay(true);
      cli.set_connection_timeout(2, 0);
      cli.set_read_timeout(5, 0);
      Tally& tally = parts[std::size_t(t)];
      // Room is set aside up front so that growing the list does not disturb the timings, with a
      // limit of 2,000,000 entries, about 16 MB per connection.
      tally.latencies.reserve(std::size_t(std::min<std::int64_t>(cap, 2000000)));
      for (std::int64_t i = 0; i < cap && Clock::now() < deadline; ++i) work(t, i, cli, tally);
    });
  for (auto& th : threads) th.join();
  // Taken after the join: a call begun just before the deadline is still finished and counted, so
  // rates divide by the time really spent, not by `seconds`.
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return {Merge(parts), elapsed};
}

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

std::unique_ptr<scores::Database> OpenStorage(const Options& o) {
  // Postgres wins if both are named.
  if (!o.postgres.empty()) return scores::OpenPostgres(o.postgres, 1);
  if (!o.sqlite.empty()) return scores::OpenSqlite(o.sqlite, 0);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Options are read as name and value pairs. Text that is not a number reads as 0 and is clamped
  // to the minimum, so "--connections abc" gives 1, not the default 32.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--url") o.urls.push_back(v);
    else if (a == "--seconds") o.seconds = std::clamp(std::atof(v.c_str()), 1.0, 600.0);
    else if (a == "--read-seconds") o.readSeconds = std::clamp(std::atof(v.c_str()), 1.0, 600.0);
    else if (a == "--connections") o.connections = std::clamp(std::atoi(v.c_str()), 1, 256);
    else if (a == "--players") o.players = std::clamp(std::atoi(v.c_str()), 1, 100000);
    else if (a == "--sqlite") o.sqlite = v;
    else if (a == "--postgres") o.postgres = v;
    else {
      std::fprintf(stderr, "tarrowin-scores-load: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (o.urls.empty()) o.urls.push_back("http://127.0.0.1:8090");
  for (const auto& u : o.urls)
    if (!Loopback(u)) {
      std::fprintf(stderr, "tarrowin-scores-load: %s is not a loopback address; refusing\n", u.c_str());
      return 2;
    }

  // Players, spread over the servers as the connections will be.
  struct Player { std::string id, auth; };
  std::vector<Player> players;
  // Players are made one at a time, before any timing starts, and a single failure ends the
  // program, as the later tests index into the full list.
  for (int p = 0; p < o.players; ++p) {
    httplib::Client cli(o.urls[std::size_t(p) % o.urls.size()]);
    auto res = cli.Post("/v1/players", "", "application/json");
    if (!res || res->status != 201) {
      std::fprintf(stderr, "tarrowin-scores-load: cannot create players (%d)\n", res ? res->status : -1);
      return 1;
    }
    json j = json::parse(res->body);
    players.push_back({j["player"], "Bearer " + j["token"].get<std::string>()});
  }

  auto storage = OpenStorage(o);
  std::unique_ptr<scores::ScoreStore> store;
  std::int64_t rowsBefore = 0;
  if (storage) {
    store = std::make_unique<scores::ScoreStore>(*storage);
    // Counted before the first post, so the later difference covers this run alone. It holds only
    // if nothing else writes scores to the same storage meanwhile.
    rowsBefore = store->ScoreRows();
  }

  const auto& boards = scores::kLevelBoards;
  auto [posts, postSeconds] = Drive(o, o.seconds, [&](int t, std::int64_t i, httplib::Client& cli, Tally& tally) {
    // Each connection cycles through its own players, so one player's run
    // and post never race another connection.
    std::size_t n = players.size();
    // With 2000 players and 32 connections, per is 62 and connection 3 uses players 186 to 247.
    // With fewer players than connections, per is 1 and the wrap by n makes connections share
    // players.
    std::size_t per = std::max<std::size_t>(1, n / std::size_t(o.connections));
    const Player& p = players[(std::size_t(t) * per + std::size_t(i) % per) % n];
    std::string board(boards[std::size_t(i) % boards.size()]);
    httplib::Headers h{{"Authorization", p.auth}};
    // A score needs the id of a run opened for the same board, so each unit of work is two
    // requests. Only the second is timed, while posts/s includes the cost of both.
    auto run = cli.Post("/v1/runs", h, json{{"board", board}}.dump(), "application/json");
    if (!run || run->status != 201) {
      ++tally.errors;
      return;
    }
    std::string id = json::parse(run->body)["run"];
    // Spreads scores over 100 to 1599 without a random source: i = 1 and t = 2 give 217377,
    // remainder 1377, score 1477.
    std::int64_t score = 100 + (std::int64_t(i) * 7919 + t * 104729) % 1500;
    auto t0 = Clock::now();
    auto res = cli.Post("/v1/scores", h, json{{"board", board}, {"run", id}, {"score", score}}.dump(),
                        "application/json");
    tally.latencies.push_back(Ms(t0));
    Count(tally, res);
  });
  std::printf("posts: %lld acknowledged in %.1f s = %.0f posts/s; p50 %.2f ms, p99 %.2f ms; errors %lld\n",
              (long long)posts.ok, postSeconds, double(posts.ok) / postSeconds, Percentile(posts.latencies, 0.5),
              Percentile(posts.latencies, 0.99), (long long)posts.errors);
  if (posts.errors) std::printf("  last error: %s\n", posts.lastError.c_str());
  if (store) {
    // A post that was stored but whose answer got lost counts as an error, so the two numbers can
    // differ after a transport fault.
    std::int64_t rows = store->ScoreRows() - rowsBefore;
    std::printf("rows: %lld stored, acknowledged %lld: %s\n", (long long)rows, (long long)posts.ok,
                rows == posts.ok ? "equal" : "DIFFERENT");
  }

  auto readTest = [&](const char* label, bool around) {
    auto [reads, secs] = Drive(o, o.readSeconds, [&](int t, std::int64_t i, httplib::Client& cli, Tally& tally) {
      // Adding t starts the connections on different boards, so they do not all read the same one
      // in step.
      std::string board(boards[std::size_t(i + t) % boards.size()]);
      std::string path = "/v1/boards/" + board + "?limit=10";
      if (around) path += "&around=" + players[std::size_t(i * 31 + t) % players.size()].id;
      auto t0 = Clock::now();
      auto res = cli.Get(path.c_str());
      tally.latencies.push_back(Ms(t0));
      Count(tally, res);
    });
    std::printf("%s reads: %.0f reads/s; p50 %.2f ms, p99 %.2f ms; errors %lld\n", label,
                double(reads.ok) / secs, Percentile(reads.latencies, 0.5), Percentile(reads.latencies, 0.99),
                (long long)reads.errors);
    if (reads.errors) std::printf("  last error: %s\n", reads.lastError.c_str());
  };
  readTest("top-10", false);
  readTest("around-me", true);
  // Errors and differing rows are only printed; the exit code is 0 once all the tests have run.
  return 0;
}
