#pragma once
// The rules of the /v1 API, apart from HTTP: who may post what, and when.
// Every call returns a status and a JSON body; a refused call changes
// nothing. Scores are whole milliseconds; a post must name a run token
// issued to the same player for the same board, not used before, and no
// longer than the time since it was issued (plus a small allowance) nor the
// board's plausible bound. The total board is the sum of the player's level
// bests, computed here, never posted.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <string>

#include <nlohmann/json.hpp>

#include "RateCounter.h"
#include "ScoreStore.h"

namespace scores {

struct Limits {
  std::int64_t tokenPerSecond = 10;    // authenticated calls of one player
  std::int64_t addressPerSecond = 100; // calls that write, from one address (0: no limit)
  std::int64_t readsPerSecond = 200;   // board reads from one address, per process (0: no limit)
  std::int64_t allowanceMs = 2000;     // network and clock slack on a run's age
  std::int64_t maxScoreMs = 2 * 60 * 60 * 1000;
  // How long after midnight a run may still be issued for the day before:
  // the daily world is chosen on the menu, the run token asked for at "GO".
  std::int64_t dailyGraceMs = 10 * 60 * 1000;
  std::int64_t pageMax = 100;
  std::int64_t pageDefault = 10;
};

struct Reply {
  int status = 200;
  nlohmann::json body;
};

class ScoreService {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds since the Unix epoch
  ScoreService(ScoreStore& store, Limits limits, Clock clock);

  Reply CreatePlayer(const std::string& address);
  Reply SetName(const std::string& authorization, const std::string& address, const std::string& body);
  Reply IssueRun(const std::string& authorization, const std::string& address, const std::string& body);
  Reply PostScore(const std::string& authorization, const std::string& address, const std::string& body);
  Reply Board(const std::string& board, const std::map<std::string, std::string>& query,
              const std::string& address);
  Reply Health();

  static bool ValidName(const std::string& name);

 private:
  // Checks the bearer token and the rate limits; on refusal fills `refusal`.
  bool Admit(const std::string& authorization, const std::string& address, std::string& player,
             Reply& refusal);
  bool AdmitAddress(const std::string& address, Reply& refusal);
  // The player a bearer token names when its secret is right (no storage
  // round trip once the player is known here).
  bool Identify(const std::string& authorization, std::string& player);
  // The counters a call by `player` (empty: not identified) counts against.
  RateKeys KeysOf(const std::string& address, const std::string& player) const;
  // The refusal for a call that was not admitted: 429, or 401 when no
  // player was identified.
  static bool Counted(bool open, const std::string& player, Reply& refusal);
  static bool ParseObject(const std::string& body, nlohmann::json& out, Reply& refusal);

  ScoreStore& store_;
  Limits limits_;
  Clock clock_;
  RateCounter reads_;
  // Salt and hash of players seen lately (never the secret): they never
  // change, so every server may keep them and skip a query per call.
  std::mutex knownLock_;
  std::unordered_map<std::string, std::pair<std::string, std::string>> known_;
  // Top pages read lately, for half a second; a post accepted here drops
  // its board's pages at once, posts on other servers show within that time.
  struct CachedPage {
    std::chrono::steady_clock::time_point at;
    nlohmann::json entries;
  };
  std::mutex pagesLock_;
  std::unordered_map<std::string, CachedPage> pages_;
  void DropPages(const std::string& board);
};

}  // namespace scores
