#include "game/snake/GameManager.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/foundation/StoredRecords.h"
#include "game/snake/Timer.h"
#include "game/world/SessionManager.h"

namespace tarrowin {

eng::Ref<GameManager> GameManager::Instance;

void GameManager::Awake() {
    if (Instance && Instance.Get() != this) {
        if (eng::SceneGraph* scene = eng::SceneGraph::Current()) scene->Remove(GetNode());
        return;
    }
    Instance = this;
}

void GameManager::RemapReferences(const eng::CloneMap& map) {
    gameoverScreen = map.Map(gameoverScreen);
    scoreUI = map.Map(scoreUI);
}

std::string GameManager::LevelName() {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    return scene ? scene->ActiveSceneName() : std::string();
}

void GameManager::LoseGame(LostGameReason reason) {
    if (!gameRunning) return;
    gameRunning = false;
    lostReason = reason;
    if (eng::Node* screen = gameoverScreen.Get()) screen->SetActive(true);
    eng::Time::SetTimeScale(0);
    // The coins of the run are saved now, not with the next coalesced save.
    StoredRecords::SaveNow();

    Timer* timer = Timer::Instance.Get();
    const float total = timer ? timer->TotalTime() : 0.0f;

    if (SessionManager* session = SessionManager::Instance.Get())
        if (OnAddScoreToLeaderboard) OnAddScoreToLeaderboard(static_cast<int>(total * 1000.0f), session->lastLevelPlayed);

    if (AudioController* audio = AudioController::Instance.Get()) {
        switch (reason) {
            case LostGameReason::TIMEOUT: audio->PlayOneShotSoundEffect(audio->_lostTimeOut); break;
            case LostGameReason::SELF_COLLISION: audio->PlayOneShotSoundEffect(audio->_lostSelfHit); break;
            case LostGameReason::ENEMY_COLLISION: audio->PlayOneShotSoundEffect(audio->_lostEnemyHit); break;
        }
    }

    std::string score = "Score: " + CustomStaticExtensions::FormatTimeLong(total);

    const std::string key = LevelName();
    if (std::optional<float> best = StoredRecords::BestTime(key)) eng::Log::Info("highscore ", *best);
    else eng::Log::Info("no highscore");
    if (StoredRecords::RecordBestTime(key, total)) score += "\nNEW HIGHSCORE";

    if (eng::UIText* text = scoreUI.Get()) text->text = score;
}

}  // namespace tarrowin
