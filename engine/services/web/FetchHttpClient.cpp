/*
 * Starts a browser fetch for each request and returns at once; Finish later turns the result into
 * an HttpResponse and posts the callback to the main thread. Each fetch owns a heap-allocated
 * InFlight, created in Send and deleted in Finish, which keeps the request's strings in place
 * meanwhile. The client's alive_ token tells Finish whether the client still exists.
 */
#include "engine/services/web/FetchHttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/services/MainThread.h"

namespace eng::services {
namespace {

// The fetch attributes point into these strings and this vector, so the object must neither move
// nor die before Finish runs.
struct InFlight {
    HttpRequest request;
    std::string authorization;
    std::vector<const char*> headers;
    HttpClient::Done done;
    std::weak_ptr<bool> alive;
};

// Handles success and failure alike: a 404 keeps its status and body with no error text, while
// status 0 means no HTTP answer came.
void Finish(emscripten_fetch_t* fetch) {
    auto* job = static_cast<InFlight*>(fetch->userData);
    HttpResponse answer;
    answer.status = fetch->status;
    if (fetch->data && fetch->numBytes > 0) answer.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    if (answer.status == 0) answer.error = "the server was not reached";
    // Closing frees the fetch and its data, so status and body are copied out first.
    emscripten_fetch_close(fetch);
    if (!job->alive.expired() && job->done)
        MainThread::Post([done = std::move(job->done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
    delete job;
}

}  // namespace

FetchHttpClient::FetchHttpClient() : alive_(std::make_shared<bool>(true)) {}
FetchHttpClient::~FetchHttpClient() = default;

void FetchHttpClient::Send(HttpRequest request, Done done) {
    if (!IsHttpUrl(request.url)) {
        HttpResponse answer;
        answer.error = "not an http(s) address";
        MainThread::Post([done = std::move(done), answer = std::move(answer)]() mutable {
            if (done) done(std::move(answer));
        });
        return;
    }
    auto* job = new InFlight{std::move(request), {}, {}, std::move(done), alive_};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    // Copies at most one byte less than the field holds; attr_init zeroed it, so the text stays
    // terminated.
    std::strncpy(attr.requestMethod, job->request.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(job->request.timeoutMs);
    job->headers = {"Accept", "application/json"};
    if (!job->request.body.empty()) {
        job->headers.push_back("Content-Type");
        job->headers.push_back("application/json");
        attr.requestData = job->request.body.data();
        attr.requestDataSize = job->request.body.size();
    }
    if (!job->request.bearer.empty()) {
        job->authorization = "Bearer " + job->request.bearer;
        job->headers.push_back("Authorization");
        job->headers.push_back(job->authorization.c_str());
    }
    // The list alternates names and values and ends with a null pointer.
    job->headers.push_back(nullptr);
    attr.requestHeaders = job->headers.data();
    attr.userData = job;
    attr.onsuccess = Finish;
    attr.onerror = Finish;
    emscripten_fetch(&attr, job->request.url.c_str());
}

std::unique_ptr<HttpClient> MakePlatformHttpClient() { return std::make_unique<FetchHttpClient>(); }

std::string PageOrigin() {
    // The script allocates the text with its terminator on the C heap, so it is freed here after
    // copying.
    char* origin = reinterpret_cast<char*>(static_cast<intptr_t>(EM_ASM_INT({
        var text = (typeof location !== "undefined" && location.origin) ? location.origin : "";
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    })));
    std::string out = origin ? origin : "";
    free(origin);
    return IsHttpUrl(out) ? out : std::string();
}

}  // namespace eng::services
