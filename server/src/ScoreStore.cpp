#include "ScoreStore.h"

#include <algorithm>
#include <tuple>

namespace scores {
namespace {

// A rank is one plus the entries above: the bests of higher buckets, summed
// from a histogram of each board view's bests (rank_buckets), and the few
// entries of the same bucket above, counted in the board's index. The
// total keeps no histogram: every best that moves moves a total, and the
// totals of players who play alike climb through the same few buckets
// together, so their counts would be rows every post waits on; a total's
// rank counts the entries above (only a window around a player asks it).
// A bucket is about 3% of a score wide (32 to each doubling, one per score
// below 64), so a rank adds up some hundreds of counts at most however long
// the board is. Written with comparisons and shifts only, which every
// engine speaks alike; scores past 2^29 ms (six days, far past any board's
// bound) share one last bucket. Other buckets need the histogram rebuilt:
// drop rank_buckets, and the next start counts it again from the bests.
constexpr int kBucketShifts = 24;
std::string BucketOf(const std::string& x) {
  std::string out = "(CASE WHEN " + x + " < 64 THEN " + x;
  for (int k = 1; k < kBucketShifts; ++k)
    out += " WHEN " + x + " < " + std::to_string(64LL << k) + " THEN " + std::to_string(32 * k) + " + (" + x +
           " >> " + std::to_string(k) + ")";
  return out + " ELSE " + std::to_string(32 * kBucketShifts + 64) + " END)";
}
// The highest score in the bucket of `x`.
std::string BucketTop(const std::string& x) {
  std::string out = "(CASE WHEN " + x + " < 64 THEN " + x;
  for (int k = 1; k < kBucketShifts; ++k) {
    const std::string sh = std::to_string(k);
    out += " WHEN " + x + " < " + std::to_string(64LL << k) + " THEN ((" + x + " >> " + sh + ") << " + sh + ") + " +
           std::to_string((1LL << k) - 1);
  }
  return out + " ELSE 9223372036854775807 END)";
}

// The rank of the entry (score sc, set at a, of player p) on the board view
// b, sp, pe (SQL expressions all): 1 + the bests of higher buckets + those of
// its own bucket above it, or without `buckets` every entry above. `others`
// leaves the player's own row out (a post's statement still sees the best
// it replaces). Ties go to the earlier entry, then to the lower player id,
// so ranks are distinct and the same on every engine.
std::string RankOf(const std::string& b, const std::string& sp, const std::string& pe, const std::string& sc,
                   const std::string& a, const std::string& p, bool others, bool buckets = true) {
  const std::string view = "o.board = " + b + " AND o.span = " + sp + " AND o.period = " + pe;
  const std::string notMe = others ? " AND o.player <> " + p : "";
  const std::string higher = buckets ? "COALESCE((SELECT CAST(SUM(o.n) AS BIGINT) FROM rank_buckets o WHERE " + view +
                                           " AND o.bucket > " + BucketOf(sc) + "), 0) + "
                                     : "";
  return "(1 + " + higher + "(SELECT COUNT(*) FROM bests o WHERE " + view + " AND o.score > " + sc +
         (buckets ? " AND o.score <= " + BucketTop(sc) : "") + notMe + ") + (SELECT COUNT(*) FROM bests o WHERE " + view +
         " AND o.score = " + sc + " AND o.at_ms < " + a + notMe + ") + (SELECT COUNT(*) FROM bests o WHERE " + view +
         " AND o.score = " + sc + " AND o.at_ms = " + a + " AND o.player < " + p + "))";
}

// A database from before the histogram gains it from its bests, once.
const std::string kCountBestsText =
    "INSERT INTO rank_buckets (board, span, period, bucket, n) SELECT board, span, period, " + BucketOf("score") +
    ", COUNT(*) FROM bests WHERE board <> 'leaderboard_total' AND NOT EXISTS (SELECT 1 FROM rank_buckets) "
    "GROUP BY board, span, period, 4";

// Column `span` holds the view ("all", "week", "day"); `period` the day or
// week number it belongs to, 0 for all time.
const Sql kSchema[] = {
    {"CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL, "
     "name TEXT NOT NULL DEFAULT '', created_ms BIGINT NOT NULL)"},
    {"CREATE TABLE IF NOT EXISTS runs (id TEXT PRIMARY KEY, player TEXT NOT NULL, board TEXT NOT NULL, "
     "issued_ms BIGINT NOT NULL)"},
    {"CREATE TABLE IF NOT EXISTS scores (run TEXT PRIMARY KEY, player TEXT NOT NULL, board TEXT NOT NULL, "
     "score BIGINT NOT NULL, at_ms BIGINT NOT NULL)"},
    {"CREATE TABLE IF NOT EXISTS bests (board TEXT NOT NULL, span TEXT NOT NULL, period BIGINT NOT NULL, "
     "player TEXT NOT NULL, score BIGINT NOT NULL, at_ms BIGINT NOT NULL, "
     "PRIMARY KEY (board, span, period, player))"},
    {"CREATE INDEX IF NOT EXISTS bests_order ON bests (board, span, period, score DESC, at_ms, player)"},
    // The total sums one player's bests on every board.
    {"CREATE INDEX IF NOT EXISTS bests_player ON bests (player, span, period)"},
    // Counters of the current second only: nothing worth a disk write.
    {"CREATE UNLOGGED TABLE IF NOT EXISTS rate_hits (k TEXT NOT NULL, win BIGINT NOT NULL, n BIGINT NOT NULL, "
     "PRIMARY KEY (k, win))",
     ""},
    // The day and week a run's scores belong to (the daily board's; a
    // database from before the daily board gains them here).
    {"ALTER TABLE runs ADD COLUMN IF NOT EXISTS day BIGINT", "ALTER TABLE runs ADD COLUMN day BIGINT"},
    {"ALTER TABLE runs ADD COLUMN IF NOT EXISTS week BIGINT", "ALTER TABLE runs ADD COLUMN week BIGINT"},
    // Counts a player's posts: a post that finds it moved on since its
    // statement began knows another post of theirs came between.
    {"ALTER TABLE players ADD COLUMN IF NOT EXISTS posts BIGINT NOT NULL DEFAULT 0", ""},
    // A rank counts the entries of its bucket on the board's index; that count
    // stays within the index only while the table's pages are all-visible,
    // so the bests, rewritten all the time, are vacuumed early and at once.
    {"ALTER TABLE bests SET (autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 1000, "
     "autovacuum_vacuum_insert_scale_factor = 0, autovacuum_vacuum_insert_threshold = 1000, "
     "autovacuum_vacuum_cost_delay = 0)",
     "", true},
    // How many bests of a board view fall in each score bucket (see BucketOf).
    {"CREATE TABLE IF NOT EXISTS rank_buckets (board TEXT NOT NULL, span TEXT NOT NULL, period BIGINT NOT NULL, "
     "bucket BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (board, span, period, bucket))"},
    {kCountBestsText.c_str()},
};

// 'leaderboard_easy', ... for an IN list: the boards the total sums.
std::string LevelBoardList() {
  std::string out;
  for (std::string_view b : kLevelBoards) out.append(out.empty() ? "'" : ", '").append(b).append("'");
  return out;
}
const std::string kLevels = LevelBoardList();

// Counts one hit for each non-empty key of this second ($W the second, $A
// and $T the address and token keys, $a and $t their caps): `gate.open` is
// false when a key went over its cap. The keys go in a fixed order.
std::string HitsCte(int w, int a, int acap, int t, int tcap) {
  auto p = [](int n) { return "$" + std::to_string(n); };
  return "hit AS (INSERT INTO rate_hits (k, win, n) SELECT v.k, CAST(" + p(w) + " AS BIGINT), 1 FROM (VALUES (1, CAST(" +
         p(a) + " AS TEXT)), (2, CAST(" + p(t) + " AS TEXT))) AS v (o, k) WHERE v.k <> '' ORDER BY v.o " +
         "ON CONFLICT (k, win) DO UPDATE SET n = rate_hits.n + 1 RETURNING k, n), " +
         "gate AS (SELECT COALESCE(bool_and(n <= CASE WHEN k = CAST(" + p(a) + " AS TEXT) THEN CAST(" + p(acap) +
         " AS BIGINT) ELSE CAST(" + p(tcap) + " AS BIGINT) END), TRUE) AS open FROM hit)";
}

const Sql kInsertPlayer{"INSERT INTO players (id, salt, hash, created_ms) VALUES ($1, $2, $3, $4)"};
const Sql kPlayerSecret{"SELECT salt, hash FROM players WHERE id = $1"};
const Sql kSetName{"UPDATE players SET name = $2 WHERE id = $1 RETURNING id"};
const Sql kInsertRun{"INSERT INTO runs (id, player, board, issued_ms, day, week) VALUES ($1, $2, $3, $4, $5, $6)"};
// The count and the run together, on a shared database.
const std::string kIssueRunText =
    "WITH " + HitsCte(7, 8, 9, 10, 11) +
    " INSERT INTO runs (id, player, board, issued_ms, day, week) SELECT CAST($1 AS TEXT), CAST($2 AS TEXT), "
    "CAST($3 AS TEXT), CAST($4 AS BIGINT), CAST($5 AS BIGINT), CAST($6 AS BIGINT) FROM gate WHERE open RETURNING id";
const Sql kIssueRun{kIssueRunText.c_str(), ""};
// Posts of one player run one after another, so the total is summed from
// bests no other post of theirs is changing. SQLite has one writer anyway.
const Sql kLockPlayer{"UPDATE players SET posts = posts + 1 WHERE id = $1 RETURNING id",
                      "SELECT id FROM players WHERE id = $1"};
const Sql kRunInfo{"SELECT player, board, issued_ms, (SELECT COUNT(*) FROM scores WHERE run = $1), day, week "
                   "FROM runs WHERE id = $1"};
const Sql kInsertScore{"INSERT INTO scores (run, player, board, score, at_ms) VALUES ($1, $2, $3, $4, $5)"};
const Sql kUpsertBests{
    "INSERT INTO bests (board, span, period, player, score, at_ms) VALUES "
    "($1, 'all', 0, $2, $3, $4), ($1, 'week', $5, $2, $3, $4), ($1, 'day', $6, $2, $3, $4) "
    "ON CONFLICT (board, span, period, player) DO UPDATE SET score = excluded.score, at_ms = excluded.at_ms "
    "WHERE excluded.score > bests.score RETURNING span"};
const std::string kUpsertTotalText =
    "INSERT INTO bests (board, span, period, player, score, at_ms) "
    "SELECT 'leaderboard_total', span, period, player, CAST(SUM(score) AS BIGINT), CAST($4 AS BIGINT) FROM bests "
    "WHERE player = $1 AND board IN (" + kLevels + ") AND "
    "((span = 'all' AND period = 0) OR (span = 'week' AND period = $2) OR (span = 'day' AND period = $3)) "
    "GROUP BY span, period, player "
    "ON CONFLICT (board, span, period, player) DO UPDATE SET score = excluded.score, at_ms = excluded.at_ms "
    "WHERE excluded.score <> bests.score";
const Sql kUpsertTotal{kUpsertTotalText.c_str()};
// A player's bests that a post on board $2 may move, in the three views;
// read before and after the writes so that the histogram follows them.
// Three lookups by key, which every planner takes as such.
std::string MovableText() {
  std::string out;
  for (const char* view : {"'all' AND period = 0", "'week' AND period = $3", "'day' AND period = $4"})
    out.append(out.empty() ? "" : " UNION ALL ")
        .append("SELECT board, span, period, score FROM bests WHERE board = $2 AND player = $1 AND span = ")
        .append(view);
  return out + " ORDER BY 1, 2, 3";
}
const std::string kMovableText = MovableText();
const Sql kMovable{kMovableText.c_str()};
// One best in or out of its bucket ($4 its score, $5 +1 or -1).
const std::string kBumpText = "INSERT INTO rank_buckets (board, span, period, bucket, n) VALUES ($1, $2, $3, " +
                              BucketOf("CAST($4 AS BIGINT)") +
                              ", $5) ON CONFLICT (board, span, period, bucket) DO UPDATE SET n = rank_buckets.n + excluded.n";
const Sql kBump{kBumpText.c_str()};
// The window around a player: the entries just above (nearest first) and
// the player's own with those just below, each a short range of the board's
// index from the player's entry ($4 its score, $5 when, $6 the player).
const Sql kAbove{
    "SELECT b.player, p.name, b.score, b.at_ms FROM bests b JOIN players p ON p.id = b.player "
    "WHERE b.board = $1 AND b.span = $2 AND b.period = $3 AND b.score >= $4 "
    "AND (b.score > $4 OR b.at_ms < $5 OR (b.at_ms = $5 AND b.player < $6)) "
    "ORDER BY b.score, b.at_ms DESC, b.player DESC LIMIT $7"};
const Sql kFromMe{
    "SELECT b.player, p.name, b.score, b.at_ms FROM bests b JOIN players p ON p.id = b.player "
    "WHERE b.board = $1 AND b.span = $2 AND b.period = $3 AND b.score <= $4 "
    "AND (b.score < $4 OR b.at_ms > $5 OR (b.at_ms = $5 AND b.player >= $6)) "
    "ORDER BY b.score DESC, b.at_ms, b.player LIMIT $7"};
// A player's best on a board view, its rank, and when it was set.
const std::string kRankText =
    "SELECT b.score, " + RankOf("b.board", "b.span", "b.period", "b.score", "b.at_ms", "b.player", false) +
    ", b.at_ms FROM bests b WHERE b.board = $1 AND b.span = $2 AND b.period = $3 AND b.player = $4";
const Sql kRank{kRankText.c_str()};
// The same on the total, which keeps no histogram.
const std::string kRankTotalText =
    "SELECT b.score, " + RankOf("b.board", "b.span", "b.period", "b.score", "b.at_ms", "b.player", false, false) +
    ", b.at_ms FROM bests b WHERE b.board = $1 AND b.span = $2 AND b.period = $3 AND b.player = $4";
const Sql kRankTotal{kRankTotalText.c_str()};

// A whole post in one statement on a shared database: the rate count, the
// checks, the score, the bests, the total and the rank. Every part reads the
// statement's one snapshot, so the total and the rank are worked out from
// the bests as they were plus this score. A post of the same player that
// committed after that snapshot would make the sums stale: `posts` moving by
// more than one shows it, nothing is stored, and the post is done again as a
// transaction that locks the player first.
//   $1 player  $2 board  $3 run  $4 score  $5 now  $6 allowance  $7 week and
//   $8 day of now  $9 the second  $10 address key  $11 its cap  $12 token key
//   $13 its cap  $14 1 on the daily board (its week and day are the run's)
// Answers: code (0 checks passed, 1 rate limit, 2 unknown run, 3 foreign run,
// 4 used run, 5 too long), fresh (0: stale), stored (0: the run was taken
// meanwhile), best, rank.
const std::string kPostAtOnceText =
    "WITH " + HitsCte(9, 10, 11, 12, 13) + ", "
    "verdict AS (SELECT CASE WHEN NOT g.open THEN 1 WHEN r.id IS NULL THEN 2 "
    "WHEN r.player <> CAST($1 AS TEXT) OR r.board <> CAST($2 AS TEXT) THEN 3 "
    "WHEN EXISTS (SELECT 1 FROM scores s WHERE s.run = CAST($3 AS TEXT)) THEN 4 "
    "WHEN CAST($4 AS BIGINT) > CAST($5 AS BIGINT) - r.issued_ms + CAST($6 AS BIGINT) THEN 5 ELSE 0 END AS code, "
    "CASE WHEN CAST($14 AS BIGINT) = 1 THEN r.week ELSE CAST($7 AS BIGINT) END AS week, "
    "CASE WHEN CAST($14 AS BIGINT) = 1 THEN r.day ELSE CAST($8 AS BIGINT) END AS day "
    "FROM gate g LEFT JOIN runs r ON r.id = CAST($3 AS TEXT)), "
    "mark AS (UPDATE players SET posts = posts + 1 WHERE id = CAST($1 AS TEXT) "
    "AND EXISTS (SELECT 1 FROM verdict WHERE code = 0) RETURNING posts), "
    "fresh AS (SELECT 1 AS one FROM mark m, players p WHERE p.id = CAST($1 AS TEXT) AND m.posts = p.posts + 1), "
    "stored AS (INSERT INTO scores (run, player, board, score, at_ms) SELECT CAST($3 AS TEXT), CAST($1 AS TEXT), "
    "CAST($2 AS TEXT), CAST($4 AS BIGINT), CAST($5 AS BIGINT) FROM fresh ON CONFLICT (run) DO NOTHING RETURNING run), "
    "spans AS (SELECT 'all' AS span, CAST(0 AS BIGINT) AS period FROM verdict "
    "UNION ALL SELECT 'week', week FROM verdict UNION ALL SELECT 'day', day FROM verdict), "
    "was AS (SELECT s.span, s.period, b.score, b.at_ms FROM spans s LEFT JOIN bests b ON b.board = CAST($2 AS TEXT) "
    "AND b.span = s.span AND b.period = s.period AND b.player = CAST($1 AS TEXT)), "
    "best AS (INSERT INTO bests (board, span, period, player, score, at_ms) SELECT CAST($2 AS TEXT), s.span, s.period, "
    "CAST($1 AS TEXT), CAST($4 AS BIGINT), CAST($5 AS BIGINT) FROM spans s, stored "
    "ON CONFLICT (board, span, period, player) DO UPDATE SET score = excluded.score, at_ms = excluded.at_ms "
    "WHERE excluded.score > bests.score RETURNING span, period, score), "
    "total AS (INSERT INTO bests (board, span, period, player, score, at_ms) "
    "SELECT 'leaderboard_total', w.span, w.period, CAST($1 AS TEXT), CAST(GREATEST(COALESCE(w.score, 0), CAST($4 AS BIGINT)) + "
    "COALESCE((SELECT SUM(o.score) FROM bests o WHERE o.player = CAST($1 AS TEXT) AND o.span = w.span "
    "AND o.period = w.period AND o.board IN (" + kLevels + ") AND o.board <> CAST($2 AS TEXT)), 0) AS BIGINT), "
    "CAST($5 AS BIGINT) FROM was w, stored WHERE CAST($14 AS BIGINT) = 0 "
    "ON CONFLICT (board, span, period, player) DO UPDATE SET score = excluded.score, at_ms = excluded.at_ms "
    "WHERE excluded.score <> bests.score RETURNING span), "
    // The histogram follows every best that moved, its rows taken in key
    // order so that two posts never wait on each other's crosswise.
    "counted AS (INSERT INTO rank_buckets (board, span, period, bucket, n) "
    "SELECT d.board, d.span, d.period, d.bucket, CAST(SUM(d.n) AS BIGINT) FROM ("
    "SELECT CAST($2 AS TEXT) AS board, r.span, r.period, " + BucketOf("r.score") + " AS bucket, 1 AS n FROM best r "
    "UNION ALL SELECT CAST($2 AS TEXT), w.span, w.period, " + BucketOf("w.score") + ", -1 FROM best r "
    "JOIN was w ON w.span = r.span WHERE w.score IS NOT NULL) d "
    "GROUP BY d.board, d.span, d.period, d.bucket HAVING SUM(d.n) <> 0 ORDER BY d.board, d.span, d.period, d.bucket "
    "ON CONFLICT (board, span, period, bucket) DO UPDATE SET n = rank_buckets.n + excluded.n RETURNING n), "
    "mine AS (SELECT w.span, w.period, "
    "CASE WHEN w.score IS NULL OR CAST($4 AS BIGINT) > w.score THEN CAST($4 AS BIGINT) ELSE w.score END AS score, "
    "CASE WHEN w.score IS NULL OR CAST($4 AS BIGINT) > w.score THEN CAST($5 AS BIGINT) ELSE w.at_ms END AS at_ms "
    "FROM was w, stored WHERE w.span = CASE WHEN CAST($14 AS BIGINT) = 1 THEN 'day' ELSE 'all' END) "
    "SELECT v.code, (SELECT COUNT(*) FROM fresh), (SELECT COUNT(*) FROM stored), m.score, " +
    RankOf("CAST($2 AS TEXT)", "m.span", "m.period", "m.score", "m.at_ms", "CAST($1 AS TEXT)", true) + " "
    "FROM verdict v LEFT JOIN mine m ON TRUE";
const Sql kPostAtOnce{kPostAtOnceText.c_str(), ""};
const Sql kPage{
    "SELECT b.player, p.name, b.score, b.at_ms FROM bests b JOIN players p ON p.id = b.player "
    "WHERE b.board = $1 AND b.span = $2 AND b.period = $3 "
    "ORDER BY b.score DESC, b.at_ms, b.player LIMIT $4 OFFSET $5"};
// Keys in a fixed order (address, then token) so two posts never wait on
// each other's rows crosswise.
const Sql kHit1{"INSERT INTO rate_hits (k, win, n) VALUES ($1, $2, 1) "
                "ON CONFLICT (k, win) DO UPDATE SET n = rate_hits.n + 1 RETURNING n"};
const Sql kHit2{"INSERT INTO rate_hits (k, win, n) VALUES ($1, $3, 1), ($2, $3, 1) "
                "ON CONFLICT (k, win) DO UPDATE SET n = rate_hits.n + 1 RETURNING k, n"};
const Sql kPruneHits{"DELETE FROM rate_hits WHERE win < $1"};
const Sql kScoreRows{"SELECT COUNT(*) FROM scores"};
const Sql kPing{"SELECT 1"};

// Retries a transaction the engine gave up on (CockroachDB asks for this
// under contention; PostgreSQL on a deadlock).
template <class F>
auto Retrying(Session& s, F&& body) {
  for (int attempt = 0;; ++attempt) {
    try {
      return body();
    } catch (const DbError& e) {
      try {
        s.Rollback();
      } catch (const DbError&) {
      }
      if (e.kind() != DbError::Kind::Retry || attempt == 4) throw;
    }
  }
}

// The histogram's changes for bests that moved from `before` to `after`
// (rows of kMovable, in key order): each moved best leaves its old bucket
// and enters its new one. Ordered by key and score, as the one-statement
// post takes them, so that two posts never wait on each other crosswise.
std::vector<Statement> Recount(const Rows& before, const Rows& after) {
  struct Move {
    std::string_view board, span;
    std::int64_t period, score, n;
  };
  std::vector<Move> moves;
  for (const Row& now : after) {
    const Row* was = nullptr;
    for (const Row& b : before)
      if (b[0].text == now[0].text && b[1].text == now[1].text && b[2].text == now[2].text) was = &b;
    if (was && was->at(3).text == now[3].text) continue;
    moves.push_back({now[0].text, now[1].text, now[2].Int(), now[3].Int(), 1});
    if (was) moves.push_back({now[0].text, now[1].text, now[2].Int(), was->at(3).Int(), -1});
  }
  std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) {
    return std::tie(a.board, a.span, a.period, a.score) < std::tie(b.board, b.span, b.period, b.score);
  });
  std::vector<Statement> out;
  for (const Move& m : moves) out.push_back({&kBump, {m.board, m.span, m.period, m.score, m.n}});
  return out;
}

}  // namespace

ScoreStore::ScoreStore(Database& db) : db_(db) {
  db_.Migrate(std::vector<Sql>(std::begin(kSchema), std::end(kSchema)));
}

void ScoreStore::CreatePlayer(const std::string& id, const std::string& salt, const std::string& hash,
                              std::int64_t nowMs) {
  db_.Write([&](Session& s) { s.Run(kInsertPlayer, {id, salt, hash, nowMs}); });
}

bool ScoreStore::PlayerSecret(const std::string& id, std::string& salt, std::string& hash) {
  Rows rows = db_.Acquire()->Run(kPlayerSecret, {id});
  if (rows.empty()) return false;
  salt = rows[0][0].text;
  hash = rows[0][1].text;
  return true;
}

bool ScoreStore::SetName(const std::string& id, const std::string& name) {
  bool found = false;
  db_.Write([&](Session& s) { found = !s.Run(kSetName, {id, name}).empty(); });
  return found;
}

bool ScoreStore::CountLocally(const RateKeys& keys, std::int64_t window) {
  bool open = true;
  for (const RateKey& k : keys) open = local_.Hit(k.key, window) <= k.cap && open;
  return open;
}

void ScoreStore::PruneHits(Session& s, std::int64_t window) {
  std::unique_lock<std::mutex> g(pruneLock_, std::try_to_lock);
  if (!g.owns_lock() || window < prunedWindow_ + 30) return;
  prunedWindow_ = window;
  g.unlock();
  s.Run(kPruneHits, {window - 2});
}

namespace {
// The address key (or none) and the token key of a call, for the folded
// statements, which take exactly these two.
struct TwoKeys {
  std::string_view address, token;
  std::int64_t addressCap = 0, tokenCap = 0;
};
TwoKeys Split(const RateKeys& keys) {
  TwoKeys out;
  for (const RateKey& k : keys) {
    if (k.key.rfind("a:", 0) == 0) {
      out.address = k.key;
      out.addressCap = k.cap;
    } else {
      out.token = k.key;
      out.tokenCap = k.cap;
    }
  }
  return out;
}
}  // namespace

bool ScoreStore::IssueRun(const RunRequest& req, const RateKeys& keys) {
  const std::int64_t window = req.nowMs / 1000, week = WeekOfDay(req.day);
  if (!db_.Shared()) {
    if (!CountLocally(keys, window)) return false;
    db_.Write([&](Session& s) { s.Run(kInsertRun, {req.run, req.player, req.board, req.nowMs, req.day, week}); });
    return true;
  }
  TwoKeys k = Split(keys);
  bool issued = false;
  db_.Write([&](Session& s) {
    PruneHits(s, window);
    issued = !Retrying(s, [&] {
                return s.Run(kIssueRun, {req.run, req.player, req.board, req.nowMs, req.day, week, window, k.address,
                                         k.addressCap, k.token, k.tokenCap});
              }).empty();
  });
  return issued;
}

PostResult ScoreStore::PostScore(const PostRequest& req, const RateKeys& keys) {
  PostResult result;
  const std::int64_t window = req.nowMs / 1000;
  if (!db_.Shared()) {
    if (!CountLocally(keys, window)) {
      result.outcome = PostOutcome::RateLimited;
      return result;
    }
    db_.Write([&](Session& session) { result = PostScore(session, req); });
    return result;
  }
  TwoKeys k = Split(keys);
  const bool daily = req.board == kDailyBoard;
  bool stale = false;
  db_.Write([&](Session& s) {
    PruneHits(s, window);
    Rows rows = Retrying(s, [&] {
      return s.Run(kPostAtOnce, {req.player, req.board, req.run, req.score, req.nowMs, req.allowanceMs,
                                 PeriodOf(View::Week, req.nowMs), PeriodOf(View::Day, req.nowMs), window, k.address,
                                 k.addressCap, k.token, k.tokenCap, std::int64_t(daily ? 1 : 0)});
    });
    if (rows.empty()) throw DbError(DbError::Kind::Other, "postgresql: a post gave no answer");
    const Row& r = rows[0];
    static constexpr PostOutcome kRefusals[] = {PostOutcome::Accepted,   PostOutcome::RateLimited,
                                                PostOutcome::UnknownRun, PostOutcome::ForeignRun,
                                                PostOutcome::UsedRun,    PostOutcome::TooLong};
    const std::int64_t code = r[0].Int();
    if (code < 0 || code > 5) throw DbError(DbError::Kind::Other, "postgresql: a post gave an unknown answer");
    result.outcome = kRefusals[code];
    if (result.outcome != PostOutcome::Accepted) return;
    if (r[1].Int() == 0) {
      stale = true;  // another post of this player came between: done again below
      return;
    }
    if (r[2].Int() == 0) {
      result.outcome = PostOutcome::UsedRun;  // another server took the run meanwhile
      return;
    }
    result.best = r[3].Int();
    result.rank = r[4].Int();
  });
  // Counted already: the transaction only has to wait for the player's turn.
  if (stale) db_.Write([&](Session& session) { result = PostScore(session, req); });
  return result;
}

PostResult ScoreStore::PostScore(Session& session, const PostRequest& req) {
  Session* s = &session;
  const bool daily = req.board == kDailyBoard;
  // Two round trips: the checks, then the writes, the commit and the rank together.
  return Retrying(*s, [&]() -> PostResult {
    std::vector<Rows> check = s->Pipeline({{&kBegin, {}}, {&kLockPlayer, {req.player}}, {&kRunInfo, {req.run}}});
    const Rows& run = check[2];
    PostResult r;
    if (run.empty()) r.outcome = PostOutcome::UnknownRun;
    else if (run[0][0].text != req.player || run[0][1].text != req.board) r.outcome = PostOutcome::ForeignRun;
    else if (run[0][3].Int() != 0) r.outcome = PostOutcome::UsedRun;
    else if (req.score > req.nowMs - run[0][2].Int() + req.allowanceMs) r.outcome = PostOutcome::TooLong;
    else r.outcome = PostOutcome::Accepted;
    if (r.outcome != PostOutcome::Accepted) {
      s->Rollback();
      return r;
    }
    // A daily score belongs to its run's day; a level score to the day of the post.
    const std::int64_t week = daily ? run[0][5].Int() : PeriodOf(View::Week, req.nowMs);
    const std::int64_t day = daily ? run[0][4].Int() : PeriodOf(View::Day, req.nowMs);
    const Statement movable{&kMovable, {req.player, req.board, week, day}};
    std::vector<Statement> writes{movable,
                                  {&kInsertScore, {req.run, req.player, req.board, req.score, req.nowMs}},
                                  {&kUpsertBests, {req.board, req.player, req.score, req.nowMs, week, day}}};
    // The total is summed again only where a best changed; elsewhere the
    // sums are equal and the upsert leaves the rows alone. Daily runs are
    // not in it.
    if (!daily) writes.push_back({&kUpsertTotal, {req.player, week, day, req.nowMs}});
    writes.push_back(movable);
    std::vector<Rows> wrote;
    try {
      wrote = s->Pipeline(writes);
    } catch (const DbError& e) {
      // Another server took the same run between our check and insert.
      if (e.kind() != DbError::Kind::Unique) throw;
      s->Rollback();
      r.outcome = PostOutcome::UsedRun;
      return r;
    }
    std::vector<Statement> finish = Recount(wrote.front(), wrote.back());
    finish.push_back({&kCommit, {}});
    finish.push_back({&kRank, {req.board, ViewName(daily ? View::Day : View::All), daily ? day : std::int64_t(0),
                               req.player}});
    const Rows rank = s->Pipeline(finish).back();
    if (!rank.empty()) {
      r.best = rank[0][0].Int();
      r.rank = rank[0][1].Int();
    }
    return r;
  });
}

std::vector<Entry> ScoreStore::Page(Session& s, const std::string& board, View view, std::int64_t period,
                                    std::int64_t limit, std::int64_t offset) {
  std::vector<Entry> out;
  Rows rows = s.Run(kPage, {board, ViewName(view), period, limit, offset});
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    out.push_back({offset + std::int64_t(i) + 1, rows[i][0].text, rows[i][1].text, rows[i][2].Int(),
                   rows[i][3].Int()});
  return out;
}

std::vector<Entry> ScoreStore::Top(const std::string& board, View view, std::int64_t period, std::int64_t limit) {
  auto s = db_.Acquire();
  return Page(*s, board, view, period, limit, 0);
}

std::vector<Entry> ScoreStore::Around(const std::string& board, View view, std::int64_t period,
                                      const std::string& player, std::int64_t limit) {
  auto s = db_.Acquire();
  Rows found = s->Run(board == kTotalBoard ? kRankTotal : kRank, {board, ViewName(view), period, player});
  if (found.empty()) return {};
  const std::int64_t score = found[0][0].Int(), rank = found[0][1].Int(), at = found[0][2].Int();
  // Up to a full window on each side; the player goes in the middle, and
  // near either end the window slides to stay full.
  std::vector<Rows> sides = s->Pipeline({{&kAbove, {board, ViewName(view), period, score, at, player, limit}},
                                         {&kFromMe, {board, ViewName(view), period, score, at, player, limit}}});
  const Rows &above = sides[0], &below = sides[1];
  const std::int64_t up0 = std::min<std::int64_t>(std::int64_t(above.size()), limit / 2);
  const std::int64_t down = std::min<std::int64_t>(std::int64_t(below.size()), limit - up0);
  const std::int64_t up = std::min<std::int64_t>(std::int64_t(above.size()), limit - down);
  std::vector<Entry> out;
  out.reserve(std::size_t(up + down));
  auto add = [&](const Row& r) {
    out.push_back({rank - up + std::int64_t(out.size()), r[0].text, r[1].text, r[2].Int(), r[3].Int()});
  };
  for (std::int64_t i = up - 1; i >= 0; --i) add(above[std::size_t(i)]);
  for (std::int64_t i = 0; i < down; ++i) add(below[std::size_t(i)]);
  return out;
}

bool ScoreStore::CountHits(const RateKeys& keys, std::int64_t nowMs) {
  std::int64_t window = nowMs / 1000;
  if (!db_.Shared()) return CountLocally(keys, window);
  if (keys.empty()) return true;
  auto s = db_.Acquire();
  PruneHits(*s, window);
  std::vector<std::int64_t> hits(keys.size(), 0);
  if (keys.size() == 1) {
    Rows r = s->Run(kHit1, {keys[0].key, window});
    hits[0] = r.empty() ? 0 : r[0][0].Int();
  } else {
    Rows r = s->Run(kHit2, {keys[0].key, keys[1].key, window});
    for (const Row& row : r)
      for (std::size_t i = 0; i < 2; ++i)
        if (row[0].text == keys[i].key) hits[i] = row[1].Int();
  }
  for (std::size_t i = 0; i < keys.size() && i < 2; ++i)
    if (hits[i] > keys[i].cap) return false;
  return true;
}

std::int64_t ScoreStore::ScoreRows() {
  Rows r = db_.Acquire()->Run(kScoreRows, {});
  return r.empty() ? 0 : r[0][0].Int();
}

bool ScoreStore::Healthy(std::string& detail) {
  try {
    db_.Acquire()->Run(kPing, {});
    return true;
  } catch (const DbError& e) {
    detail = e.what();
    return false;
  }
}

}  // namespace scores
