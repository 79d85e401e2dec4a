#pragma once
// Whether the run is still going, and the one way it ends: LoseGame freezes
// the game, shows the game-over screen with the score, keeps a new best time
// under the level scene's name, plays the sound of the reason and posts the
// run to the leaderboard when one is listening. Only the first call acts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class GameManager : public eng::ComponentOf<GameManager> {
public:
    enum class LostGameReason : int32_t {
        TIMEOUT = 0,
        ENEMY_COLLISION = 1,
        SELF_COLLISION = 2,
    };

    static eng::Ref<GameManager> Instance;

    // The leaderboard component's way in: it sets this while it exists and
    // clears it when it goes. Called with the run's time in whole
    // milliseconds and the session's level index; empty means there is no
    // leaderboard component, and nothing is posted.
    static inline std::function<void(int milliseconds, int levelIndex)> OnAddScoreToLeaderboard;
    // Set the same way: a run on the session's level index begins (the
    // countdown's "GO"), so an online board can issue the run's token.
    static inline std::function<void(int levelIndex)> OnRunBegins;
    // The daily run's way in: a run in a shared world (SessionManager::
    // sharedWorld) keeps its time there instead of the level's best and board.
    // Called with the time survived; true when it is a new best there.
    static inline std::function<bool(float seconds)> OnSharedWorldRunEnded;
    // ... and the best kept there, for the game-over screen.
    static inline std::function<std::optional<float>()> SharedWorldBest;

    eng::Ref<eng::Node> gameoverScreen;  // inactive until the run ends
    eng::Ref<eng::UIText> scoreUI;
    // Optional lines of the game-over screen: why the run ended, and the
    // run's time, the level's best and the coins the run picked up.
    eng::Ref<eng::UIText> reasonUI;
    eng::Ref<eng::UIText> detailsUI;
    bool gameRunning = true;
    LostGameReason lostReason = LostGameReason::TIMEOUT;  // why the run ended, once gameRunning is false

    void Awake() override;
    void Start() override;
    void RemapReferences(const eng::CloneMap& map) override;

    void LoseGame(LostGameReason reason);
    // The active scene's name, which keys the level's best time.
    static std::string LevelName();
    // The words the game-over screen gives for a reason.
    static const char* ReasonText(LostGameReason reason);

private:
    int coinsAtStart_ = 0;
};

}  // namespace tarrowin
