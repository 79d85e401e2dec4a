#pragma once
// The native HTTP backend: plain HTTP/1.1 over the system's sockets, one
// request at a time on a worker thread of its own, answers handed to the
// main thread. No TLS library is linked into the game, so https:// is
// answered as unreachable with a line saying why; a server on the home
// network is plain http.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/services/HttpClient.h"

namespace eng::services {

class SocketHttpClient final : public HttpClient {
public:
    SocketHttpClient();
    ~SocketHttpClient() override;
    void Send(HttpRequest request, Done done) override;

    // One exchange, on the calling thread (the worker; tests).
    static HttpResponse Exchange(const HttpRequest& request);

private:
    void Work();
    struct Job {
        HttpRequest request;
        Done done;
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace eng::services
