// tarrowin-scores: the game's online scores service. SQLite in a file beside
// the server by default; --postgres URL for a database several servers share.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "HttpServer.h"
#include "Log.h"

namespace {

const char* kUsage =
    "usage: tarrowin-scores [--port N] [--host ADDR] [--db FILE | --postgres URL] [--web DIR]\n"
    "                       [--threads N] [--rate-token N] [--rate-address N] [--rate-reads N]\n"
    "                       [--allowance-ms N] [--max-score-ms N] [--quiet]\n"
    "  --port N          port to listen on (8090; 0 picks one and prints it)\n"
    "  --host ADDR       address to listen on (127.0.0.1; 0.0.0.0 for the home network)\n"
    "  --db FILE         SQLite file (tarrowin-scores.db beside this program)\n"
    "  --postgres URL    PostgreSQL connection URL instead of SQLite\n"
    "  --web DIR         serve the web build's files from DIR on the same port\n"
    "  --rate-*          calls per second allowed per player token, per address for\n"
    "                    writes, per address for board reads (0: no limit)\n"
    "  --quiet           log faults only, not every request\n";

// Takes the text only when all of it is one decimal number: "80x" stops at the x, an empty text
// leaves end at its start, and an overflow sets errno. strtoll never clears errno itself, hence
// the reset before the call.
bool Number(const char* text, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(text, &end, 10);
  return errno == 0 && end && *end == '\0' && end != text;
}

// Puts name in the running program's own folder, whatever the working directory is. When the /proc
// link can't be read, argv0 is resolved against the current directory instead.
std::string BesideProgram(const char* argv0, const char* name) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return (exe.parent_path() / name).string();
}

}  // namespace

// Exits with 2 for a bad command line, 1 when storage or the port can't be opened, and 0 after a
// stop or --help.
int main(int argc, char** argv) {
  scores::HttpOptions http;
  scores::Limits limits;
  std::string db, postgres;
  int threads = 16;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Null after the last argument. Options that take no value never look at it.
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    long long n = 0;
    auto number = [&](long long lo, long long hi) {
      if (!v || !Number(v, n) || n < lo || n > hi) {
        std::fprintf(stderr, "tarrowin-scores: %s needs a number from %lld to %lld\n", a.c_str(), lo, hi);
        std::exit(2);
      }
      // Steps over the value, so the loop doesn't read it as an option. With "--port 8090" at i =
      // 1, the next pass starts at 3.
      ++i;
      return n;
    };
    auto text = [&] {
      if (!v) {
        std::fprintf(stderr, "tarrowin-scores: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      ++i;
      return std::string(v);
    };
    if (a == "--port") http.port = int(number(0, 65535));
    else if (a == "--host") http.host = text();
    else if (a == "--db") db = text();
    else if (a == "--postgres") postgres = text();
    else if (a == "--web") http.webRoot = text();
    else if (a == "--threads") threads = int(number(1, 512));
    else if (a == "--rate-token") limits.tokenPerSecond = number(0, LLONG_MAX);
    else if (a == "--rate-address") limits.addressPerSecond = number(0, LLONG_MAX);
    else if (a == "--rate-reads") limits.readsPerSecond = number(0, LLONG_MAX);
    else if (a == "--allowance-ms") limits.allowanceMs = number(0, 600000);
    else if (a == "--max-score-ms") limits.maxScoreMs = number(1, LLONG_MAX);
    else if (a == "--quiet") http.logRequests = false;
    else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "tarrowin-scores: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (limits.tokenPerSecond == 0) limits.tokenPerSecond = LLONG_MAX;
  http.threads = threads;

  // Signals are taken by a thread of their own, which stops the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before any thread starts, as new threads inherit the mask. A thread without it could
  // take SIGTERM by its default action and end the process before the server is stopped.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed would otherwise end the process; now the write
  // just fails.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<scores::Database> database;
  std::string where;
  try {
    // PostgreSQL wins when both options are given. Only its kind goes into the startup line, since
    // a URL can carry a password.
    if (!postgres.empty()) {
      database = scores::OpenPostgres(postgres, threads);
      where = "postgresql";
    } else {
      if (db.empty()) db = BesideProgram(argv[0], "tarrowin-scores.db");
      database = scores::OpenSqlite(db, 4);
      where = "sqlite " + db;
    }
  } catch (const scores::DbError& e) {
    std::fprintf(stderr, "tarrowin-scores: %s\n", e.what());
    return 1;
  }
  try {
    scores::ScoreStore store(*database);
    scores::ScoreService service(store, limits, [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    });
    scores::HttpServer server(service, http);
    // Comes before the signal thread is made: returning with that thread unjoined would terminate
    // the program.
    if (!server.Bind()) return 1;
    std::thread stopper([&] {
      int sig = 0;
      // A signal that came since the mask was set is still pending and is taken here at once.
      sigwait(&stopSignals, &sig);
      server.Stop();
    });
    // Prints the server's port, not the option's, which may be 0.
    std::printf("tarrowin-scores listening on http://%s:%d (storage: %s)\n", http.host.c_str(), server.Port(),
                where.c_str());
    // Into a pipe or file stdout is buffered, and Run() blocks next, so a script waiting for the
    // port would see nothing.
    std::fflush(stdout);
    server.Run();
    // Run() also ends when the listening socket fails: wake the signal thread.
    kill(getpid(), SIGTERM);
    // The thread refers to server and must end before server is destroyed. After a normal stop it
    // has already had its signal, and the extra SIGTERM stays blocked.
    stopper.join();
  } catch (const scores::DbError& e) {
    std::fprintf(stderr, "tarrowin-scores: %s\n", e.what());
    return 1;
  }
  return 0;
}
