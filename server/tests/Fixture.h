#pragma once
// Test fixtures for the scores service: a server on a free loopback port in
// this process, over SQLite in a temporary folder or over a fresh database of
// the throwaway PostgreSQL that scripts/test starts (TW_TEST_POSTGRES), with
// a clock the test moves; a small client; the captured log.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "HttpServer.h"

namespace scores::test {

enum class Backend { Sqlite, Postgres };
const char* BackendName(Backend b);

// 2026-01-05 10:00 UTC, a Monday.
inline constexpr std::int64_t kMonday = 1767607200000;
inline constexpr std::int64_t kDay = 86'400'000;

struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
};

// The PostgreSQL server's URL without a database, or empty.
std::string PostgresBase();
// A new empty database on that server; its URL.
std::string NewPostgresDatabase();

// Where a backend keeps its data: a SQLite file or a PostgreSQL URL.
struct Storage {
  Backend backend;
  std::string where;
};
// Skips the running test when the backend is not available here.
Storage MakeStorage(Backend b, const TempDir& dir);
std::unique_ptr<Database> OpenStorage(const Storage& s, int connections = 4);

class TestServer {
 public:
  // `port` 0 picks a free one.
  TestServer(const Storage& storage, Limits limits = {}, std::string webRoot = "", bool logRequests = false,
             int port = 0);
  ~TestServer();
  int Port() const { return http_->Port(); }
  std::atomic<std::int64_t> now{kMonday};
  ScoreStore& Store() { return *store_; }

 private:
  std::unique_ptr<Database> db_;
  std::unique_ptr<ScoreStore> store_;
  std::unique_ptr<ScoreService> service_;
  std::unique_ptr<HttpServer> http_;
  std::thread thread_;
};

struct Answer {
  int status = 0;
  nlohmann::json body;
};

class Client {
 public:
  explicit Client(int port);
  Answer Call(const std::string& method, const std::string& path, const std::string& body = "",
              const std::string& token = "");
  // A new player; its token.
  std::pair<std::string, std::string> NewPlayer(const std::string& name = "");
  std::string NewRun(const std::string& token, const std::string& board);
  Answer Post(const std::string& token, const std::string& board, const std::string& run, std::int64_t score);
  nlohmann::json Board(const std::string& board, const std::string& query = "");

 private:
  httplib::Client cli_;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> Lines();

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

}  // namespace scores::test
