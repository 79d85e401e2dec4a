#include "ScoreStore.h"

#include <algorithm>

namespace scores {
namespace {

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
};

const Sql kInsertPlayer{"INSERT INTO players (id, salt, hash, created_ms) VALUES ($1, $2, $3, $4)"};
const Sql kPlayerSecret{"SELECT salt, hash FROM players WHERE id = $1"};
const Sql kSetName{"UPDATE players SET name = $2 WHERE id = $1 RETURNING id"};
const Sql kInsertRun{"INSERT INTO runs (id, player, board, issued_ms) VALUES ($1, $2, $3, $4)"};
// Posts of one player run one after another, so the total is summed from
// bests no other post of theirs is changing. SQLite has one writer anyway.
const Sql kLockPlayer{"SELECT id FROM players WHERE id = $1 FOR UPDATE",
                      "SELECT id FROM players WHERE id = $1"};
const Sql kRunInfo{"SELECT player, board, issued_ms, (SELECT COUNT(*) FROM scores WHERE run = $1) "
                   "FROM runs WHERE id = $1"};
const Sql kInsertScore{"INSERT INTO scores (run, player, board, score, at_ms) VALUES ($1, $2, $3, $4, $5)"};
const Sql kUpsertBests{
    "INSERT INTO bests (board, span, period, player, score, at_ms) VALUES "
    "($1, 'all', 0, $2, $3, $4), ($1, 'week', $5, $2, $3, $4), ($1, 'day', $6, $2, $3, $4) "
    "ON CONFLICT (board, span, period, player) DO UPDATE SET score = excluded.score, at_ms = excluded.at_ms "
    "WHERE excluded.score > bests.score RETURNING span"};
const Sql kUpsertTotal{
    "INSERT INTO bests (board, span, period, player, score, at_ms) "
    "SELECT 'leaderboard_total', span, period, player, SUM(score), CAST($4 AS BIGINT) FROM bests "
    "WHERE player = $1 AND board <> 'leaderboard_total' AND "
    "((span = 'all' AND period = 0) OR (span = 'week' AND period = $2) OR (span = 'day' AND period = $3)) "
    "GROUP BY span, period, player "
    "ON CONFLICT (board, span, period, player) DO UPDATE SET score = excluded.score, at_ms = excluded.at_ms "
    "WHERE excluded.score <> bests.score"};
// Ties go to the earlier entry, then to the lower player id, so ranks are
// distinct and the same on every engine. Three counts, each a range of the
// board's index, rather than one filter over the whole board.
const Sql kRank{
    "SELECT b.score, 1 + "
    "(SELECT COUNT(*) FROM bests o WHERE o.board = b.board AND o.span = b.span AND o.period = b.period "
    "AND o.score > b.score) + "
    "(SELECT COUNT(*) FROM bests o WHERE o.board = b.board AND o.span = b.span AND o.period = b.period "
    "AND o.score = b.score AND o.at_ms < b.at_ms) + "
    "(SELECT COUNT(*) FROM bests o WHERE o.board = b.board AND o.span = b.span AND o.period = b.period "
    "AND o.score = b.score AND o.at_ms = b.at_ms AND o.player < b.player) "
    "FROM bests b WHERE b.board = $1 AND b.span = $2 AND b.period = $3 AND b.player = $4"};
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

void ScoreStore::IssueRun(const std::string& run, const std::string& player, const std::string& board,
                          std::int64_t nowMs) {
  db_.Write([&](Session& s) { s.Run(kInsertRun, {run, player, board, nowMs}); });
}

PostResult ScoreStore::PostScore(const PostRequest& req) {
  PostResult result;
  db_.Write([&](Session& session) { result = PostScore(session, req); });
  return result;
}

PostResult ScoreStore::PostScore(Session& session, const PostRequest& req) {
  Session* s = &session;
  std::int64_t week = PeriodOf(View::Week, req.nowMs), day = PeriodOf(View::Day, req.nowMs);
  // Two round trips on PostgreSQL: the checks, then the writes, the commit
  // and the rank together.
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
    std::vector<Rows> wrote;
    try {
      // The total is summed again only where a best changed; elsewhere the
      // sums are equal and the upsert leaves the rows alone.
      wrote = s->Pipeline({{&kInsertScore, {req.run, req.player, req.board, req.score, req.nowMs}},
                           {&kUpsertBests, {req.board, req.player, req.score, req.nowMs, week, day}},
                           {&kUpsertTotal, {req.player, week, day, req.nowMs}},
                           {&kCommit, {}},
                           {&kRank, {req.board, ViewName(View::All), std::int64_t(0), req.player}}});
    } catch (const DbError& e) {
      // Another server took the same run between our check and insert.
      if (e.kind() != DbError::Kind::Unique) throw;
      s->Rollback();
      r.outcome = PostOutcome::UsedRun;
      return r;
    }
    const Rows& rank = wrote[4];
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

std::vector<Entry> ScoreStore::Top(const std::string& board, View view, std::int64_t nowMs, std::int64_t limit) {
  auto s = db_.Acquire();
  return Page(*s, board, view, PeriodOf(view, nowMs), limit, 0);
}

std::vector<Entry> ScoreStore::Around(const std::string& board, View view, std::int64_t nowMs,
                                      const std::string& player, std::int64_t limit) {
  auto s = db_.Acquire();
  std::int64_t period = PeriodOf(view, nowMs);
  Rows found = s->Run(kRank, {board, ViewName(view), period, player});
  if (found.empty()) return {};
  std::int64_t rank = found[0][1].Int();
  std::int64_t offset = std::max<std::int64_t>(0, rank - 1 - limit / 2);
  std::vector<Entry> page = Page(*s, board, view, period, limit, offset);
  // Near the bottom the window slides up to stay full; the board's length
  // is only learnt here, when the page came back short.
  std::int64_t shortBy = limit - std::int64_t(page.size());
  if (shortBy > 0 && offset > 0) page = Page(*s, board, view, period, limit, std::max<std::int64_t>(0, offset - shortBy));
  return page;
}

std::vector<std::int64_t> ScoreStore::CountHits(const std::vector<std::string>& keys, std::int64_t nowMs) {
  std::int64_t window = nowMs / 1000;
  std::vector<std::int64_t> out(keys.size(), 0);
  if (!db_.Shared()) {
    for (std::size_t i = 0; i < keys.size(); ++i) out[i] = local_.Hit(keys[i], window);
    return out;
  }
  auto s = db_.Acquire();
  {
    std::unique_lock<std::mutex> g(pruneLock_, std::try_to_lock);
    if (g.owns_lock() && window >= prunedWindow_ + 30) {
      prunedWindow_ = window;
      g.unlock();
      s->Run(kPruneHits, {window - 2});
    }
  }
  if (keys.size() == 1) {
    Rows r = s->Run(kHit1, {keys[0], window});
    out[0] = r.empty() ? 0 : r[0][0].Int();
  } else if (keys.size() == 2) {
    Rows r = s->Run(kHit2, {keys[0], keys[1], window});
    for (const Row& row : r)
      for (std::size_t i = 0; i < keys.size(); ++i)
        if (row[0].text == keys[i]) out[i] = row[1].Int();
  }
  return out;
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
