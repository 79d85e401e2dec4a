#pragma once
// The games service on the game's own scores server (the /v1 API of
// tarrowin-scores), over an HttpClient so it never blocks the frame.
//
// Sign-in makes an anonymous account once and keeps its token in the stored
// preferences (never in a log line). A run on a board asks the server for a
// run token (BeginRun); the run's score is posted with it. Posts wait in a
// queue written whole to the data folder and are retried with growing
// pauses while the server is away, so none is lost; each carries its run
// token, which the server takes once, so none counts twice (an "already
// posted" answer is a delivery).
//
// When the server cannot be reached at sign-in, the launch goes on with the
// fallback service (the boards on this device); queued posts keep being
// retried behind it.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/GamesService.h"
#include "engine/services/HttpClient.h"
#include "engine/storage/Files.h"

namespace eng::services {

class HttpGamesService final : public GamesService {
public:
    struct Settings {
        std::string url;                  // the server's http(s) address
        std::vector<BoardInfo> boards;    // every board, in display order
        HttpClient* http = nullptr;       // not owned
        GamesService* fallback = nullptr; // not owned; null: an unreachable server fails the sign-in
        std::string playerName;           // the account's name on the boards; empty or unfit: none
        std::filesystem::path queueFile;  // empty: kQueueFile in the data folder
        double firstRetrySeconds = 2;
        double maxRetrySeconds = 120;
    };
    static constexpr const char* kQueueFile = "games-service/score-queue.json";
    // The stored preference that holds the account's token for a server.
    static std::string TokenKey(const std::string& url);

    explicit HttpGamesService(Settings settings);
    ~HttpGamesService() override;

    void Initialize(const ClientConfiguration& configuration) override;
    void SetDebugLogging(bool on) override;
    void Authenticate(Completion done) override;
    bool IsAuthenticated() const override;
    void ReportScore(int64_t score, std::string_view boardId, Completion done) override;
    void ReportProgress(std::string_view achievementId, double percent, Completion done) override;
    void IncrementAchievement(std::string_view achievementId, int steps, Completion done) override;
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;
    void BeginRun(std::string_view boardId, std::string_view worldDay) override;
    void LoadBoardPage(const BoardPageQuery& query, PageDone done) override;
    void Poll(double realSeconds) override;

    // The launch went on with the fallback (the server was not reachable).
    bool OnFallback() const { return onFallback_; }
    // Posts waiting to be delivered.
    int Queued() const { return static_cast<int>(queue_.size()); }
    const std::string& Player() const { return player_; }
    // A run's token for the board is in hand (asked for at BeginRun).
    bool HoldsRunToken(std::string_view boardId) const {
        auto it = runs_.find(boardId);
        return it != runs_.end() && !it->second.token.empty();
    }

private:
    struct Post {
        std::string board;  // the server's name of the board
        std::string run;    // empty while the run's token is on its way
        int64_t score = 0;
        int runSerial = 0;  // which BeginRun it waits on
        Completion done;    // none for posts read back from the file
    };
    struct Run {
        int serial = 0;
        std::string token;  // empty while asked for
        double began = 0;
    };

    const BoardInfo* Find(std::string_view boardId) const;
    std::string Bearer() const;
    void Request(std::string method, const std::string& path, std::string body, bool authorised,
                 std::function<void(HttpResponse)> then);
    void FallBack(const std::string& why, Completion done);
    void Finish(Completion done, bool success);
    void Load();
    bool Save();
    void SendNext();
    void Debug(std::string_view line) const;

    Settings settings_;
    std::shared_ptr<files::FolderLock> lock_;  // null: another copy of the game writes the queue
    ClientConfiguration configuration_;
    std::shared_ptr<bool> alive_;
    bool debugLogging_ = false;
    bool signedIn_ = false;
    bool signingIn_ = false;
    bool onFallback_ = false;
    std::vector<Completion> waitingSignIns_;
    std::string player_;
    std::map<std::string, Run, std::less<>> runs_;  // by the game's board id
    int nextSerial_ = 1;
    std::vector<Post> queue_;
    std::map<std::string, int64_t, std::less<>> delivered_;  // best delivered, by the server's board name
    bool sending_ = false;
    int failures_ = 0;
    double now_ = 0;
    double nextTry_ = 0;
    nlohmann::json otherServers_ = nlohmann::json::object();  // queues of other addresses, kept as read
};

}  // namespace eng::services
