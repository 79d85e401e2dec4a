/*
 * Plays one level from its loading pass to game over by ticking the runtime, and gathers a
 * RunReport on the way. The loop presses through the help, waits for the frozen countdown, then
 * adds up distance until GameManager says the run has ended. Managers are looked up again after
 * each tick, as the scene reload replaces the level's objects. Results that need a finished run
 * are read after the loop.
 */
#include "game/scenes/LevelRun.h"

#include "engine/input/Key.h"
#include "engine/loop/Runtime.h"
#include "engine/render/UIText.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/StateHash.h"
#include "game/snake/GameManager.h"
#include "game/snake/SnakeMovement.h"
#include "game/snake/Timer.h"
#include "game/snake/TutorialScript.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"

namespace tarrowin {
namespace {
const char* ReasonName(GameManager::LostGameReason r) {
    switch (r) {
        case GameManager::LostGameReason::TIMEOUT: return "TIMEOUT";
        case GameManager::LostGameReason::ENEMY_COLLISION: return "ENEMY_COLLISION";
        case GameManager::LostGameReason::SELF_COLLISION: return "SELF_COLLISION";
    }
    return "UNKNOWN";
}

// Asks the live collection first and falls back on the stored balance when there is none.
int Coins() {
    if (SnakeLooksCollection* c = SnakeLooksCollection::Instance.Get()) return c->Currency();
    return StoredRecords::Currency();
}
}  // namespace

RunReport PlayLevelRun(eng::Runtime& rt, int levelIndex, float dt, long frameCap) {
    RunReport r;
    r.startPieces = LoadLevelData(levelIndex).startPieces;
    // The menu's way in: a loading pass first, for the chosen level.
    if (SessionManager* s = SessionManager::Instance.Get()) {
        // Must be cleared before the scene loads; the loop below takes a set flag as the sign that
        // the play pass has come.
        s->levelPlayed = false;
        s->lastLevelPlayed = levelIndex;
    }
    // Scene 0 is the menu, so level 0 is scene 1.
    rt.Scene().LoadScene(levelIndex + 1);

    bool countdownSeen = false;  // the play pass starts frozen for its countdown
    bool haveLast = false;
    eng::Vec3 last{0, 0, 0};
    int coinsAtStart = 0;
    GameManager* gm = nullptr;
    bool keyDown = false;
    while (r.frames++ < frameCap) {
        // A first launch shows the help, and the run waits for it: turn its
        // pages as a player would, one key press a page.
        if (keyDown || TutorialScript::Showing()) {
            // Press and release fall on alternate ticks, since a held key would count as one
            // press. A key still down when the help closes is released on the next tick.
            keyDown = !keyDown;
            if (keyDown) rt.Input().PressKey(eng::Key::Space);
            else rt.Input().ReleaseKey(eng::Key::Space);
        }
        rt.Tick(dt);
        if (r.frames % kStateHashInterval == 0) r.stateHashes.push_back(StateHash());
        SessionManager* s = SessionManager::Instance.Get();
        gm = GameManager::Instance.Get();
        // The coins are counted while the clock stands still, before any pickup can pay.
        if (!countdownSeen && s && s->levelPlayed && gm && gm->gameRunning && eng::Time::TimeScale() == 0) {
            countdownSeen = true;
            coinsAtStart = Coins();
        }
        MapGenerator* map = MapGenerator::Instance.Get();
        if (countdownSeen && map && map->_player && eng::Time::TimeScale() > 0) {
            // The map's offset is added so that an origin shift does not count as distance. The
            // first sample only sets the starting point, and height is left out.
            eng::Vec3 g = map->_player->Position() + map->GetRealOffset();
            if (haveLast) r.distance += glm::length(eng::Vec2(g.x - last.x, g.z - last.z));
            last = g;
            haveLast = true;
        }
        // Without countdownSeen, a game manager not yet running could pass for a finished run.
        if (gm && !gm->gameRunning && countdownSeen) {
            r.ended = true;
            break;
        }
    }
    // At the frame cap the report keeps its frames, hashes and distance so far; the fields below
    // stay at their defaults.
    if (!r.ended || !gm) return r;
    r.reason = ReasonName(gm->lostReason);
    if (Timer* t = Timer::Instance.Get()) r.totalTime = t->TotalTime();
    r.pickups = Coins() - coinsAtStart;
    MapGenerator* map = MapGenerator::Instance.Get();
    if (map) r.originShifts = map->originShifts;
    if (const WorldObjects* world = WorldObjects::Instance.Get()) r.noiseOffset = world->noiseOffset;
    SnakeMovement* snake = map && map->_player ? map->_player->GetComponentInParent<SnakeMovement>() : nullptr;
    // BodyParts holds the head first, so four entries mean three pieces.
    r.pieces = snake ? static_cast<int>(snake->BodyParts.size()) - 1 : 0;
    r.newHighscore = gm->scoreUI && gm->scoreUI->text.find("NEW HIGHSCORE") != std::string::npos;
    r.balance = Coins();
    // What game over stored is on disk before the run is reported; a store
    // that cannot save says so here.
    eng::KeyValueStore* store = eng::KeyValueStore::IfOpen();
    r.saved = store && store->Flush();
    return r;
}

}  // namespace tarrowin
