#pragma once
// The HTTP face of the service: the /v1 JSON API and, on the same port, the
// web build's files, so a phone opens one address to play and to compete.
// One thread pool serves every connection. Bodies over 4 KB are refused.
#include <memory>
#include <string>

#include "ScoreService.h"

namespace httplib {
class Server;
}

namespace scores {

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8090;  // 0 picks a free port
  std::string webRoot;  // empty: no static files
  int threads = 16;
  bool logRequests = true;  // one line per request; faults are always logged
};

class HttpServer {
 public:
  HttpServer(ScoreService& service, HttpOptions options);
  ~HttpServer();

  // Binds the port; false (with a log line) when it cannot.
  bool Bind();
  int Port() const { return port_; }
  // Serves until Stop(); call after Bind().
  void Run();
  void Stop();

 private:
  ScoreService& service_;
  HttpOptions options_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  int listening_ = -1;  // the listening socket, once bound
};

inline constexpr std::size_t kMaxBody = 4096;
// Places in the listening queue for connections not yet accepted (the
// system caps it at net.core.somaxconn).
inline constexpr int kListenQueue = 1024;

}  // namespace scores
