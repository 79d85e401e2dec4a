#pragma once
// The games-service contract: sign-in of the local player, score reports to
// boards, achievement progress, and the service's own leaderboard and
// achievements screens. Every outcome arrives later through MainThread, on
// the main thread, so a backend that talks to a server and one that answers
// from the data folder look the same to the game.
//
// A backend is installed by the app (Install); the game initialises it and
// makes it the active social interface (Activate), after which the local
// user's calls go to Active(). Drawing the screens is left to a
// ScreenPresenter the game installs; the service only says what to show.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::services {

// The UTC day of a moment, "YYYY-MM-DD".
std::string UtcDate(int64_t secondsSince1970);

// Options of a games-service client. The game builds it with the defaults.
struct ClientConfiguration {
    bool requestServerAuthCode = false;
    bool requestEmail = false;  // never asked for by the local backends
    static ClientConfiguration Default() { return {}; }
};

// A board as the game's accounts configure it.
struct BoardInfo {
    std::string id;
    std::string displayName;
    std::string serviceId;  // the board's name on an online service; empty: `id`
    bool computed = false;  // the service works it out itself (the total): posts to it are not sent
    bool daily = false;     // one world a day: the player's standing on it is the day's
    const std::string& ServiceId() const { return serviceId.empty() ? id : serviceId; }
};

// One board as the signed-in player stands on it.
struct BoardStanding {
    std::string id;
    std::string displayName;
    std::optional<int64_t> best;  // the player's best as posted; none before a post
    int rank = 0;                 // 1 for the top; 0 without a best
    int players = 0;              // players with an entry on the board
    std::string date;             // UTC day the best was set, "YYYY-MM-DD"
};

struct AchievementStanding {
    std::string id;
    double percent = 0;  // 100 is unlocked
    int64_t steps = 0;   // incremental achievements
    bool unlocked = false;
};

// Which entries of a board a page holds: the best of each player over all
// time, this week (UTC, from Monday) or today (UTC); the top of the board,
// or the window with the signed-in player in the middle.
enum class BoardSpan { AllTime, Week, Day };

struct BoardPageQuery {
    std::string boardId;
    BoardSpan span = BoardSpan::AllTime;
    bool aroundMe = false;
    int limit = 10;  // 1 to 100
};

struct BoardRow {
    int rank = 0;
    std::string name;
    int64_t score = 0;
    std::string date;  // UTC day of the entry, "YYYY-MM-DD"; may be empty
    bool mine = false;
};

struct BoardPage {
    BoardPageQuery query;
    std::string displayName;
    bool ok = false;     // false: the page could not be read (rows empty)
    bool online = false; // the rows come from a server, not this device
    std::vector<BoardRow> rows;
};

// Draws the service's screens in the game.
class ScreenPresenter {
public:
    virtual ~ScreenPresenter() = default;
    virtual void ShowLeaderboards(const std::vector<BoardStanding>& boards) = 0;
    virtual void ShowAchievements(const std::vector<AchievementStanding>& achievements) = 0;
    // One page of one board, the answer to GamesService::ShowBoardPage.
    virtual void ShowBoardPage(const BoardPage&) {}
};

using Completion = std::function<void(bool success)>;
using PageDone = std::function<void(BoardPage page)>;

class GamesService {
public:
    virtual ~GamesService();

    virtual void Initialize(const ClientConfiguration& configuration) = 0;
    virtual void SetDebugLogging(bool on) = 0;
    // Makes this the platform's active social interface.
    void Activate();

    // `done` runs once, on the main thread, with the outcome.
    virtual void Authenticate(Completion done) = 0;
    virtual bool IsAuthenticated() const = 0;
    // The service keeps the player's best per board; a higher score is better.
    virtual void ReportScore(int64_t score, std::string_view boardId, Completion done) = 0;
    // percent 100 unlocks; progress never goes back.
    virtual void ReportProgress(std::string_view achievementId, double percent, Completion done) = 0;
    virtual void IncrementAchievement(std::string_view achievementId, int steps, Completion done) = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowAchievementsUI() = 0;

    // A run on `boardId` begins now. A service that checks a score against
    // its run's age issues the run's token here; others ignore it. On the
    // daily board `worldDay` names the day ("YYYY-MM-DD") whose world the
    // run plays, which its score belongs to; elsewhere it is empty.
    virtual void BeginRun(std::string_view /*boardId*/, std::string_view /*worldDay*/) {}
    // `done` runs once, on the main thread, with the page (ok false when the
    // board cannot be read, or while signed out).
    virtual void LoadBoardPage(const BoardPageQuery& query, PageDone done) = 0;
    // Loads the page and hands it to the presenter.
    void ShowBoardPage(const BoardPageQuery& query);
    // Once a frame with the real time in seconds: retries, time-outs.
    virtual void Poll(double /*realSeconds*/) {}

    // The backend the app installed (not owned); null when none is. Returns
    // the one installed before. Uninstalling the active service deactivates it.
    static GamesService* Install(GamesService* service);
    static GamesService* Installed();
    // The active social interface; null until a service is activated.
    static GamesService* Active();

    // The game's screens for the service (not owned); null draws nothing.
    static void SetPresenter(ScreenPresenter* presenter);
    static ScreenPresenter* Presenter();
};

}  // namespace eng::services
