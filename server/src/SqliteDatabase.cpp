// SQLite in WAL mode with synchronous=FULL: a commit returns only once the
// log is on disk, so an acknowledged score survives a kill of the process or
// of the machine. One writer connection (SQLite takes one writer at a time
// anyway) and a few readers that see the last commit.
//
// Writes are committed in groups: each session's transaction is a savepoint
// inside one open transaction, and a committer thread commits the group when
// no writer is waiting, after 64 transactions or after 2 ms. A session's
// Commit() returns once its group is on disk, so one disk flush serves many
// posts and nothing is acknowledged before it is durable.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <mutex>
#include <unordered_map>

#include "Database.h"

namespace scores {
namespace {

// "$3" placeholders become "?3", which SQLite binds by the same number.
std::string ToSqlite(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) out += (*p == '$' && p[1] >= '0' && p[1] <= '9') ? '?' : *p;
  return out;
}

struct Connection {
  sqlite3* db = nullptr;
  std::unordered_map<const Sql*, sqlite3_stmt*> prepared;
  std::mutex busy;

  ~Connection() {
    for (auto& [sql, stmt] : prepared) sqlite3_finalize(stmt);
    if (db) sqlite3_close(db);
  }

  [[noreturn]] void Fail(int rc) {
    auto kind = (rc & 0xff) == SQLITE_CONSTRAINT ? DbError::Kind::Unique
                : (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? DbError::Kind::Retry
                                                                              : DbError::Kind::Other;
    throw DbError(kind, std::string("sqlite: ") + sqlite3_errmsg(db));
  }

  void Exec(const char* text) {
    char* err = nullptr;
    if (sqlite3_exec(db, text, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "error";
      sqlite3_free(err);
      throw DbError(DbError::Kind::Other, "sqlite: " + msg);
    }
  }

  sqlite3_stmt* Prepare(const Sql& sql) {
    auto it = prepared.find(&sql);
    if (it != prepared.end()) return it->second;
    std::string text = ToSqlite(sql.sqlite ? sql.sqlite : sql.text);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
      Fail(sqlite3_errcode(db));
    prepared.emplace(&sql, stmt);
    return stmt;
  }

  Rows Run(const Sql& sql, std::initializer_list<Param> params) {
    return Run(sql, params.begin(), params.end());
  }

  bool ReadOnly(const Sql& sql) {
    if (sql.sqlite && !*sql.sqlite) return true;
    return sqlite3_stmt_readonly(Prepare(sql)) != 0;
  }

  Rows Run(const Sql& sql, const Param* first, const Param* last) {
    if (sql.sqlite && !*sql.sqlite) return {};
    sqlite3_stmt* stmt = Prepare(sql);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int i = 1;
    for (const Param* it = first; it != last; ++it) {
      const Param& p = *it;
      if (auto* n = std::get_if<std::int64_t>(&p))
        sqlite3_bind_int64(stmt, i, *n);
      else {
        auto s = std::get<std::string_view>(p);
        sqlite3_bind_text(stmt, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
      }
      ++i;
    }
    Rows rows;
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        sqlite3_reset(stmt);
        Fail(rc);
      }
      Row row(std::size_t(sqlite3_column_count(stmt)));
      for (int c = 0; c < int(row.size()); ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) continue;
        row[std::size_t(c)].null = false;
        row[std::size_t(c)].text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    return rows;
  }
};

class SqliteSession : public Session {
 public:
  explicit SqliteSession(Connection& c) : c_(c), lock_(c.busy) {}
  ~SqliteSession() override {
    if (open_) {
      try { c_.Exec("ROLLBACK"); } catch (const DbError&) {}
    }
  }
  Rows Run(const Sql& sql, std::initializer_list<Param> params) override { return c_.Run(sql, params); }
  std::vector<Rows> Pipeline(const std::vector<Statement>& statements) override {
    std::vector<Rows> out;
    for (const Statement& st : statements) {
      if (st.sql == &kBegin) Begin();
      else if (st.sql == &kCommit) Commit();
      else {
        out.push_back(c_.Run(*st.sql, st.params.data(), st.params.data() + st.params.size()));
        continue;
      }
      out.emplace_back();
    }
    return out;
  }
  void Begin() override {
    c_.Exec("BEGIN IMMEDIATE");
    open_ = true;
  }
  void Commit() override {
    c_.Exec("COMMIT");
    open_ = false;
  }
  void Rollback() override {
    open_ = false;
    c_.Exec("ROLLBACK");
  }

 private:
  Connection& c_;
  std::unique_lock<std::mutex> lock_;
  bool open_ = false;
};

using Steady = std::chrono::steady_clock;

struct Writer {
  Connection conn;
  std::mutex m;  // guards everything below; `busy` owns the connection
  std::condition_variable cv;
  bool busy = false;
  int waiters = 0;
  bool outerOpen = false;
  std::int64_t batch = 0, committed = 0;
  int items = 0;
  Steady::time_point opened;
  bool flushWanted = false;
  std::deque<std::int64_t> failed;
  bool stop = false;
  std::thread committer;

  bool CommitDue() const { return items >= 64 || Steady::now() - opened >= std::chrono::milliseconds(2); }
  bool Failed(std::int64_t b) const {
    for (auto f : failed)
      if (f == b) return true;
    return false;
  }
  // Called with `m` held when the open group is gone (committed or lost).
  void Close(bool ok) {
    if (!ok) {
      failed.push_back(batch);
      if (failed.size() > 64) failed.pop_front();
    }
    outerOpen = false;
    committed = batch;
    flushWanted = false;
  }

  void CommitLoop() {
    std::unique_lock<std::mutex> g(m);
    for (;;) {
      cv.wait_for(g, std::chrono::milliseconds(1));
      bool go = flushWanted && !busy && (waiters == 0 || CommitDue() || stop);
      if (stop && !busy && !flushWanted) {
        if (outerOpen) go = true;
        else return;
      }
      if (!go) continue;
      busy = true;
      bool open = outerOpen;
      g.unlock();
      bool ok = true;
      if (open) {
        try {
          conn.Exec("COMMIT");
        } catch (const DbError&) {
          ok = false;
          try { conn.Exec("ROLLBACK"); } catch (const DbError&) {}
        }
      }
      g.lock();
      Close(ok);
      busy = false;
      cv.notify_all();
    }
  }
};

class WriterSession : public Session {
 public:
  explicit WriterSession(Writer& w) : w_(w) {}
  ~WriterSession() override {
    if (inTx_) {
      try { Rollback(); } catch (const DbError&) {}
    }
    Release();
  }

  Rows Run(const Sql& sql, std::initializer_list<Param> params) override {
    return RunOne(sql, params.begin(), params.end());
  }

  std::vector<Rows> Pipeline(const std::vector<Statement>& statements) override {
    std::vector<Rows> out;
    for (const Statement& st : statements) {
      if (st.sql == &kBegin) Begin();
      else if (st.sql == &kCommit) Commit();
      else {
        out.push_back(RunOne(*st.sql, st.params.data(), st.params.data() + st.params.size()));
        continue;
      }
      out.emplace_back();
    }
    return out;
  }

  void Begin() override {
    Hold();
    OpenGroup();
    Guard([&] { w_.conn.Exec("SAVEPOINT post"); });
    inTx_ = true;
  }
  void Commit() override {
    Guard([&] { w_.conn.Exec("RELEASE post"); });
    inTx_ = false;
    Durable();
  }
  void Rollback() override {
    if (!inTx_) return;
    inTx_ = false;
    Guard([&] {
      w_.conn.Exec("ROLLBACK TO post");
      w_.conn.Exec("RELEASE post");
    });
  }

 private:
  Rows RunOne(const Sql& sql, const Param* first, const Param* last) {
    Hold();
    if (inTx_ || w_.conn.ReadOnly(sql)) {
      Rows r;
      Guard([&] { r = w_.conn.Run(sql, first, last); });
      return r;
    }
    // A write on its own: part of the group, acknowledged once durable.
    OpenGroup();
    Rows r;
    Guard([&] { r = w_.conn.Run(sql, first, last); });
    Durable();
    return r;
  }

  void Hold() {
    if (held_) return;
    std::unique_lock<std::mutex> g(w_.m);
    ++w_.waiters;
    w_.cv.wait(g, [&] { return !w_.busy && !(w_.flushWanted && w_.CommitDue()); });
    --w_.waiters;
    w_.busy = true;
    held_ = true;
  }

  void Release() {
    if (!held_) return;
    {
      std::lock_guard<std::mutex> g(w_.m);
      w_.busy = false;
    }
    held_ = false;
    w_.cv.notify_all();
  }

  void OpenGroup() {
    if (!w_.outerOpen) {
      w_.conn.Exec("BEGIN IMMEDIATE");
      std::lock_guard<std::mutex> g(w_.m);
      w_.outerOpen = true;
      ++w_.batch;
      w_.items = 0;
      w_.opened = Steady::now();
    }
    batch_ = w_.batch;
  }

  // A failed statement may have ended the whole group (SQLite rolls back on
  // a full disk, for one): then every transaction in it has failed.
  template <class F>
  void Guard(F&& body) {
    try {
      body();
    } catch (const DbError&) {
      if (w_.outerOpen && sqlite3_get_autocommit(w_.conn.db)) {
        std::lock_guard<std::mutex> g(w_.m);
        w_.Close(false);
        inTx_ = false;
        w_.cv.notify_all();
      }
      throw;
    }
  }

  void Durable() {
    std::int64_t b = batch_;
    {
      std::lock_guard<std::mutex> g(w_.m);
      ++w_.items;
    }
    Release();
    std::unique_lock<std::mutex> g(w_.m);
    w_.flushWanted = true;
    w_.cv.notify_all();
    w_.cv.wait(g, [&] { return w_.committed >= b; });
    if (w_.Failed(b)) throw DbError(DbError::Kind::Other, "sqlite: the commit failed");
  }

  Writer& w_;
  bool held_ = false;
  bool inTx_ = false;
  std::int64_t batch_ = 0;
};

class SqliteDatabase : public Database {
 public:
  SqliteDatabase(const std::string& path, int readers) {
    writer_ = std::make_unique<Writer>();
    Open(writer_->conn, path, false);
    for (int i = 0; i < readers; ++i) {
      readers_.push_back(std::make_unique<Connection>());
      Open(*readers_.back(), path, true);
    }
    writer_->committer = std::thread([w = writer_.get()] { w->CommitLoop(); });
  }

  ~SqliteDatabase() override {
    {
      std::lock_guard<std::mutex> g(writer_->m);
      writer_->stop = true;
    }
    writer_->cv.notify_all();
    writer_->committer.join();
  }

  std::unique_ptr<Session> Acquire(bool write) override {
    if (write || readers_.empty()) return std::make_unique<WriterSession>(*writer_);
    // A free reader if there is one, else wait on the next in turn.
    for (auto& r : readers_)
      if (r->busy.try_lock()) {
        r->busy.unlock();
        return std::make_unique<SqliteSession>(*r);
      }
    std::size_t i;
    {
      std::lock_guard<std::mutex> g(turnLock_);
      i = turn_++ % readers_.size();
    }
    return std::make_unique<SqliteSession>(*readers_[i]);
  }

  const char* Kind() const override { return "sqlite"; }
  bool Shared() const override { return false; }

  void Migrate(const std::vector<Sql>& statements) override {
    std::lock_guard<std::mutex> g(migrateLock_);
    WriterSession s(*writer_);
    for (const Sql& st : statements) {
      const char* text = st.sqlite ? st.sqlite : st.text;
      if (*text) s.Run(st, {});
    }
  }

 private:
  static void Open(Connection& conn, const std::string& path, bool readOnly) {
    Connection* c = &conn;
    int flags = SQLITE_OPEN_NOMUTEX | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.c_str(), &c->db, flags, nullptr) != SQLITE_OK)
      throw DbError(DbError::Kind::Connection,
                    "sqlite: cannot open " + path + ": " + (c->db ? sqlite3_errmsg(c->db) : "out of memory"));
    sqlite3_busy_timeout(c->db, 5000);
    if (!readOnly) {
      c->Exec("PRAGMA journal_mode=WAL");
      c->Exec("PRAGMA synchronous=FULL");
    }
  }

  std::unique_ptr<Writer> writer_;
  std::mutex migrateLock_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::mutex turnLock_;
  std::size_t turn_ = 0;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path, int readers) {
  return std::make_unique<SqliteDatabase>(path, readers);
}

}  // namespace scores
