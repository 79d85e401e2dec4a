// PostgreSQL through libpq: a fixed pool of connections, each with its own
// prepared statements. Errors carry the server's primary message and never
// the DETAIL line, which may quote a row's values.
#include <libpq-fe.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "Database.h"

namespace scores {
namespace {

// One libpq connection with the names of the statements prepared on it. It does not lock around
// its calls: a session has it to itself from the moment the pool lends it until it is released.
class PgConnection {
 public:
  explicit PgConnection(const std::string& url) : url_(url) { Connect(); }
  ~PgConnection() {
    if (conn_) PQfinish(conn_);
  }

  Rows Run(const Sql& sql, std::initializer_list<Param> params) {
    Healthy();
    const std::string& name = Prepared(sql);
    Values v(params.begin(), params.end());
    return Check(PQexecPrepared(conn_, name.c_str(), v.n, v.values, nullptr, nullptr, 0), PGRES_TUPLES_OK);
  }

  // All statements sent, one sync, then every result read; after a failure
  // the server skips the rest, and the first failure is thrown.
  std::vector<Rows> Pipeline(const std::vector<Statement>& statements) {
    Healthy();
    std::vector<const std::string*> names;
    // Preparing waits for an answer, which pipeline mode does not allow, so every statement is
    // prepared before the mode is entered. The stored pointers stay good while later names are
    // added, because an unordered_map never moves its elements.
    for (const Statement& st : statements) names.push_back(&Prepared(*st.sql));
    if (!PQenterPipelineMode(conn_)) throw DbError(DbError::Kind::Connection, "postgresql: no pipeline mode");
    bool sent = true;
    for (std::size_t i = 0; i < statements.size() && sent; ++i) {
      const auto& p = statements[i].params;
      // Lives for one turn of the loop only; libpq has copied the values into its own buffer by
      // the time the send returns.
      Values v(p.data(), p.data() + p.size());
      sent = PQsendQueryPrepared(conn_, names[i]->c_str(), v.n, v.values, nullptr, nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(conn_) == 1;
    std::vector<Rows> out(statements.size());
    std::optional<DbError> first;
    if (!sent) first.emplace(DbError::Kind::Connection, std::string("postgresql: ") + FirstLine(PQerrorMessage(conn_)));
    for (std::size_t i = 0; sent && i < statements.size(); ++i) {
      PGresult* res = PQgetResult(conn_);
      if (!res) {
        first.emplace(DbError::Kind::Connection, std::string("postgresql: ") + FirstLine(PQerrorMessage(conn_)));
        break;
      }
      // The server skipped this statement because an earlier one failed, so its place in the
      // output stays empty and the earlier error is kept.
      if (PQresultStatus(res) == PGRES_PIPELINE_ABORTED) {
        PQclear(res);
      } else {
        try {
          out[i] = Check(res, PGRES_TUPLES_OK);
        } catch (const DbError& e) {
          if (!first) first = e;
        }
      }
      while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);  // the NULL that ends each result
    }
    // Up to and including the sync's own result.
    for (int guard = 0; sent && guard < 64; ++guard) {
      PGresult* res = PQgetResult(conn_);
      // A null only separates results here, so reading goes on until the sync turns up. The bound
      // of 64 ends the loop on a dead connection, which would return null for ever.
      if (!res) continue;
      bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
      PQclear(res);
      if (sync) break;
    }
    // Left before the throw, because PQexec is refused in pipeline mode and the session's ROLLBACK
    // goes through it.
    PQexitPipelineMode(conn_);
    if (first) throw *first;
    return out;
  }

  void Exec(const char* text) {
    Healthy();
    Check(PQexec(conn_, text), PGRES_COMMAND_OK);
  }

  std::mutex busy;

 private:
  // Parameters as the text libpq sends.
  struct Values {
    Values(const Param* first, const Param* last) {
      for (const Param* p = first; p != last; ++p) {
        // The arrays hold 16 parameters; a seventeenth throws before anything is written past
        // their end.
        if (n == 16) throw DbError(DbError::Kind::Other, "postgresql: too many parameters");
        if (auto* i = std::get_if<std::int64_t>(p))
          texts[n] = std::to_string(*i);
        else
          texts[n] = std::string(std::get<std::string_view>(*p));
        // Points into this object's own string, so a Values must stay where it was built; a copy
        // would still point at the first one's texts.
        values[n] = texts[n].c_str();
        ++n;
      }
    }
    std::string texts[16];
    const char* values[16] = {};
    int n = 0;
  };

  // Prepares a statement on first use and names it by its place in the map: s0, s1 and so on. The
  // key is the Sql object's address, so two objects with equal text are prepared twice. If
  // preparing fails, nothing is stored and the next call tries again.
  const std::string& Prepared(const Sql& sql) {
    auto it = names_.find(&sql);
    if (it == names_.end()) {
      std::string name = std::string("s").append(std::to_string(names_.size()));
      Check(PQprepare(conn_, name.c_str(), sql.text, 0, nullptr), PGRES_COMMAND_OK);
      it = names_.emplace(&sql, std::move(name)).first;
    }
    return it->second;
  }

  void Connect() {
    if (conn_) PQfinish(conn_);
    // Prepared statements end with their connection, so the old names would mean nothing to the
    // new one.
    names_.clear();
    conn_ = PQconnectdb(url_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK)
      throw DbError(DbError::Kind::Connection, std::string("postgresql: cannot connect: ") +
                                                   FirstLine(PQerrorMessage(conn_)));
    // Notices ("already exists, skipping") are not faults.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Every statement is prepared once and run with new values many times:
    // planning it again for each call is wasted. An engine without the
    // setting (CockroachDB) plans its own way.
    PQclear(PQexec(conn_, "SET plan_cache_mode = force_generic_plan"));
  }

  // A connection lost between statements is opened again once.
  void Healthy() {
    if (PQstatus(conn_) != CONNECTION_OK) Connect();
  }

  static std::string FirstLine(const char* s) {
    std::string t = s ? s : "";
    auto nl = t.find('\n');
    return nl == std::string::npos ? t : t.substr(0, nl);
  }

  // Takes ownership of the result and clears it whether it returns or throws. Either success
  // status will do: BEGIN run through Run yields no rows, and a statement passed to Exec may yield
  // some.
  Rows Check(PGresult* res, ExecStatusType want) {
    ExecStatusType st = PQresultStatus(res);
    if (st != want && !(want == PGRES_TUPLES_OK && st == PGRES_COMMAND_OK) &&
        !(want == PGRES_COMMAND_OK && st == PGRES_TUPLES_OK)) {
      // The fields are copied into strings before PQclear, which frees the memory they point to.
      // Without a SQLSTATE the failure came from libpq rather than the server, and it is classed
      // as Connection below.
      const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
      const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
      std::string code = state ? state : "";
      std::string msg = std::string("postgresql: ") + (primary ? std::string(primary) : FirstLine(PQerrorMessage(conn_)));
      if (!code.empty()) msg.append(" (").append(code).append(")");
      PQclear(res);
      // Servers creating the schema together: the loser of a race on
      // CREATE ... IF NOT EXISTS hears the object exists (42710, 42P07) or
      // that its catalogue row is taken (23505).
      auto kind = code == "23505" || code == "42710" || code == "42P07" ? DbError::Kind::Unique
                  : code == "40001" || code == "40P01"             ? DbError::Kind::Retry
                  : code.empty() || code.substr(0, 2) == "08"      ? DbError::Kind::Connection
                                                                   : DbError::Kind::Other;
      throw DbError(kind, msg);
    }
    Rows rows;
    int nr = PQntuples(res), nc = PQnfields(res);
    rows.reserve(std::size_t(nr));
    for (int r = 0; r < nr; ++r) {
      Row row(static_cast<std::size_t>(nc));
      for (int c = 0; c < nc; ++c) {
        // A Cell starts out null, so skipping it is enough; an empty string still becomes a
        // non-null cell.
        if (PQgetisnull(res, r, c)) continue;
        row[std::size_t(c)].null = false;
        row[std::size_t(c)].text.assign(PQgetvalue(res, r, c), std::size_t(PQgetlength(res, r, c)));
      }
      rows.push_back(std::move(row));
    }
    PQclear(res);
    return rows;
  }

  std::string url_;
  PGconn* conn_ = nullptr;
  std::unordered_map<const Sql*, std::string> names_;
};

// Lends one connection and remembers whether a transaction may be open on it, so that a session
// dropped halfway, by an exception for instance, is rolled back before anyone else gets the
// connection.
class PgSession : public Session {
 public:
  PgSession(PgConnection& c, std::function<void()> release) : c_(c), release_(std::move(release)) {}
  ~PgSession() override {
    if (open_) {
      // A destructor must not throw, so a failed rollback is swallowed.
      try { c_.Exec("ROLLBACK"); } catch (const DbError&) {}
    }
    // Comes after the rollback: once released, the connection may go straight to a waiting thread.
    release_();
  }
  Rows Run(const Sql& sql, std::initializer_list<Param> params) override { return c_.Run(sql, params); }
  std::vector<Rows> Pipeline(const std::vector<Statement>& statements) override {
    bool commits = false;
    for (const Statement& st : statements) {
      // Marked before sending, since a later statement may fail with the BEGIN already done. The
      // mark is cleared only when the whole pipeline, COMMIT included, has succeeded.
      if (st.sql == &kBegin) open_ = true;
      if (st.sql == &kCommit) commits = true;
    }
    auto out = c_.Pipeline(statements);
    if (commits) open_ = false;
    return out;
  }
  void Begin() override {
    c_.Exec("BEGIN");
    open_ = true;
  }
  void Commit() override {
    // Cleared first because the server ends the transaction even when COMMIT fails, which leaves
    // nothing for the destructor to roll back.
    open_ = false;
    c_.Exec("COMMIT");
  }
  void Rollback() override {
    open_ = false;
    c_.Exec("ROLLBACK");
  }

 private:
  PgConnection& c_;
  std::function<void()> release_;
  bool open_ = false;
};

// pool_ owns the connections for the object's whole life, while free_ lists those not lent out,
// guarded by lock_. All of them are opened in the constructor, so a wrong address throws at once.
class PostgresDatabase : public Database {
 public:
  PostgresDatabase(const std::string& url, int connections) {
    for (int i = 0; i < connections; ++i) {
      pool_.push_back(std::make_unique<PgConnection>(url));
      free_.push_back(pool_.back().get());
    }
  }

  std::unique_ptr<Session> Acquire() override {
    std::unique_lock<std::mutex> g(lock_);
    // Waits without a time limit. A thread that holds one session and asks for a second can wait
    // for ever once the pool is used up.
    freed_.wait(g, [&] { return !free_.empty(); });
    PgConnection* c = free_.back();
    free_.pop_back();
    // The callback keeps a pointer to this database, so a session must be destroyed before it.
    return std::make_unique<PgSession>(*c, [this, c] {
      std::lock_guard<std::mutex> g2(lock_);
      free_.push_back(c);
      freed_.notify_one();
    });
  }

  // Opens no transaction and retries nothing: the work begins and commits for itself, and what it
  // leaves open is rolled back when the session goes.
  void Write(const std::function<void(Session&)>& work) override {
    auto s = Acquire();
    work(*s);
  }

  const char* Kind() const override { return "postgresql"; }
  bool Shared() const override { return true; }

  void Migrate(const std::vector<Sql>& statements) override {
    PgConnection& c = *pool_.front();
    std::lock_guard<std::mutex> g(c.busy);
    // Servers starting together may race on CREATE ... IF NOT EXISTS; the
    // loser's unique-violation means the object is there.
    for (const Sql& st : statements) {
      for (int attempt = 0;; ++attempt) {
        try {
          c.Exec(st.text);
          break;
        } catch (const DbError& e) {
          // A tuning statement the engine refuses is skipped, but a lost connection still stops
          // the migration.
          if (st.tuning && e.kind() != DbError::Kind::Connection) break;
          // Attempts 0 and 1 are repeated after a Unique error; the third such error is passed on,
          // as any other kind is at once.
          if (e.kind() != DbError::Kind::Unique || attempt == 2) throw;
        }
      }
    }
  }

 private:
  std::vector<std::unique_ptr<PgConnection>> pool_;
  std::vector<PgConnection*> free_;
  std::mutex lock_;
  std::condition_variable freed_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url, int connections) {
  return std::make_unique<PostgresDatabase>(url, connections);
}

}  // namespace scores
