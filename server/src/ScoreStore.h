#pragma once
// Everything the service keeps, over one Database: players (the salted hash
// of their secret, never the secret), run tokens, every accepted score, each
// player's best per board and view, and the rate counters that must hold
// across server processes. The rules of what may be posted live in
// ScoreService; this class only stores and ranks.
#include <cstdint>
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

struct PostRequest {
  std::string player;
  std::string board;
  std::string run;
  std::int64_t score = 0;
  std::int64_t nowMs = 0;
  // Longest score the run's age allows: now - issued + allowance.
  std::int64_t allowanceMs = 0;
};

enum class PostOutcome { Accepted, UnknownRun, ForeignRun, UsedRun, TooLong };

struct PostResult {
  PostOutcome outcome = PostOutcome::UnknownRun;
  std::int64_t best = 0;  // the player's all-time best on the board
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

  void IssueRun(const std::string& run, const std::string& player, const std::string& board,
                std::int64_t nowMs);
  // Checks the run and stores the score in one transaction: a refused post
  // changes nothing, an accepted one is on disk before this returns.
  PostResult PostScore(const PostRequest& req);

  std::vector<Entry> Top(const std::string& board, View view, std::int64_t nowMs, std::int64_t limit);
  // `limit` entries with `player` in the middle, fewer only when the board
  // is shorter; empty when the player has no entry in this view.
  std::vector<Entry> Around(const std::string& board, View view, std::int64_t nowMs,
                            const std::string& player, std::int64_t limit);

  // Counts one hit for each key in this second; returns each key's total.
  // In the database when several processes share it, else in this process.
  std::vector<std::int64_t> CountHits(const std::vector<std::string>& keys, std::int64_t nowMs);

  std::int64_t ScoreRows();
  bool Healthy(std::string& detail);

 private:
  PostResult PostScore(Session& s, const PostRequest& req);
  std::vector<Entry> Page(Session& s, const std::string& board, View view, std::int64_t period,
                          std::int64_t limit, std::int64_t offset);

  Database& db_;
  RateCounter local_;
  std::int64_t prunedWindow_ = 0;
  std::mutex pruneLock_;
};

}  // namespace scores
