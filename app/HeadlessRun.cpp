#include "app/HeadlessRun.h"

#include <cmath>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/GameStart.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelRun.h"
#include "game/snake/Autopilot.h"

namespace tarrowin::app {

int RunLevelsHeadless(const Options& o, std::ostream& out) {
    const int levelIndex = o.level - 1;
    eng::Runtime rt;
    StoredPreferences preferences;
    PlatformServices services({o.player, o.signInFails, nullptr});
    Autopilot pilot;
    if (o.autopilot) rt.Input().Attach(pilot);
    StartScenes(rt.Scene(), 0);
    rt.Tick(o.frameDt);
    const LevelData level = LoadLevelData(levelIndex);

    // A run that no one ends is stopped after an hour of play.
    const long frameCap = static_cast<long>(3600.0f / o.frameDt);
    int failures = 0;
    for (int run = 0; run < o.runs; ++run) {
        RunReport r = PlayLevelRun(rt, levelIndex, o.frameDt, frameCap);
        if (!r.ended) {
            eng::Log::Error("Run ", run + 1, " of level ", o.level, " did not end within an hour of play.");
            ++failures;
            continue;
        }
        nlohmann::json report{{"level", o.level},
                              {"name", level.name},
                              {"seed", o.seed ? nlohmann::json(*o.seed) : nlohmann::json(nullptr)},
                              {"run", run + 1},
                              {"reason", r.reason},
                              {"score", static_cast<int64_t>(r.totalTime * 1000.0f)},
                              {"pickups", r.pickups},
                              {"pieces", r.pieces},
                              {"distance", std::round(r.distance * 100.0f) / 100.0f},
                              {"originShifts", r.originShifts},
                              {"newHighscore", r.newHighscore}};
        if (o.reportJson) out << report.dump() << "\n";
        else
            out << "run " << run + 1 << ": " << r.reason << " after " << CustomStaticExtensions::FormatTimeFull(r.totalTime)
                << ", " << r.pickups << " pickups" << (r.newHighscore ? ", new best time" : "") << "\n";
    }
    if (o.autopilot) rt.Input().Detach(pilot);
    return failures ? 1 : 0;
}

}  // namespace tarrowin::app
