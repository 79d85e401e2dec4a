#pragma once
// The small HTTP client the online services talk through: one request in,
// one answer out, delivered later on the main thread through MainThread, so
// the frame never waits on the network. Each platform brings one backend
// (sockets on a worker thread natively, the browser's fetch on the web);
// MakePlatformHttpClient gives this build's.
//
// Only http:// and https:// addresses are sent; anything else is answered
// at once as unreachable. Bodies are JSON text; a bearer token, when given,
// goes in the Authorization header and nowhere else (never a log line).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng::services {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;    // sent as application/json when not empty
    std::string bearer;  // empty: no Authorization header
    int timeoutMs = 8000;
};

struct HttpResponse {
    int status = 0;     // 0: the server was not reached (or the answer was cut off)
    std::string body;
    std::string error;  // why, when status is 0; never holds the request's token
    bool Reached() const { return status > 0; }
};

// An http(s) address split into its parts. Host names are letters, digits,
// '.', '-' and ':' in brackets for IPv6; no user info, no fragment.
struct HttpUrl {
    bool https = false;
    std::string host;
    int port = 80;
    std::string target = "/";  // path and query
    static std::optional<HttpUrl> Parse(std::string_view url);
};

// True for an address this client will send to.
bool IsHttpUrl(std::string_view url);
// `base` with `path` appended, without doubling the slash between them.
std::string JoinUrl(std::string_view base, std::string_view path);

class HttpClient {
public:
    using Done = std::function<void(HttpResponse)>;
    virtual ~HttpClient() = default;
    // `done` runs once, on the main thread; never inside Send. Requests
    // still out when the client goes are dropped unanswered.
    virtual void Send(HttpRequest request, Done done) = 0;
};

// This build's backend; null where the platform has none.
std::unique_ptr<HttpClient> MakePlatformHttpClient();
// The address the page was loaded from ("http://192.168.1.20:8090") in the
// web build; empty elsewhere.
std::string PageOrigin();

}  // namespace eng::services
