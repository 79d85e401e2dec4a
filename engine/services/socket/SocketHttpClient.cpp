/*
 * Carries requests from Send through a locked queue to one worker thread, which runs a complete
 * exchange for each and posts the answer to the main thread. An exchange opens a fresh
 * non-blocking connection, writes the request, then reads and re-parses the growing answer until
 * it is complete. Connecting, sending and receiving wait through WaitFor against one shared
 * deadline. The mutex covers the queue and the stop flag but is never held during network work, so
 * Send does not wait for a slow server.
 */
#include "engine/services/socket/SocketHttpClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/services/MainThread.h"

namespace eng::services {
namespace {

using Clock = std::chrono::steady_clock;

// 4 MiB, counted over the raw answer: status line, headers and chunk framing as well as the body.
constexpr size_t kMaxAnswerBytes = size_t(4) << 20;

// Closes the descriptor on every way out of Exchange; -1 means there is nothing to close.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) close(fd);
    }
};

// Clamped at 0 because poll takes a negative timeout as "wait forever"; a deadline already passed
// must become a mere check.
int MillisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True on errors and hang-ups too, since poll reports those unasked; the caller's next socket call
// tells which it was. A signal restarts the wait with only the time that is left.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = poll(&p, 1, MillisLeft(deadline));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

// Connects to the first address that answers before the deadline.
int Connect(const HttpUrl& url, Clock::time_point deadline, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(url.port);
    if (int rc = getaddrinfo(url.host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        error = std::string("cannot resolve ") + url.host + ": " + gai_strerror(rc);
        return -1;
    }
    // The text is set before any attempt and each failed address adds its reason in brackets, so
    // it is filled even when a later address connects. Exchange clears it after success.
    int fd = -1;
    error = "cannot connect to " + url.host + ":" + port;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        // Non-blocking, so that connect, send and recv return at once and the waiting happens in
        // WaitFor, where the deadline applies.
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        int soError = errno;
        if (soError == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
            socklen_t len = sizeof soError;
            // Writability only says the attempt has ended; SO_ERROR says how, with 0 for
            // connected.
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
            if (soError == 0) break;
        }
        // A value still at EINPROGRESS means the wait gave up before the attempt ended, so it is
        // reported as a timeout.
        error += std::string(" (") + std::strerror(soError == EINPROGRESS ? ETIMEDOUT : soError) + ")";
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

// send may take only part of the bytes, so the view shrinks by what was accepted. MSG_NOSIGNAL
// turns a connection closed by the peer into an error return; the default SIGPIPE would end the
// game.
bool SendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline)) continue;
        return false;
    }
    return true;
}

// Header names are case-insensitive in HTTP: "content-length" must match "Content-Length".
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Splits "HTTP/1.1 200 OK\r\nheaders\r\n\r\nbody"; the body by Content-Length,
// chunks, or (neither) the rest of the stream. False when it is incomplete.
bool ParseAnswer(const std::string& raw, bool closed, HttpResponse& out) {
    // Each call parses from the start of the stream, and `out` is written only once the answer is
    // complete, so a false return leaves its status and body untouched.
    const size_t headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    std::string_view head(raw.data(), headEnd);
    if (head.substr(0, 5) != "HTTP/" || head.size() < 12) return false;
    // In "HTTP/1.1 200 OK" the space is at 8 and the digits at 9 to 11, so the head must reach at
    // least index 12.
    const size_t space = head.find(' ');
    if (space == std::string_view::npos || space + 4 > head.size()) return false;
    int status = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (head[i] < '0' || head[i] > '9') return false;
        status = status * 10 + (head[i] - '0');
    }
    long long length = -1;
    bool chunked = false;
    // `at` is the line break before the header being read, which skips the status line; the last
    // header has no break after it and ends the loop.
    for (size_t at = head.find("\r\n"); at != std::string_view::npos;) {
        const size_t next = head.find("\r\n", at + 2);
        std::string_view line = head.substr(at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2);
        at = next;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (IEquals(name, "Content-Length")) length = std::atoll(std::string(value).c_str());
        if (IEquals(name, "Transfer-Encoding") && value.find("chunked") != std::string_view::npos) chunked = true;
    }
    std::string_view body(raw.data() + headEnd + 4, raw.size() - headEnd - 4);
    // Chunked framing wins over a Content-Length, as HTTP requires when both are present.
    if (chunked) {
        std::string joined;
        for (;;) {
            const size_t eol = body.find("\r\n");
            if (eol == std::string_view::npos) return false;
            const unsigned long size = std::strtoul(std::string(body.substr(0, eol)).c_str(), nullptr, 16);
            if (size == 0) break;
            // For "4\r\nabcd\r\n" eol is 1 and size 4, so 1+2+4+2 = 9 bytes must be there; the
            // data starts at 3 and all 9 are then dropped. A zero-size chunk ends the body.
            if (body.size() < eol + 2 + size + 2) return false;
            joined.append(body.substr(eol + 2, size));
            body.remove_prefix(eol + 2 + size + 2);
        }
        out.body = std::move(joined);
    } else if (length >= 0) {
        if (body.size() < static_cast<size_t>(length)) return false;
        out.body = std::string(body.substr(0, static_cast<size_t>(length)));
    } else {
        // With no stated length only the end of the stream marks the end of the body, so nothing
        // is accepted before the server closes.
        if (!closed) return false;
        out.body = std::string(body);
    }
    out.status = status;
    return true;
}

}  // namespace

HttpResponse SocketHttpClient::Exchange(const HttpRequest& request) {
    HttpResponse out;
    const auto url = HttpUrl::Parse(request.url);
    if (!url) {
        out.error = "not an http(s) address";
        return out;
    }
    if (url->https) {
        out.error = "https is not spoken by the desktop build; give the server's http:// address";
        return out;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(request.timeoutMs);
    Socket s;
    s.fd = Connect(*url, deadline, out.error);
    if (s.fd < 0) return out;
    out.error.clear();
    std::string text = request.method + " " + url->target + " HTTP/1.1\r\nHost: " + url->host;
    if (url->port != 80) text += ":" + std::to_string(url->port);
    // Asking the server to close gives an answer without a length a definite end, and suits a
    // socket used for one exchange.
    text += "\r\nConnection: close\r\nAccept: application/json\r\n";
    if (!request.bearer.empty()) text += "Authorization: Bearer " + request.bearer + "\r\n";
    // A POST or PUT with an empty body still states Content-Length: 0, so the server does not have
    // to guess whether a body follows.
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT")
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(request.body.size()) + "\r\n";
    text += "\r\n";
    text += request.body;
    if (!SendAll(s.fd, text, deadline)) {
        out.error = "the request could not be sent";
        return out;
    }
    std::string raw;
    char buffer[16384];
    for (;;) {
        // Tried before each wait, so an answer whose length is known returns without waiting for
        // the server to close.
        if (ParseAnswer(raw, false, out)) return out;
        if (!WaitFor(s.fd, POLLIN, deadline)) {
            out.error = "no answer in time";
            return out;
        }
        const ssize_t n = recv(s.fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        raw.append(buffer, static_cast<size_t>(n));
        if (raw.size() > kMaxAnswerBytes) {
            out.error = "the answer is too long";
            return out;
        }
    }
    // The stream has ended, so a body without a stated length now counts as complete; anything
    // still unfinished was cut short.
    if (ParseAnswer(raw, true, out)) return out;
    out = {};
    out.error = "the answer was cut off";
    return out;
}

// The thread starts using the mutex, queue and flag at once, so worker_ must stay the last member
// declared: members are constructed in that order.
SocketHttpClient::SocketHttpClient() : worker_([this] { Work(); }) {}

// Queued requests are dropped without their callbacks being called. The join waits for an exchange
// already running, whose answer Work then discards.
SocketHttpClient::~SocketHttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void SocketHttpClient::Send(HttpRequest request, Done done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(request), std::move(done)});
    }
    wake_.notify_one();
}

void SocketHttpClient::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The predicate covers both a wake-up without cause and a job queued before the wait
            // began.
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            // Moved out of the queue so that the lock can be released before the exchange.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResponse answer = Exchange(job.request);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        if (job.done) MainThread::Post([done = std::move(job.done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
    }
}

// The web backend defines these two functions as well; a build links one backend or the other.
std::unique_ptr<HttpClient> MakePlatformHttpClient() { return std::make_unique<SocketHttpClient>(); }
std::string PageOrigin() { return {}; }

}  // namespace eng::services
