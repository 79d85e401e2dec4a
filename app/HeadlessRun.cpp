#include "app/HeadlessRun.h"

#include <cstdlib>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/render/UIText.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scenes.h"
#include "game/snake/Autopilot.h"
#include "game/snake/GameManager.h"
#include "game/snake/SnakeMovement.h"
#include "game/snake/Timer.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"

namespace tarrowin::app {
namespace {
const char* ReasonName(GameManager::LostGameReason r) {
    switch (r) {
        case GameManager::LostGameReason::TIMEOUT: return "TIMEOUT";
        case GameManager::LostGameReason::ENEMY_COLLISION: return "ENEMY_COLLISION";
        case GameManager::LostGameReason::SELF_COLLISION: return "SELF_COLLISION";
    }
    return "UNKNOWN";
}

// The menu's way into a level: a fresh loading pass for the chosen level.
void StartLevel(eng::Runtime& rt, int levelIndex) {
    if (SessionManager* s = SessionManager::Instance.Get()) {
        s->levelPlayed = false;
        s->lastLevelPlayed = levelIndex;
    }
    rt.Scene().LoadScene(levelIndex + 1);
}
}  // namespace

int RunLevelsHeadless(const Options& o, std::ostream& out) {
    const int levelIndex = o.level - 1;
    eng::Runtime rt;
    eng::KeyValueStore store(eng::DataFolder::File("prefs.json"));
    eng::KeyValueStore* previousStore = eng::KeyValueStore::SetCurrent(&store);
    Autopilot pilot;
    if (o.autopilot) rt.Input().Attach(pilot);
    RegisterScenes(rt.Scene());
    rt.Scene().LoadSceneNow(0);
    rt.Tick(o.frameDt);
    const LevelData level = LoadLevelData(levelIndex);

    // A run that no one ends is stopped after an hour of play.
    const long frameCap = static_cast<long>(3600.0f / o.frameDt);
    int failures = 0;
    for (int run = 0; run < o.runs; ++run) {
        StartLevel(rt, levelIndex);
        long frames = 0;
        bool playing = false;
        bool countdownSeen = false;  // the play pass starts frozen for its countdown
        float distance = 0;
        eng::Vec3 last{0, 0, 0};
        bool haveLast = false;
        GameManager* gm = nullptr;
        while (frames++ < frameCap) {
            rt.Tick(o.frameDt);
            SessionManager* s = SessionManager::Instance.Get();
            playing = s && s->levelPlayed && eng::Time::TimeScale() > 0 && GameManager::Instance;
            MapGenerator* map = MapGenerator::Instance.Get();
            if (std::getenv("TW_TRACE") && playing && countdownSeen && map && map->_player && frames % 60 == 0)
                eng::Log::Warning("t=", eng::Time::GameTime(), " head ", map->_player->Position().x, ",",
                                  map->_player->Position().y, ",", map->_player->Position().z);
            if (playing && countdownSeen && map && map->_player) {
                eng::Vec3 g = map->_player->Position() + map->GetRealOffset();
                if (haveLast) distance += glm::length(eng::Vec2(g.x - last.x, g.z - last.z));
                last = g;
                haveLast = true;
            }
            gm = GameManager::Instance.Get();
            if (s && s->levelPlayed && gm && gm->gameRunning && eng::Time::TimeScale() == 0) countdownSeen = true;
            if (gm && !gm->gameRunning && countdownSeen) break;
        }
        if (!gm || gm->gameRunning) {
            eng::Log::Error("Run ", run + 1, " of level ", o.level, " did not end within an hour of play.");
            ++failures;
            continue;
        }
        Timer* timer = Timer::Instance.Get();
        MapGenerator* map = MapGenerator::Instance.Get();
        SnakeMovement* snake = map && map->_player ? map->_player->GetComponentInParent<SnakeMovement>() : nullptr;
        const int pieces = snake ? static_cast<int>(snake->BodyParts.size()) - 1 : 0;
        const float total = timer ? timer->TotalTime() : 0.0f;
        const bool newHighscore =
            gm->scoreUI && gm->scoreUI->text.find("NEW HIGHSCORE") != std::string::npos;
        nlohmann::json report{{"level", o.level},
                              {"name", level.name},
                              {"seed", o.seed ? nlohmann::json(*o.seed) : nlohmann::json(nullptr)},
                              {"run", run + 1},
                              {"reason", ReasonName(gm->lostReason)},
                              {"score", static_cast<int64_t>(total * 1000.0f)},
                              {"pickups", pieces - level.startPieces},
                              {"pieces", pieces},
                              {"distance", std::round(distance * 100.0f) / 100.0f},
                              {"originShifts", map ? map->originShifts : 0},
                              {"newHighscore", newHighscore}};
        if (o.reportJson) out << report.dump() << "\n";
        else
            out << "run " << run + 1 << ": " << ReasonName(gm->lostReason) << " after "
                << CustomStaticExtensions::FormatTimeFull(total) << ", " << (pieces - level.startPieces)
                << " pickups" << (newHighscore ? ", new best time" : "") << "\n";
    }
    store.Flush();
    eng::KeyValueStore::SetCurrent(previousStore);
    if (o.autopilot) rt.Input().Detach(pilot);
    return failures ? 1 : 0;
}

}  // namespace tarrowin::app
