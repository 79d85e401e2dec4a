#pragma once
// Everything the service keeps, over one Database: players (the salted hash
// of their secret, never the secret), run tokens, every accepted score, each
// player's best per board and view, and the rate counters that must hold
// across server processes. The rules of what may be posted live in
// ScoreService; this class only stores and ranks.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Boards.h"
#include "Database.h"
#include "RateCounter.h"

namespace scores {

struct Entry {
  std::int64_t rank = 0;
  std::string player;
  std::string name;
  std::int64_t score = 0;
  std::int64_t at = 0;
};

// The rate counters one call counts against, in a fixed order (address,
// then token) so two calls never wait on each other's rows crosswise, each
// with its cap per second.
struct RateKey {
  std::string key;
  std::int64_t cap = 0;
};
using RateKeys = std::vector<RateKey>;

struct RunRequest {
  std::string run;
  std::string player;
  std::string board;
  std::int64_t nowMs = 0;
  // The day (days since the epoch) whose scores the run's belong to: the
  // daily board ranks by it; a level board by the day of the post.
  std::int64_t day = 0;
};

struct PostRequest {
  std::string player;
  std::string board;
  std::string run;
  std::int64_t score = 0;
  std::int64_t nowMs = 0;
  // Longest score the run's age allows: now - issued + allowance.
  std::int64_t allowanceMs = 0;
};

enum class PostOutcome { Accepted, RateLimited, UnknownRun, ForeignRun, UsedRun, TooLong };

struct PostResult {
  PostOutcome outcome = PostOutcome::UnknownRun;
  // The player's best and rank on the board: of all time on a level board,
  // of the run's day on the daily board.
  std::int64_t best = 0;
  std::int64_t rank = 0;
};

class ScoreStore {
 public:
  explicit ScoreStore(Database& db);

  const char* Kind() const { return db_.Kind(); }

  // Throws DbError with Kind::Unique when the id is taken.
  void CreatePlayer(const std::string& id, const std::string& salt, const std::string& hash,
                    std::int64_t nowMs);
  bool PlayerSecret(const std::string& id, std::string& salt, std::string& hash);
  bool SetName(const std::string& id, const std::string& name);

  // Counts the call against `keys`, then issues the run unless a key is
  // over its cap (false, nothing issued).
  bool IssueRun(const RunRequest& req, const RateKeys& keys);
  // Counts the call against `keys` (a refused post counts too), checks the
  // run and stores the score in one transaction: a refused post changes
  // nothing else, an accepted one is on disk before this returns. On a
  // shared database all of it is one statement, one round trip.
  PostResult PostScore(const PostRequest& req, const RateKeys& keys);

  // `period` as PeriodOf gives it, or a day number for View::Day.
  std::vector<Entry> Top(const std::string& board, View view, std::int64_t period, std::int64_t limit);
  // `limit` entries with `player` in the middle, fewer only when the board
  // is shorter; empty when the player has no entry in this view.
  std::vector<Entry> Around(const std::string& board, View view, std::int64_t period,
                            const std::string& player, std::int64_t limit);

  // Counts one hit for each key in this second; true when none is over its
  // cap. In the database when several processes share it, else in this process.
  bool CountHits(const RateKeys& keys, std::int64_t nowMs);

  std::int64_t ScoreRows();
  bool Healthy(std::string& detail);

 private:
  PostResult PostScore(Session& s, const PostRequest& req);
  bool CountLocally(const RateKeys& keys, std::int64_t window);
  void PruneHits(Session& s, std::int64_t window);
  std::vector<Entry> Page(Session& s, const std::string& board, View view, std::int64_t period,
                          std::int64_t limit, std::int64_t offset);

  Database& db_;
  RateCounter local_;
  std::int64_t prunedWindow_ = 0;
  std::mutex pruneLock_;
};

}  // namespace scores
