/*
 * Turns each API call into checks, store calls and a JSON reply. Calls that need a player first
 * match the bearer token to one, then count the hit against the address and the player, so that
 * refused calls use up the limits too. Board reads need no token and are counted by address in
 * this process. Two caches are shared between threads, each under its own mutex: known_ holds
 * players' salts and hashes, pages_ holds recent board pages, which writes throw away.
 */
#include "ScoreService.h"

#include <limits>

#include "Log.h"
#include "Secrets.h"

namespace scores {
namespace {

using nlohmann::json;

Reply Error(int status, const char* message) { return {status, json{{"error", message}}}; }

json EntriesJson(const std::vector<Entry>& entries) {
  // Starts as an array so that a board without rows gives [] and not null; Board takes null to
  // mean that no cached page was found.
  json out = json::array();
  for (const Entry& e : entries)
    out.push_back({{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}, {"at", e.at}});
  return out;
}

bool StringField(const json& body, const char* key, std::string& out) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Storage faults answer 503 and leave a line naming the fault (never a value).
template <class F>
Reply Guarded(const char* what, F&& body) {
  // Only DbError is turned into a reply; any other exception passes through to the HTTP server's
  // handler, which answers 500.
  try {
    return body();
  } catch (const DbError& e) {
    LogLine(std::string("storage fault in ") + what + ": " + e.what());
    return Error(503, "storage unavailable");
  }
}

}  // namespace

ScoreService::ScoreService(ScoreStore& store, Limits limits, Clock clock)
    : store_(store), limits_(limits), clock_(std::move(clock)) {}

bool ScoreService::ValidName(const std::string& name) {
  // The size counts bytes, which equals characters here because only ASCII passes the loop below.
  if (name.empty() || name.size() > 20) return false;
  // Leading or trailing spaces would show as a blank or shifted row.
  if (name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool ScoreService::ParseObject(const std::string& body, json& out, Reply& refusal) {
  // The false turns parse exceptions off; bad JSON comes back as a discarded value instead.
  out = json::parse(body, nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    refusal = Error(400, "the body must be a JSON object");
    return false;
  }
  return true;
}

bool ScoreService::AdmitAddress(const std::string& address, Reply& refusal) {
  // A limit of zero or less switches address counting off, here and in KeysOf.
  if (limits_.addressPerSecond <= 0) return true;
  if (!store_.CountHits({{"a:" + address, limits_.addressPerSecond}}, clock_())) {
    refusal = Error(429, "too many requests");
    return false;
  }
  return true;
}

// Finds the salt and hash in known_ or else in the store, then hashes the offered secret and
// compares. On failure player is left as it was, so callers that pass an empty string can test for
// that instead of the return value.
bool ScoreService::Identify(const std::string& authorization, std::string& player) {
  BearerToken token;
  if (!ParseBearer(authorization, token)) return false;
  std::string salt, hash;
  bool found = false;
  {
    std::lock_guard<std::mutex> g(knownLock_);
    if (auto it = known_.find(token.player); it != known_.end()) {
      salt = it->second.first;
      hash = it->second.second;
      found = true;
    }
  }
  if (!found && store_.PlayerSecret(token.player, salt, hash)) {
    found = true;
    // The lock is not held during the store read, so two threads may both miss; the second emplace
    // then changes nothing.
    std::lock_guard<std::mutex> g(knownLock_);
    // Bounds the memory by dropping the whole cache; players still active are read from the store
    // again.
    if (known_.size() >= 100000) known_.clear();
    known_.emplace(token.player, std::make_pair(salt, hash));
  }
  if (!found || !SameText(HashSecret(salt, token.secret), hash)) return false;
  player = token.player;
  return true;
}

RateKeys ScoreService::KeysOf(const std::string& address, const std::string& player) const {
  // Failed attempts count against the address too, so guessing is slow.
  RateKeys keys;
  if (limits_.addressPerSecond > 0) keys.push_back({"a:" + address, limits_.addressPerSecond});
  // The prefixes keep addresses and players apart in one key space. Without a known player only
  // the address is counted.
  if (!player.empty()) keys.push_back({"t:" + player, limits_.tokenPerSecond});
  return keys;
}

// Joins the two verdicts, the limit first: a caller over the limit hears 429 even when the token
// is bad, and 401 only while there is room.
bool ScoreService::Counted(bool open, const std::string& player, Reply& refusal) {
  if (!open) refusal = Error(429, "too many requests");
  else if (player.empty()) refusal = Error(401, "a valid bearer token is required");
  return open && !player.empty();
}

bool ScoreService::Admit(const std::string& authorization, const std::string& address, std::string& player,
                         Reply& refusal) {
  std::string who;
  // Comes before the count, which needs the player for its second key. The result is not tested
  // here because Counted refuses an empty name.
  Identify(authorization, who);
  if (!Counted(store_.CountHits(KeysOf(address, who), clock_()), who, refusal)) return false;
  player = who;
  return true;
}

Reply ScoreService::CreatePlayer(const std::string& address) {
  return Guarded("players", [&]() -> Reply {
    Reply refusal;
    if (!AdmitAddress(address, refusal)) return refusal;
    std::string secret = RandomHex(32), salt = RandomHex(16);
    for (int attempt = 0;; ++attempt) {
      std::string id = RandomHex(8);
      try {
        // Only the salt and the hash go to the store; the secret itself leaves in this reply and
        // cannot be read back later.
        store_.CreatePlayer(id, salt, HashSecret(salt, secret), clock_());
        return {201, json{{"player", id}, {"token", id + "." + secret}}};
      } catch (const DbError& e) {
        // An id already taken is drawn anew, four tries in all (attempts 0 to 3), with the same
        // secret and salt.
        if (e.kind() != DbError::Kind::Unique || attempt == 3) throw;
      }
    }
  });
}

Reply ScoreService::SetName(const std::string& authorization, const std::string& address, const std::string& body) {
  return Guarded("name", [&]() -> Reply {
    Reply refusal;
    std::string player;
    json req;
    // Admit runs first, so a call with a malformed body has been counted by the time it is
    // refused.
    if (!Admit(authorization, address, player, refusal) || !ParseObject(body, req, refusal)) return refusal;
    std::string name;
    if (!StringField(req, "name", name) || !ValidName(name))
      return Error(400, "a name is 1 to 20 letters, digits, spaces and - _ .");
    store_.SetName(player, name);
    {
      std::lock_guard<std::mutex> g(pagesLock_);
      // Cleared after the store has the new name; done before, a reader could fill the cache with
      // the old one in between.
      pages_.clear();  // the name may stand on any board
    }
    return {200, json{{"player", player}, {"name", name}}};
  });
}

// A board a run is asked for or a score posted to; the refusal otherwise.
static bool RunBoard(const std::string& board, Reply& refusal) {
  if (IsRunBoard(board)) return true;
  refusal = board == kTotalBoard ? Error(400, "the total board is computed, not posted") : Error(404, "unknown board");
  return false;
}

Reply ScoreService::IssueRun(const std::string& authorization, const std::string& address, const std::string& body) {
  return Guarded("runs", [&]() -> Reply {
    Reply refusal;
    std::string player;
    Identify(authorization, player);
    // A call that is refused before it reaches the store still counts.
    auto refuse = [&](Reply r) {
      // Gives the refusal passed in only if the caller is within the limits and known; otherwise
      // Counted's 429 or 401 takes its place.
      return Counted(store_.CountHits(KeysOf(address, player), clock_()), player, refusal) ? r : refusal;
    };
    json req;
    // The empty reply never gets out, because Counted always refuses an empty player.
    if (player.empty()) return refuse({});
    if (!ParseObject(body, req, refusal)) return refuse(refusal);
    RunRequest run;
    run.player = player;
    // Read once, so that the day and the grace check below agree even when midnight passes during
    // the call.
    run.nowMs = clock_();
    run.day = PeriodOf(View::Day, run.nowMs);
    if (!StringField(req, "board", run.board)) return refuse(Error(400, "board is required"));
    if (!RunBoard(run.board, refusal)) return refuse(refusal);
    // The daily run names the day whose world it plays: today, or the day
    // before while the run could have been chosen before midnight.
    if (auto day = req.find("day"); day != req.end()) {
      std::int64_t named = 0;
      if (run.board != kDailyBoard || !day->is_string() || !ParseDay(day->get<std::string>(), named))
        return refuse(Error(400, "day is the daily run's, as YYYY-MM-DD"));
      // One minute after midnight the difference is 60,000 ms, so yesterday is accepted if
      // dailyGraceMs is larger than that. Two days back is refused however long the grace.
      const bool justOver = named == run.day - 1 && run.nowMs - run.day * 86'400'000 < limits_.dailyGraceMs;
      if (named != run.day && !justOver)
        return refuse(Error(422, named > run.day ? "that day's run has not begun" : "that day's run is over"));
      // From here the run carries the day it plays, which need not be the day it was asked for.
      run.day = named;
    }
    run.run = RandomHex(16);
    // The store counts the hit within this call, so going through refuse as well would count it
    // twice.
    if (!store_.IssueRun(run, KeysOf(address, player))) return Error(429, "too many requests");
    return {201, json{{"run", run.run}}};
  });
}

Reply ScoreService::PostScore(const std::string& authorization, const std::string& address, const std::string& body) {
  return Guarded("scores", [&]() -> Reply {
    Reply refusal;
    std::string player;
    Identify(authorization, player);
    auto refuse = [&](Reply r) {
      return Counted(store_.CountHits(KeysOf(address, player), clock_()), player, refusal) ? r : refusal;
    };
    json req;
    if (player.empty()) return refuse({});
    if (!ParseObject(body, req, refusal)) return refuse(refusal);
    PostRequest post;
    post.player = player;
    if (!StringField(req, "board", post.board)) return refuse(Error(400, "board is required"));
    if (!StringField(req, "run", post.run)) return refuse(Error(400, "run is required"));
    auto score = req.find("score");
    // A number written as 12.0 or 1e3 is parsed as floating point and refused, even though its
    // value is whole.
    if (score == req.end() || !score->is_number_integer())
      return refuse(Error(400, "score must be whole milliseconds"));
    // The parser keeps non-negative integers as unsigned 64-bit. Without this check
    // 18446744073709551615 would turn into -1 in the conversion below and get the wrong message.
    if (score->is_number_unsigned() && score->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      return refuse(Error(400, "score out of range"));
    post.score = score->get<std::int64_t>();
    if (post.score < 0) return refuse(Error(400, "score must not be negative"));
    if (!RunBoard(post.board, refusal)) return refuse(refusal);
    if (post.score > limits_.maxScoreMs) return refuse(Error(422, "score beyond the board's bound"));
    post.nowMs = clock_();
    post.allowanceMs = limits_.allowanceMs;
    // The count, the checks and the writes: one round trip on a shared database.
    PostResult r = store_.PostScore(post, KeysOf(address, player));
    // Only an accepted post can change a board. Its pages go before the reply, so the player's
    // next read does not find a page cached before the post.
    if (r.outcome == PostOutcome::Accepted) DropPages(post.board);
    switch (r.outcome) {
      case PostOutcome::Accepted: return {200, json{{"best", r.best}, {"rank", r.rank}}};
      case PostOutcome::RateLimited: return Error(429, "too many requests");
      case PostOutcome::UnknownRun: return Error(403, "unknown run");
      case PostOutcome::ForeignRun: return Error(403, "the run belongs to another player or board");
      case PostOutcome::UsedRun: return Error(409, "the run has already been posted");
      case PostOutcome::TooLong: return Error(422, "score longer than the run");
    }
    return Error(500, "unexpected outcome");
  });
}

Reply ScoreService::Board(const std::string& board, const std::map<std::string, std::string>& query,
                          const std::string& address) {
  return Guarded("boards", [&]() -> Reply {
    // Dividing by 1000 makes each second one window; with a limit of 5, the sixth read in a second
    // is refused.
    if (limits_.readsPerSecond > 0 && reads_.Hit(address, clock_() / 1000) > limits_.readsPerSecond)
      return Error(429, "too many requests");
    if (!IsBoard(board)) return Error(404, "unknown board");
    View view = View::All;
    auto named = query.find("view");
    if (named != query.end() && !ParseView(named->second, view)) return Error(400, "view is all, week or day");
    std::int64_t now = clock_();
    std::int64_t period = PeriodOf(view, now);
    // Another day's board (the daily run's of that day, say); `day` alone means view=day.
    if (auto it = query.find("day"); it != query.end()) {
      // A day with view=week or view=all is a contradiction and refused; without a view, the day
      // sets it.
      if (named != query.end() && view != View::Day) return Error(400, "day goes with view=day");
      if (!ParseDay(it->second, period)) return Error(400, "day is YYYY-MM-DD");
      view = View::Day;
    }
    std::int64_t limit = std::min(limits_.pageDefault, limits_.pageMax);
    if (auto it = query.find("limit"); it != query.end()) {
      const std::string& t = it->second;
      // Six digits at most keep stoll from overflowing, and signs or spaces are refused. 999999
      // passes here and is cut to pageMax below.
      if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos)
        return Error(400, "limit is a whole number");
      limit = std::stoll(t);
      if (limit < 1) return Error(400, "limit is at least 1");
      limit = std::min(limit, limits_.pageMax);
    }
    json entries;
    if (auto it = query.find("around"); it != query.end()) {
      // Not cached, since the rows depend on the player named in the query.
      entries = EntriesJson(store_.Around(board, view, period, it->second, limit));
    } else {
      // The board comes first because DropPages finds a board's pages by that prefix; a week's
      // page might be leaderboard_easy/week/2900/20.
      std::string key = board + "/" + ViewName(view) + "/" + std::to_string(period) + "/" + std::to_string(limit);
      // Taken before the store is read, so the 500 ms count from before the query and a slow one
      // does not lengthen a page's life.
      auto fresh = std::chrono::steady_clock::now();
      {
        std::lock_guard<std::mutex> g(pagesLock_);
        auto hit = pages_.find(key);
        if (hit != pages_.end() && fresh - hit->second.at < std::chrono::milliseconds(500))
          entries = hit->second.entries;
      }
      if (entries.is_null()) {
        // Read without the lock, so a slow query does not hold up other boards; threads that miss
        // together each run it, and the last one's page stays.
        entries = EntriesJson(store_.Top(board, view, period, limit));
        std::lock_guard<std::mutex> g(pagesLock_);
        if (pages_.size() > 1000) pages_.clear();
        pages_[key] = {fresh, entries};
      }
    }
    return {200, json{{"board", board}, {"view", ViewName(view)}, {"entries", std::move(entries)}}};
  });
}

// Drops the board's pages in every view, period and limit, and the total's with them, since a new
// level best changes that sum too.
void ScoreService::DropPages(const std::string& board) {
  std::lock_guard<std::mutex> g(pagesLock_);
  for (auto it = pages_.begin(); it != pages_.end();) {
    bool mine = it->first.rfind(board + "/", 0) == 0 || it->first.rfind(std::string(kTotalBoard) + "/", 0) == 0;
    // erase returns the next iterator, which is why the loop header has no step of its own.
    it = mine ? pages_.erase(it) : std::next(it);
  }
}

Reply ScoreService::Health() {
  std::string detail;
  bool ok = store_.Healthy(detail);
  // The detail goes to the log only; the caller learns just the state and the kind of storage.
  if (!ok) LogLine("health: " + detail);
  return {ok ? 200 : 503, json{{"status", ok ? "ok" : "failing"}, {"storage", store_.Kind()}}};
}

}  // namespace scores
