#pragma once
// The web build's HTTP backend: the browser's fetch (emscripten_fetch), which
// never blocks the page; https works here, and the page's own origin needs
// no CORS (the scores server serves the page too).
#include <memory>

#include "engine/services/HttpClient.h"

namespace eng::services {

class FetchHttpClient final : public HttpClient {
public:
    FetchHttpClient();
    ~FetchHttpClient() override;
    void Send(HttpRequest request, Done done) override;

private:
    // Shared with the requests in flight, which outlive a dropped client.
    std::shared_ptr<bool> alive_;
};

}  // namespace eng::services
