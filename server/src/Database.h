#pragma once
// The contract between the score store and a SQL engine: sessions on pooled
// connections that run fixed statements with parameters. Two engines stand
// behind it: SQLite in a file beside the server (one process) and PostgreSQL
// (several stateless processes on one database). The statements keep to what
// SQLite, PostgreSQL and CockroachDB all speak; where one engine needs a
// different text, a statement carries it.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace scores {

// A statement's text, written with $1, $2 ... placeholders. `sqlite` replaces
// the text on SQLite; an empty `sqlite` text means the statement has no work
// there. Statements are static objects: their address keys each connection's
// prepared-statement cache.
struct Sql {
  const char* text;
  const char* sqlite = nullptr;
  // Tuning that an engine may not know (CockroachDB and PostgreSQL's
  // storage settings): where it fails, the schema goes on without it.
  bool tuning = false;
};

using Param = std::variant<std::int64_t, std::string_view>;

struct Cell {
  bool null = true;
  std::string text;
  std::int64_t Int() const;
};
using Row = std::vector<Cell>;
using Rows = std::vector<Row>;

// What went wrong, without the statement's parameters (they may hold secrets).
class DbError : public std::runtime_error {
 public:
  enum class Kind { Other, Unique, Retry, Connection };
  DbError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

struct Statement {
  const Sql* sql;
  std::vector<Param> params;
};

// Opening and ending a transaction inside a Pipeline.
extern const Sql kBegin;
extern const Sql kCommit;

class Session {
 public:
  virtual ~Session() = default;
  virtual Rows Run(const Sql& sql, std::initializer_list<Param> params) = 0;
  // Runs the statements in order and returns each one's rows. PostgreSQL
  // sends them in one go and waits once; the first failure is thrown after
  // the rest were skipped.
  virtual std::vector<Rows> Pipeline(const std::vector<Statement>& statements) = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
};

class Database {
 public:
  virtual ~Database() = default;
  // A session for reads; blocks until a connection is free.
  virtual std::unique_ptr<Session> Acquire() = 0;
  // Runs `work`, which may write, and returns once what it wrote is durable
  // (or throws what it threw). Work of several callers may share one commit.
  virtual void Write(const std::function<void(Session&)>& work) = 0;
  virtual const char* Kind() const = 0;
  // True when several server processes may share the data, so counters that
  // must hold across them (rate limits) live in the database.
  virtual bool Shared() const = 0;
  // Runs the schema statements once at start-up.
  virtual void Migrate(const std::vector<Sql>& statements) = 0;
};

// "sqlite" file path or a "postgresql://" URL; throws DbError when it cannot open.
std::unique_ptr<Database> OpenSqlite(const std::string& path, int readers);
std::unique_ptr<Database> OpenPostgres(const std::string& url, int connections);

}  // namespace scores
