/*
 * Connects the game manager's score hooks to the games service. Awake claims the single instance
 * and fills the hooks, then Start brings the service up and signs in. Each post checks again that
 * the service is active and signed in, and is dropped otherwise. A successful sign-in posts the
 * stored level records, so a best time set while signed out still reaches its board.
 */
#include "game/services/Leaderboards.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/services/GamesService.h"
#include "game/foundation/SingleInstance.h"
#include "game/foundation/StoredRecords.h"
#include "game/services/ServicesConfig.h"
#include "game/snake/GameManager.h"
#include "game/world/SessionManager.h"

namespace tarrowin {

using eng::services::GamesService;

eng::Ref<Leaderboards> Leaderboards::Instance;

Leaderboards::Leaderboards() {
    const ServicesConfig& config = ServicesConfig::Get();
    totalLevelID = config.totalBoardId;
    dailyLevelID = config.dailyBoardId;
    const auto ids = config.levelBoards.InLevelOrder();
    levelIds.assign(ids.begin(), ids.end());
}

void Leaderboards::Awake() {
    // A duplicate stops here with isInstance_ still false, which also makes its Start and
    // OnDestroy return at once.
    if (!ClaimInstance(Instance, this, true)) return;
    isInstance_ = true;
    // The hooks look the instance up on each call instead of capturing this, so they hold no
    // pointer that could dangle.
    GameManager::OnAddScoreToLeaderboard = [](int milliseconds, int levelIndex) {
        if (Leaderboards* l = Instance.Get()) l->OnAddScoreToLeaderboard(milliseconds, levelIndex);
    };
    GameManager::OnRunBegins = [](int levelIndex) {
        if (Leaderboards* l = Instance.Get()) l->OnRunBegins(levelIndex);
    };
}

void Leaderboards::OnDestroy() {
    // Without this check, destroying a duplicate would clear the hooks the surviving instance
    // relies on.
    if (!isInstance_) return;
    GameManager::OnAddScoreToLeaderboard = nullptr;
    GameManager::OnRunBegins = nullptr;
    Instance = nullptr;
}

void Leaderboards::Start() {
    if (!isInstance_) return;
    GamesService* service = GamesService::Installed();
    if (!service) return;
    service->Initialize(eng::services::ClientConfiguration::Default());
    service->SetDebugLogging(true);
    service->Activate();
    LogIn();
}

void Leaderboards::LogIn() {
    GamesService* service = GamesService::Active();
    if (!service) return;
    // The answer may arrive after this component is gone, so the callback holds a reference it can
    // test, not a bare pointer.
    eng::Ref<Leaderboards> self = this;
    service->Authenticate([self](bool success) {
        if (Leaderboards* l = self.Get()) l->OnSignedIn(success);
    });
}

void Leaderboards::OnSignedIn(bool success) {
    if (!success) {
        eng::Log::Warning("Login failed");
        return;
    }
    eng::Log::Info("Login Sucess");
    // Stored records count levels from 1 and boards from 0: record 1 goes to level index 0. Levels
    // without a record are skipped.
    for (int i = 1; i - 1 < static_cast<int>(levelIds.size()); ++i)
        if (auto seconds = StoredRecords::LevelRecord(i)) OnAddScoreToLeaderboard(SecondsToMillis(*seconds), i - 1);
}

void Leaderboards::OnAddScoreToLeaderboard(int scoreMillis, int level) {
    GamesService* service = GamesService::Active();
    if (!service || !service->IsAuthenticated()) return;
    // The range is checked before levelIds is indexed. With eight boards, -1 to 7 pass, and -1 is
    // then turned into the total board.
    if (level < -1 || level >= static_cast<int>(levelIds.size())) {
        eng::Log::Error("No leaderboard for level index ", level, "; the score is not posted.");
        return;
    }
    OnAddScoreToBoard(scoreMillis, level == -1 ? totalLevelID : levelIds[static_cast<size_t>(level)]);
}

void Leaderboards::OnAddScoreToBoard(int scoreMillis, const std::string& board) {
    GamesService* service = GamesService::Active();
    if (!service || !service->IsAuthenticated()) return;
    service->ReportScore(static_cast<int64_t>(scoreMillis), board, [](bool success) {
        if (success) eng::Log::Info("Update Score Success");
        else eng::Log::Warning("Update Score Fail");
    });
}

void Leaderboards::OnRunBegins(int level) {
    GamesService* service = GamesService::Active();
    if (!service || !service->IsAuthenticated()) return;
    // A run in the day's shared world races on the daily board, for that day.
    if (const auto& shared = SessionManager::sharedWorld) return service->BeginRun(dailyLevelID, shared->name);
    if (level < -1 || level >= static_cast<int>(levelIds.size())) return;
    service->BeginRun(level == -1 ? totalLevelID : levelIds[static_cast<size_t>(level)], {});
}

void Leaderboards::OnShowLeaderBoard() {
    GamesService* service = GamesService::Active();
    if (!service || !service->IsAuthenticated()) {
        LogIn();
        return;
    }
    eng::Log::Info("LEADERBOARD");
    service->ShowLeaderboardUI();
}

int Leaderboards::SecondsToMillis(float seconds) {
    const float millis = seconds * 1000.0f;
    // Converting NaN or an out-of-range float to int is undefined behaviour, so these cases are
    // settled before the cast. An ordinary 12.3456 s becomes 12345.
    if (std::isnan(millis)) return 0;
    // 2^31 is exact in a float; anything at or past it does not fit an int.
    if (millis >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (millis <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(millis);
}

}  // namespace tarrowin
