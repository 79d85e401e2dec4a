#include "HttpServer.h"

#include <sys/socket.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>

#include "Log.h"

namespace scores {
namespace {

void Send(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  if (reply.status == 401) res.set_header("WWW-Authenticate", "Bearer");
  res.set_content(reply.body.dump(), "application/json");
}

// The route a request took, for the log: the path itself only where it is
// one of ours, so nothing a client put in a path reaches the log.
std::string RouteOf(const httplib::Request& req) {
  const std::string& p = req.path;
  for (const char* fixed : {"/v1/players", "/v1/players/me", "/v1/runs", "/v1/scores", "/v1/health"})
    if (p == fixed) return p;
  if (p.rfind("/v1/boards/", 0) == 0) {
    std::string board = p.substr(11);
    return "/v1/boards/" + (IsBoard(board) ? board : std::string("?"));
  }
  if (p.rfind("/v1/", 0) == 0) return "/v1/?";
  return "(file)";
}

std::string Header(const httplib::Request& req, const char* name) {
  return req.has_header(name) ? req.get_header_value(name) : std::string();
}

}  // namespace

HttpServer::HttpServer(ScoreService& service, HttpOptions options)
    : service_(service), options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  auto& s = *server_;
  int threads = options_.threads > 0 ? options_.threads : 16;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
  s.set_payload_max_length(kMaxBody);
  s.set_keep_alive_max_count(1000);
  s.set_read_timeout(5, 0);
  s.set_write_timeout(5, 0);
  s.set_tcp_nodelay(true);
  // The listening socket, kept to widen its queue once bound (below).
  s.set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listening_ = sock;
  });

  // httplib refuses a declared body over the limit itself (413) but reads a
  // chunked one whole, whatever its size: those are refused before reading.
  // Our clients always say how long their bodies are.
  s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Transfer-Encoding")) {
      Send(res, {411, nlohmann::json{{"error", "a body needs a Content-Length of at most 4 KB"}}});
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  s.Post("/v1/players", [this](const httplib::Request& req, httplib::Response& res) {
    Send(res, service_.CreatePlayer(req.remote_addr));
  });
  s.Put("/v1/players/me", [this](const httplib::Request& req, httplib::Response& res) {
    Send(res, service_.SetName(Header(req, "Authorization"), req.remote_addr, req.body));
  });
  s.Post("/v1/runs", [this](const httplib::Request& req, httplib::Response& res) {
    Send(res, service_.IssueRun(Header(req, "Authorization"), req.remote_addr, req.body));
  });
  s.Post("/v1/scores", [this](const httplib::Request& req, httplib::Response& res) {
    Send(res, service_.PostScore(Header(req, "Authorization"), req.remote_addr, req.body));
  });
  s.Get("/v1/boards/([A-Za-z0-9_]+)", [this](const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> query;
    for (const auto& [k, v] : req.params) query[k] = v;
    Send(res, service_.Board(req.matches[1], query, req.remote_addr));
  });
  s.Get("/v1/health", [this](const httplib::Request&, httplib::Response& res) { Send(res, service_.Health()); });

  if (!options_.webRoot.empty()) {
    // httplib refuses paths that climb out of the folder ("..", also when
    // percent-encoded) before it touches the disk.
    if (!s.set_mount_point("/", options_.webRoot))
      LogLine("web files: no folder " + options_.webRoot + "; serving the API only");
    s.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    s.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
  }

  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* text = res.status == 404 ? "not found"
                       : res.status == 413 ? "the body is larger than 4 KB"
                       : res.status == 400 ? "bad request"
                                           : "request refused";
    res.set_content(nlohmann::json{{"error", text}}.dump(), "application/json");
  });
  s.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    LogLine("fault in " + req.method + " " + RouteOf(req) + ": " + what);
    res.status = 500;
    res.set_content(R"({"error":"internal error"})", "application/json");
  });
  if (options_.logRequests)
    s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %s %d %s", req.method.c_str(), RouteOf(req).c_str(), res.status,
                  req.remote_addr.c_str());
    LogLine(line);
  });
}

HttpServer::~HttpServer() = default;

bool HttpServer::Bind() {
  if (options_.port == 0)
    port_ = server_->bind_to_any_port(options_.host);
  else
    port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  if (port_ <= 0) {
    LogLine("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    return false;
  }
  // Connections that arrive together wait in the listening socket's queue
  // for the acceptor; the library asks for five places, and a burst past
  // that is dropped, its clients retrying after a second or giving up.
  // Listening again only resizes the queue.
  if (listening_ >= 0 && ::listen(listening_, kListenQueue) != 0)
    LogLine("could not widen the listening queue; connections arriving together may wait a second");
  return true;
}

void HttpServer::Run() { server_->listen_after_bind(); }
void HttpServer::Stop() { server_->stop(); }

}  // namespace scores
