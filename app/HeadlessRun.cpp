/*
 * Plays the game without a window, either as a series of level runs or as a scripted journey from
 * the menu. Both build a Runtime, then the preferences, then the services, start the scenes and
 * tick with the fixed step from the options. Level runs leave the frame loop to PlayLevelRun and
 * print one report per finished run; a journey drives its own loop and hooks itself in at the
 * start of each frame. Failures go into the exit status, so a calling script need not read the
 * output.
 */
#include "app/HeadlessRun.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/GameStart.h"
#include "app/Journey.h"
#include "engine/render/Screen.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/FrontEndInput.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/scenes/DailyRun.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelRun.h"
#include "game/scenes/StateHash.h"
#include "game/snake/Autopilot.h"

namespace tarrowin::app {

namespace {
// Resident memory in KiB (0 where the system does not say): the soak's figure.
long ResidentKb() {
    // The first two fields of statm are the total and the resident size, both counted in pages. A
    // line that does not parse leaves the figure at 0, just as a missing file does.
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // With 4096-byte pages the factor is 4, so 25,000 resident pages come to 100,000 KiB.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

int RunLevelsHeadless(const Options& o, std::ostream& out) {
    eng::Runtime rt;
    rt.Tweens().HoldLooks(true);  // nothing is drawn here
    StoredPreferences preferences;
    PlatformServices services({o.player, o.signInFails, nullptr, o.scores});
    Autopilot pilot;
    if (o.autopilot) rt.Input().Attach(pilot);
    StartScenes(rt.Scene(), 0);
    rt.Tick(o.frameDt);

    // A run that no one ends is stopped after an hour of play.
    const long frameCap = static_cast<long>(3600.0f / o.frameDt);
    int failures = 0;
    for (int run = 0; run < o.runs; ++run) {
        // Indices count from zero and reports from one. With all levels asked for, runs walk
        // through them and wrap round after kLevelCount; otherwise level 3 is index 2 in every
        // run.
        const int levelIndex = o.allLevels ? run % kLevelCount : o.level - 1;
        const int levelNumber = levelIndex + 1;
        const LevelData level = LoadLevelData(levelIndex);
        // The menu ended any daily run: each run begins the day's world again.
        if (o.daily) daily::Begin(*o.daily);
        // The cap is counted in frames, not wall time: a step of 1/60 s allows about 216,000
        // frames. A run that reaches it comes back with `ended` false, counts as a failure and
        // gets no report line.
        RunReport r = PlayLevelRun(rt, levelIndex, o.frameDt, frameCap);
        if (!r.ended) {
            eng::Log::Error("Run ", run + 1, " of level ", levelNumber, " did not end within an hour of play.");
            ++failures;
            continue;
        }
        // The score is the survival time in whole milliseconds, so 12.5 s is reported as 12500.
        // The distance is rounded to two decimals. Seed and daily are null when not given, so the
        // keys are there in each line.
        nlohmann::json report{{"level", levelNumber},
                              {"name", level.name},
                              {"seed", o.seed ? nlohmann::json(*o.seed) : nlohmann::json(nullptr)},
                              {"daily", o.daily ? nlohmann::json(daily::DateText(*o.daily)) : nlohmann::json(nullptr)},
                              {"noiseOffset", r.noiseOffset},
                              {"run", run + 1},
                              {"reason", r.reason},
                              {"score", static_cast<int64_t>(r.totalTime * 1000.0f)},
                              {"pickups", r.pickups},
                              {"pieces", r.pieces},
                              {"distance", std::round(r.distance * 100.0f) / 100.0f},
                              {"originShifts", r.originShifts},
                              {"newHighscore", r.newHighscore},
                              {"balance", r.balance},
                              {"saved", r.saved},
                              {"rssKb", ResidentKb()}};
        if (o.stateHash) {
            nlohmann::json hashes = nlohmann::json::array();
            for (uint64_t h : r.stateHashes) hashes.push_back(HashText(h));
            report["stateHashes"] = hashes;
        }
        // An unsaved run still prints its report, marked as such, but makes the exit status 1.
        if (!r.saved) {
            eng::Log::Error("Run ", run + 1, " of level ", levelNumber, ": what it won could not be saved.");
            ++failures;
        }
        // Each line out as soon as its run is saved, so a killed session
        // never reports a run it did not keep.
        if (o.reportJson) out << report.dump() << std::endl;
        else
            out << "run " << run + 1 << ": " << r.reason << " after " << CustomStaticExtensions::FormatTimeFull(r.totalTime)
                << ", " << r.pickups << " pickups" << (r.newHighscore ? ", new best time" : "")
                << (r.saved ? "" : ", NOT SAVED") << std::endl;
    }
    // The pilot is declared after the runtime and so is destroyed first; it has to be detached
    // while it still exists.
    if (o.autopilot) rt.Input().Detach(pilot);
    return failures ? 1 : 0;
}

int RunJourneyHeadless(const Options& o, std::ostream& out, std::ostream& err,
                       const std::function<void(eng::Runtime&)>& afterFrame) {
    std::string error;
    // Loaded before anything else is built, so a bad file returns without touching preferences or
    // services.
    std::optional<Journey> journey = Journey::Load(o.inputFile, error);
    if (!journey) {
        err << "tarrowin: " << error << "\n";
        return 2;
    }
    // Pointer events are laid out on a 1280 x 720 window.
    eng::Screen::SetSize({1280, 720});
    eng::Runtime rt;
    StoredPreferences preferences;
    PlatformServices services({o.player, o.signInFails, nullptr, o.scores});
    Autopilot pilot;
    if (o.autopilot) rt.Input().Attach(pilot);
    StartScenes(rt.Scene(), o.level, o.diagnostics);
    bool quit = false;
    // OnExit is static and the lambda refers to a local variable, so it must be cleared before
    // this function returns.
    MenuController::OnExit = [&quit] { quit = true; };
    // The journey goes first, so the input it injects is already there when FrontEndFrame handles
    // the same frame.
    rt.onFrameStart = [&] {
        journey->BeforeFrame(rt);
        FrontEndFrame(rt.Input(), eng::Screen::Size(), nullptr);
    };
    // Frames still to play once the last event has fired. The count drops only while Done() holds:
    // with 1, the frame that finds the journey done takes it to 0, and one further frame ends the
    // loop.
    long after = o.framesGiven ? o.frames : 1;
    while (!quit) {
        rt.Tick(o.frameDt);
        journey->AfterFrame();
        if (afterFrame) afterFrame(rt);
        if (journey->Done() && after-- <= 0) break;
    }
    rt.onFrameStart = nullptr;
    MenuController::OnExit = nullptr;
    if (o.autopilot) rt.Input().Detach(pilot);
    if (o.reportJson) out << StateReport(rt, &*journey) << "\n";
    // A journey whose changes could not be kept says so in its exit status.
    if (!preferences.Store().Flush()) {
        err << "tarrowin: what the journey changed could not be saved\n";
        return 1;
    }
    return 0;
}

}  // namespace tarrowin::app
