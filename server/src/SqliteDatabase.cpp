// SQLite in WAL mode with synchronous=FULL: a commit returns only once the
// log is on disk, so an acknowledged score survives a kill of the process or
// of the machine. One writer connection (SQLite takes one writer at a time
// anyway) and a few readers that see the last commit.
#include <sqlite3.h>

#include <condition_variable>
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

class SqliteDatabase : public Database {
 public:
  SqliteDatabase(const std::string& path, int readers) {
    writer_ = Open(path, false);
    for (int i = 0; i < readers; ++i) readers_.push_back(Open(path, true));
  }

  std::unique_ptr<Session> Acquire(bool write) override {
    if (write || readers_.empty()) return std::make_unique<SqliteSession>(*writer_);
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
    std::lock_guard<std::mutex> g(writer_->busy);
    for (const Sql& s : statements) {
      const char* text = s.sqlite ? s.sqlite : s.text;
      if (*text) writer_->Exec(text);
    }
  }

 private:
  std::unique_ptr<Connection> Open(const std::string& path, bool readOnly) {
    auto c = std::make_unique<Connection>();
    int flags = SQLITE_OPEN_NOMUTEX | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.c_str(), &c->db, flags, nullptr) != SQLITE_OK)
      throw DbError(DbError::Kind::Connection,
                    "sqlite: cannot open " + path + ": " + (c->db ? sqlite3_errmsg(c->db) : "out of memory"));
    sqlite3_busy_timeout(c->db, 5000);
    if (!readOnly) {
      c->Exec("PRAGMA journal_mode=WAL");
      c->Exec("PRAGMA synchronous=FULL");
    }
    return c;
  }

  std::unique_ptr<Connection> writer_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::mutex turnLock_;
  std::size_t turn_ = 0;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path, int readers) {
  return std::make_unique<SqliteDatabase>(path, readers);
}

}  // namespace scores
