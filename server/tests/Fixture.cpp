/*
 * Gives a scores test its storage, a live server over it and a client that speaks HTTP to that
 * server. MakeStorage yields a SQLite path or a PostgreSQL URL, and TestServer opens it and serves
 * from its own thread until destroyed. A Storage only names the place, so a later server opened on
 * it finds the earlier scores. Client turns each reply into a status and parsed JSON; NewPlayer,
 * NewRun and Board also check the status with EXPECT, which records a failure and lets the test go
 * on.
 */
#include "Fixture.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>

#include "Log.h"
#include "Secrets.h"

namespace scores::test {

const char* BackendName(Backend b) { return b == Backend::Sqlite ? "sqlite" : "postgres"; }

TempDir::TempDir() {
  path = std::filesystem::temp_directory_path() / ("tw-scores-" + RandomHex(6));
  std::filesystem::create_directories(path);
}
TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form doesn't throw on a file system error, which in a destructor would end the
  // test program.
  std::filesystem::remove_all(path, ec);
}

std::string PostgresBase() {
  const char* v = std::getenv("TW_TEST_POSTGRES");
  return v ? v : "";
}

std::string NewPostgresDatabase() {
  std::string base = PostgresBase();
  // CREATE DATABASE has to be sent from a connection to an existing database, here the one named
  // postgres.
  PGconn* admin = PQconnectdb((base + "/postgres").c_str());
  if (PQstatus(admin) != CONNECTION_OK) {
    // Copied first, because PQfinish frees the message. A failed connection still has to be
    // finished.
    std::string err = PQerrorMessage(admin);
    PQfinish(admin);
    throw std::runtime_error("cannot reach the test PostgreSQL: " + err);
  }
  std::string name = "tw_" + RandomHex(6);
  PGresult* r = PQexec(admin, ("CREATE DATABASE " + name).c_str());
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(admin);
  if (!ok) throw std::runtime_error("cannot create a test database");
  return base + "/" + name;
}

Storage MakeStorage(Backend b, const TempDir& dir) {
  if (b == Backend::Sqlite) return {b, (dir.path / "scores.db").string()};
  // The empty place is the caller's sign to skip; nothing is skipped here.
  if (PostgresBase().empty()) return {b, ""};
  return {b, NewPostgresDatabase()};
}

std::unique_ptr<Database> OpenStorage(const Storage& s, int connections) {
  // The connections count reaches PostgreSQL only; SQLite gets a fixed 2.
  return s.backend == Backend::Sqlite ? OpenSqlite(s.where, 2) : OpenPostgres(s.where, connections);
}

TestServer::TestServer(const Storage& storage, Limits limits, std::string webRoot, bool logRequests, int port) {
  db_ = OpenStorage(storage, 8);
  store_ = std::make_unique<ScoreStore>(*db_);
  // Reads now afresh at each call, so a test that moves it changes the time the service sees next.
  service_ = std::make_unique<ScoreService>(*store_, limits, [this] { return now.load(); });
  HttpOptions o;
  o.port = port;
  o.webRoot = std::move(webRoot);
  o.threads = 8;
  o.logRequests = logRequests;
  http_ = std::make_unique<HttpServer>(*service_, o);
  // Binding on the caller's thread lets a failure throw from the constructor, before there is a
  // thread to join.
  if (!http_->Bind()) throw std::runtime_error("cannot bind a test port");
  thread_ = std::thread([this] { http_->Run(); });
}

TestServer::~TestServer() {
  // Stop ends Run(), and the join keeps the members alive until the serving thread has left them.
  http_->Stop();
  thread_.join();
}

Client::Client(int port) : cli_("127.0.0.1", port) {
  cli_.set_keep_alive(true);
  cli_.set_tcp_nodelay(true);
  cli_.set_read_timeout(10, 0);
}

Answer Client::Call(const std::string& method, const std::string& path, const std::string& body,
                    const std::string& token) {
  httplib::Headers h;
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  // Any method but GET and PUT goes out as POST, and a GET drops the body.
  httplib::Result res = method == "GET"   ? cli_.Get(path.c_str(), h)
                        : method == "PUT" ? cli_.Put(path.c_str(), h, body, "application/json")
                                          : cli_.Post(path.c_str(), h, body, "application/json");
  // -1 means no HTTP answer came at all. A body that isn't JSON gives a discarded value, not an
  // exception.
  if (!res) return {-1, {}};
  return {res->status, nlohmann::json::parse(res->body, nullptr, false)};
}

std::pair<std::string, std::string> Client::NewPlayer(const std::string& name) {
  Answer a = Call("POST", "/v1/players");
  EXPECT_EQ(a.status, 201);
  std::string id = a.body.value("player", ""), token = a.body.value("token", "");
  if (!name.empty()) {
    EXPECT_EQ(Call("PUT", "/v1/players/me", nlohmann::json{{"name", name}}.dump(), token).status, 200);
  }
  return {id, token};
}

std::string Client::NewRun(const std::string& token, const std::string& board) {
  Answer a = Call("POST", "/v1/runs", nlohmann::json{{"board", board}}.dump(), token);
  EXPECT_EQ(a.status, 201) << a.body.dump();
  return a.body.value("run", "");
}

Answer Client::Post(const std::string& token, const std::string& board, const std::string& run, std::int64_t score) {
  return Call("POST", "/v1/scores", nlohmann::json{{"board", board}, {"run", run}, {"score", score}}.dump(), token);
}

nlohmann::json Client::Board(const std::string& board, const std::string& query) {
  Answer a = Call("GET", "/v1/boards/" + board + query);
  EXPECT_EQ(a.status, 200) << a.body.dump();
  return a.body;
}

LogCapture::LogCapture() {
  SetLogSink([this](std::string_view line) {
    // Lines can come from several server threads while the test reads them.
    std::lock_guard<std::mutex> g(lock_);
    lines_.emplace_back(line);
  });
}
// The sink holds this, so it is taken out before the object goes.
LogCapture::~LogCapture() { SetLogSink({}); }
std::vector<std::string> LogCapture::Lines() {
  std::lock_guard<std::mutex> g(lock_);
  return lines_;
}

}  // namespace scores::test
