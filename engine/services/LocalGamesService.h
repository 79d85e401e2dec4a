#pragma once
// The games service kept on this machine: a local player signs in (a profile
// label, no personal data), each profile's best per board and its
// achievement progress live in one JSON file in the data folder, rewritten
// whole on every change. Ranks are among the local profiles. Works with no
// network; outcomes still arrive through MainThread like a server's would.
// A broken file is kept aside with one warning and the boards start empty.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/GamesService.h"
#include "engine/storage/Files.h"

namespace eng::services {

class LocalGamesService final : public GamesService {
public:
    struct Settings {
        std::filesystem::path file;           // the boards file
        std::string player = "Local Player";  // the profile that signs in
        bool signInFails = false;             // every sign-in reports failure
        std::vector<BoardInfo> boards;        // every board, in display order
        std::function<int64_t()> clock;       // seconds since 1970 (UTC); empty: the system clock
    };

    explicit LocalGamesService(Settings settings);

    // The boards file under the data folder.
    // The boards file inside a data folder, and under the current one.
    static constexpr const char* kFileName = "games-service/boards.json";
    static std::filesystem::path DefaultFile();

    void Initialize(const ClientConfiguration& configuration) override;
    void SetDebugLogging(bool on) override { debugLogging_ = on; }
    void Authenticate(Completion done) override;
    bool IsAuthenticated() const override { return signedIn_; }
    void ReportScore(int64_t score, std::string_view boardId, Completion done) override;
    void ReportProgress(std::string_view achievementId, double percent, Completion done) override;
    void IncrementAchievement(std::string_view achievementId, int steps, Completion done) override;
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;
    // The daily board's next score belongs to the day whose world it plays
    // (today, or yesterday just after midnight), as on the scores server.
    void BeginRun(std::string_view boardId, std::string_view worldDay) override;
    // Pages from the local profiles: the day and the week hold each
    // profile's best of that day or week, all time its best ever.
    void LoadBoardPage(const BoardPageQuery& query, PageDone done) override;

    // The configured player's standing on every board, in display order
    // (on the daily board, today's).
    std::vector<BoardStanding> Boards() const;
    // The configured player's achievements, by identifier.
    std::vector<AchievementStanding> Achievements() const;
    const Settings& GetSettings() const { return settings_; }
    bool Initialized() const { return initialized_; }

private:
    struct Entry {
        int64_t best = 0;
        std::string date;  // the day of the best ever
        // Each day's best, "YYYY-MM-DD" -> score; a week's best is the
        // highest of its days.
        std::map<std::string, int64_t, std::less<>> days;
    };
    // A profile's entry on a board in one span: its score and the day it was set.
    struct SpanBest {
        int64_t score = 0;
        std::string date;
    };
    static std::optional<SpanBest> InSpan(const Entry& e, BoardSpan span, int64_t today);
    struct Progress {
        double percent = 0;
        int64_t steps = 0;
    };
    struct Profile {
        std::map<std::string, Entry, std::less<>> boards;
        std::map<std::string, Progress, std::less<>> achievements;
    };

    void Load();
    bool Save();
    bool KnowsBoard(std::string_view id) const;
    std::string Today() const;
    int64_t Now() const;
    void Debug(std::string_view line) const;
    static void Answer(Completion done, bool success);

    Settings settings_;
    std::shared_ptr<files::FolderLock> lock_;  // null: another copy of the game writes the boards
    std::map<std::string, Profile, std::less<>> profiles_;
    bool initialized_ = false;
    bool debugLogging_ = false;
    bool signedIn_ = false;
    std::string dailyRunDay_;  // the day named by the last BeginRun on a daily board
};

}  // namespace eng::services
