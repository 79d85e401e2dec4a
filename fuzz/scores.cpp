// What the scores server reads of a request: the JSON bodies of the name,
// run and score posts and the query string of a board read. The first byte
// picks the call, the rest is its body or query. Any bytes get an answer the
// API knows (never a fault of the server's own), and nothing is stored for a
// refused call.
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "Database.h"
#include "ScoreService.h"
#include "ScoreStore.h"

namespace {
struct Server {
    std::string folder;
    std::unique_ptr<scores::Database> db;
    std::unique_ptr<scores::ScoreStore> store;
    std::unique_ptr<scores::ScoreService> service;
    std::string token;
    int64_t now = 1767607200000;

    Server() {
        std::string pattern = "/tmp/tw-fuzz-scores-XXXXXX";
        if (std::filesystem::is_directory("/dev/shm")) pattern = "/dev/shm/tw-fuzz-scores-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        db = scores::OpenSqlite(folder + "/scores.db", 1);
        store = std::make_unique<scores::ScoreStore>(*db);
        scores::Limits limits;
        limits.addressPerSecond = limits.readsPerSecond = 0;  // none
        limits.tokenPerSecond = int64_t(1) << 40;
        service = std::make_unique<scores::ScoreService>(*store, limits, [this] { return now; });
        scores::Reply player = service->CreatePlayer("127.0.0.1");
        if (player.status != 201) std::abort();
        token = "Bearer " + player.body["token"].get<std::string>();
    }
    ~Server() {
        service.reset();
        store.reset();
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Server& TheServer() {
    static Server* server = new Server();  // kept for the process: one player, many calls
    static bool cleanUp = (std::atexit([] { delete server; }), true);
    (void)cleanUp;
    return *server;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Server& s = TheServer();
    s.now += 1000;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    scores::Reply r;
    switch (data[0] % 5) {
        case 0: r = s.service->SetName(s.token, "127.0.0.1", rest); break;
        case 1: r = s.service->IssueRun(s.token, "127.0.0.1", rest); break;
        case 2: r = s.service->PostScore(s.token, "127.0.0.1", rest); break;
        case 3: {
            // The query as the HTTP layer hands it over: parsed, the last of
            // a repeated name kept.
            httplib::Params params;
            httplib::detail::parse_query_text(rest, params);
            std::map<std::string, std::string> query;
            for (const auto& [k, v] : params) query[k] = v;
            r = s.service->Board(data[0] & 0x80 ? "leaderboard_easy" : "leaderboard_total", query, "127.0.0.1");
            break;
        }
        default: {
            // A post that names the run just issued, with the input as the score.
            scores::Reply run = s.service->IssueRun(s.token, "127.0.0.1", R"({"board":"leaderboard_easy"})");
            if (run.status != 201) __builtin_trap();
            const std::string body = "{\"board\":\"leaderboard_easy\",\"run\":\"" + run.body["run"].get<std::string>() +
                                     "\",\"score\":" + rest + "}";
            r = s.service->PostScore(s.token, "127.0.0.1", body);
            break;
        }
    }
    // 500 is a fault of the server's own; 503 a storage fault (none here).
    if (r.status >= 500 || r.status < 200) __builtin_trap();
    if (r.status >= 400 && (!r.body.is_object() || !r.body.contains("error"))) __builtin_trap();
    return 0;
}
