/*
 * Holds the state of the run and carries out its end. LoseGame closes a latch first, then stops
 * the game, saves, scores, reports and fills in the screen, in that order, because later steps
 * read what earlier ones stored. A run in a shared world sends its time through the function
 * hooks, while other runs use the stored records and the leaderboard hook. The hooks, the screen
 * texts and most neighbours may be absent, and the step that needs them is then skipped or falls
 * back to a default.
 */
#include "game/snake/GameManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/journal/JournalFeed.h"
#include "game/snake/PlayerController.h"
#include "game/snake/Timer.h"
#include "game/world/MapGenerator.h"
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

// Remembers the balance so that LoseGame can tell the run's coins from those saved up before it.
void GameManager::Start() {
    if (SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get()) coinsAtStart_ = looks->Currency();
}

void GameManager::RemapReferences(const eng::CloneMap& map) {
    gameoverScreen = map.Map(gameoverScreen);
    scoreUI = map.Map(scoreUI);
    reasonUI = map.Map(reasonUI);
    detailsUI = map.Map(detailsUI);
}

const char* GameManager::ReasonText(LostGameReason reason) {
    switch (reason) {
        case LostGameReason::TIMEOUT: return "Out of time";
        case LostGameReason::ENEMY_COLLISION: return "Caught by an enemy";
        case LostGameReason::SELF_COLLISION: return "You bit your own tail";
    }
    // Reached just for a number outside the enum; the switch covers the named reasons.
    return "";
}

std::string GameManager::LevelName() {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    return scene ? scene->ActiveSceneName() : std::string();
}

void GameManager::LoseGame(LostGameReason reason) {
    if (!gameRunning) return;
    // The latch closes before anything else happens, so a second cause of loss in the same frame,
    // or a call made from one of the steps below, returns at once and cannot score the run twice.
    gameRunning = false;
    lostReason = reason;
    if (eng::Node* screen = gameoverScreen.Get()) screen->SetActive(true);
    // The stick steers nothing now: it goes with the run rather than show
    // through the game-over screen as if it did.
    if (MapGenerator* map = MapGenerator::Instance.Get())
        if (eng::Node* head = map->_player.Get())
            if (PlayerController* pc = head->GetComponent<PlayerController>())
                if (eng::Node* stick = pc->controllerCanvas.Get()) stick->SetActive(false);
    eng::Time::SetTimeScale(0);
    // The coins of the run are saved now, not with the next coalesced save.
    StoredRecords::SaveNow();

    Timer* timer = Timer::Instance.Get();
    const float total = timer ? timer->TotalTime() : 0.0f;

    const bool shared = SessionManager::sharedWorld.has_value();
    SessionManager* session = SessionManager::Instance.Get();
    // The cast cuts off part milliseconds: 12.3456 seconds are posted as 12345.
    if (session && !shared)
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
    // Logged before the new time is recorded, so this is the best the run had to beat.
    if (std::optional<float> best = StoredRecords::BestTime(key)) eng::Log::Info("highscore ", *best);
    else eng::Log::Info("no highscore");
    // The condition groups as shared ? (hook set and hook accepts) : record. A shared run with no
    // hook is therefore no highscore, and it never touches the level's own best.
    if (shared ? OnSharedWorldRunEnded && OnSharedWorldRunEnded(total) : StoredRecords::RecordBestTime(key, total))
        score += "\nNEW HIGHSCORE";

    JournalFeed::RunEnd run;
    // The scene, not the session: a level opened from the command line was never picked in the menu.
    const eng::SceneGraph* scenes = eng::SceneGraph::Current();
    // Level indices start one below the scene's build index: scene 1 is level 0. With no scene the
    // index is -1.
    run.levelIndex = scenes ? scenes->ActiveSceneIndex() - 1 : -1;
    run.seconds = total;
    run.selfHit = reason == LostGameReason::SELF_COLLISION;
    // Each level that has a record adds 1, as the bool turns into 0 or 1.
    for (int level = 1; level <= JournalFeed::kLevels; ++level) run.levelsWithBest += StoredRecords::LevelRecord(level).has_value();
    run.daily = shared;
    JournalFeed::RunEnded(run);

    if (eng::UIText* text = scoreUI.Get()) text->text = score;

    if (eng::UIText* text = reasonUI.Get()) text->text = ReasonText(reason);
    if (eng::UIText* text = detailsUI.Get()) {
        // Each pickup pays one coin, so the run's coins are what the balance
        // grew by since the run began.
        const SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get();
        // A run that began with 40 coins and ends with 47 shows 7. A balance below the start shows
        // 0 instead of a negative number.
        const int coins = looks ? std::max(0, looks->Currency() - coinsAtStart_) : 0;
        // Read after the recording above, so a new best already shows here. When none is kept, the
        // run's own time stands in for it.
        const std::optional<float> kept = shared ? (SharedWorldBest ? SharedWorldBest() : std::nullopt) : StoredRecords::BestTime(key);
        const float best = kept.value_or(total);
        text->text = "Time " + CustomStaticExtensions::FormatTime(total) + "   Best " +
                     CustomStaticExtensions::FormatTime(best) + "   Coins " + std::to_string(coins);
    }
}

}  // namespace tarrowin
