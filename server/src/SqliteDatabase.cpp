// SQLite in WAL mode with synchronous=FULL: a commit returns only once the
// log is on disk, so an acknowledged score survives a kill of the process or
// of the machine. One writer connection (SQLite takes one writer at a time
// anyway) and a few readers that see the last commit.
//
// Writes are committed in groups: each session's transaction is a savepoint
// inside one open transaction, and a committer thread commits the group when
// no writer is waiting for the connection, or after 64 transactions or 10 ms. A session's
// Commit() returns once its group is on disk, so one disk flush serves many
// posts and nothing is acknowledged before it is durable.
#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <functional>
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

// Statements run one after another on one connection; subclasses say what a
// transaction is.
class ConnectionSession : public Session {
 public:
  explicit ConnectionSession(Connection& c) : c_(c) {}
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

 protected:
  Connection& c_;
  bool open_ = false;
};

// A reader's session: it holds its connection while it lives.
class SqliteSession : public ConnectionSession {
 public:
  explicit SqliteSession(Connection& c) : ConnectionSession(c), lock_(c.busy) {}
  ~SqliteSession() override {
    if (open_) {
      try { c_.Exec("ROLLBACK"); } catch (const DbError&) {}
    }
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
  std::unique_lock<std::mutex> lock_;
};

// One job: a caller's writes, run on the writer thread inside the group's
// transaction under a savepoint of its own.
struct Job {
  const std::function<void(Session&)>* work;
  std::exception_ptr error;
  bool done = false;
};

// The session a job sees: its transaction is a savepoint in the group's.
class GroupSession : public ConnectionSession {
 public:
  explicit GroupSession(Connection& c) : ConnectionSession(c) {}
  void Begin() override {
    c_.Exec("SAVEPOINT tx");
    open_ = true;
  }
  void Commit() override {
    open_ = false;
    c_.Exec("RELEASE tx");
  }
  void Rollback() override {
    if (!open_) return;
    open_ = false;
    c_.Exec("ROLLBACK TO tx");
    c_.Exec("RELEASE tx");
  }
};

class Writer {
 public:
  explicit Writer(const std::string& path, void (*open)(Connection&, const std::string&, bool)) {
    open(conn_, path, false);
    thread_ = std::thread([this] { Loop(); });
  }
  ~Writer() {
    {
      std::lock_guard<std::mutex> g(lock_);
      stop_ = true;
    }
    work_.notify_all();
    thread_.join();
  }

  Connection& conn() { return conn_; }

  // Runs `work` in the next group and returns once that group is on disk.
  void Write(const std::function<void(Session&)>& work) {
    Job job{&work, nullptr, false};
    std::unique_lock<std::mutex> g(lock_);
    queue_.push_back(&job);
    work_.notify_one();
    done_.wait(g, [&] { return job.done; });
    if (job.error) std::rethrow_exception(job.error);
  }

 private:
  void Loop() {
    std::vector<Job*> group;
    for (;;) {
      {
        std::unique_lock<std::mutex> g(lock_);
        work_.wait(g, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
      }
      group.clear();
      std::exception_ptr groupError;
      try {
        conn_.Exec("BEGIN IMMEDIATE");
      } catch (...) {
        groupError = std::current_exception();
      }
      // Jobs that arrive while the group runs join it, up to 64.
      while (group.size() < 64) {
        Job* job = nullptr;
        {
          std::lock_guard<std::mutex> g(lock_);
          if (queue_.empty()) break;
          job = queue_.front();
          queue_.pop_front();
        }
        group.push_back(job);
        if (groupError) continue;
        try {
          conn_.Exec("SAVEPOINT job");
          GroupSession session(conn_);
          try {
            (*job->work)(session);
            session.Rollback();  // a transaction the job left open
            conn_.Exec("RELEASE job");
          } catch (...) {
            job->error = std::current_exception();
            conn_.Exec("ROLLBACK TO job");
            conn_.Exec("RELEASE job");
          }
        } catch (...) {
          // The group itself failed (a full disk rolls all of it back).
          groupError = std::current_exception();
        }
      }
      if (!groupError) {
        try {
          conn_.Exec("COMMIT");
        } catch (...) {
          groupError = std::current_exception();
        }
      }
      if (groupError && !sqlite3_get_autocommit(conn_.db)) {
        try { conn_.Exec("ROLLBACK"); } catch (const DbError&) {}
      }
      {
        std::lock_guard<std::mutex> g(lock_);
        for (Job* job : group) {
          if (groupError) job->error = groupError;
          job->done = true;
        }
      }
      done_.notify_all();
    }
  }

  Connection conn_;
  std::mutex lock_;
  std::condition_variable work_, done_;
  std::deque<Job*> queue_;
  bool stop_ = false;
  std::thread thread_;
};

class SqliteDatabase : public Database {
 public:
  SqliteDatabase(const std::string& path, int readers) {
    writer_ = std::make_unique<Writer>(path, &SqliteDatabase::Open);
    for (int i = 0; i < std::max(readers, 1); ++i) {
      readers_.push_back(std::make_unique<Connection>());
      Open(*readers_.back(), path, true);
    }
  }

  std::unique_ptr<Session> Acquire() override {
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

  void Write(const std::function<void(Session&)>& work) override { writer_->Write(work); }

  const char* Kind() const override { return "sqlite"; }
  bool Shared() const override { return false; }

  void Migrate(const std::vector<Sql>& statements) override {
    Write([&](Session&) {
      for (const Sql& st : statements) {
        const char* text = st.sqlite ? st.sqlite : st.text;
        if (!*text) continue;
        try {
          writer_->conn().Exec(text);
        } catch (const DbError& e) {
          // SQLite adds a column without "IF NOT EXISTS": one already there is what was asked.
          if (std::string_view(e.what()).find("duplicate column name") == std::string_view::npos) throw;
        }
      }
    });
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
  std::vector<std::unique_ptr<Connection>> readers_;
  std::mutex turnLock_;
  std::size_t turn_ = 0;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path, int readers) {
  return std::make_unique<SqliteDatabase>(path, readers);
}

}  // namespace scores
