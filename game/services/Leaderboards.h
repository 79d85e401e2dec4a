#pragma once
// The game's one link to the games service for scores: signs the player in
// at start, posts each level's stored best time after every successful
// sign-in, posts whole-millisecond scores to a level's board or (level -1)
// the total board, and opens the service's leaderboard screen. Keeps no score
// state: the service keeps the players' bests, the device the best times.
// Exists once per launch and survives scene loads; it is the game manager's
// way to post a run's time (GameManager::OnAddScoreToLeaderboard).
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace tarrowin {

class Leaderboards final : public eng::ComponentOf<Leaderboards> {
public:
    static eng::Ref<Leaderboards> Instance;

    // Filled from the game's services configuration.
    std::string totalLevelID;
    std::vector<std::string> levelIds;  // element n: the board of level index n
    std::string dailyLevelID;           // the daily run's board

    Leaderboards();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LogIn();
    // level: 0 to 7, or -1 for the total board. Dropped while signed out.
    void OnAddScoreToLeaderboard(int scoreMillis, int level);
    // Any configured board by its id (the daily run's). Dropped while signed out.
    void OnAddScoreToBoard(int scoreMillis, const std::string& boardId);
    // Signed out: starts a sign-in instead.
    void OnShowLeaderBoard();
    // A run on level index `level` (-1: the total board) begins; the service
    // may issue the run's token. A daily run (a shared world) begins on the
    // daily board for its day instead. Ignored while signed out.
    void OnRunBegins(int level);

    // Seconds as the boards take them: seconds x 1000 in single precision,
    // truncated toward zero; beyond the int range (or NaN) it is clamped.
    static int SecondsToMillis(float seconds);

private:
    void OnSignedIn(bool success);
    bool isInstance_ = false;
};

}  // namespace tarrowin
