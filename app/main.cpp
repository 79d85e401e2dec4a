// The tarrowin executable: parses the command line, sets up the data folder
// and the random source, and runs the loop.
#include <chrono>
#include <iostream>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "app/HeadlessRun.h"
#include "app/JournalTool.h"
#include "app/Options.h"
#include "app/ServicesTool.h"
#include "app/SoundTool.h"
#ifdef __EMSCRIPTEN__
#include "app/WebRun.h"
#include "engine/platform/web/WebStorage.h"
#else
#include "app/WindowRun.h"
#endif
#include "app/WorldTool.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Resources.h"

namespace {

int RunHeadless(const tarrowin::app::Options& o) {
    eng::Runtime rt;
    tarrowin::app::StoredPreferences preferences;
    tarrowin::app::PlatformServices services({o.player, o.signInFails, nullptr, o.scores});
    tarrowin::app::StartScenes(rt.Scene(), o.level, o.diagnostics);

    auto t0 = std::chrono::steady_clock::now();
    long steps = 0;
    for (int i = 0; i < o.frames; ++i) {
        rt.Tick(o.frameDt);
        steps += rt.PhysicsStepsLastFrame();
    }
    const bool saved = preferences.Store().Flush();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!o.quiet)
        std::printf("Ran %d frames of %.4f s in scene '%s': %.2f s of game time, %ld physics steps, %.1f ms of wall time.\n",
                    o.frames, static_cast<double>(o.frameDt), rt.Scene().ActiveSceneName().c_str(),
                    static_cast<double>(eng::Time::GameTime()), steps, ms);
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Without the designer data the game would run on stand-ins and store
    // their best times under the real keys: stop before anything is stored.
    bool needsData = args.empty() || args[0] != "sounds";
    for (const std::string& a : args) needsData = needsData && a != "--help" && a != "-h";
    if (std::string where; needsData && !eng::Resources::RootFound(where)) {
        std::fprintf(stderr,
                     "tarrowin: the game's data folder was not found (looked in %s); run from the source "
                     "folder or set TW_DATA_ROOT to the data folder.\n",
                     where.c_str());
        return 1;
    }
    if (!args.empty() && args[0] == "world") {
        args.erase(args.begin());
        return tarrowin::app::RunWorldTool(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
    }
    if (!args.empty() && args[0] == "journal") {
        args.erase(args.begin());
        return tarrowin::app::RunJournalTool(args, std::cout, std::cerr);
    }
    if (!args.empty() && args[0] == "sounds") {
        args.erase(args.begin());
        return tarrowin::app::RunSoundTool(args, std::cout, std::cerr);
    }
    if (!args.empty() && (args[0] == "boards" || args[0] == "achievements")) {
        const std::string command = args[0];
        args.erase(args.begin());
        return tarrowin::app::RunServicesTool(command, args, std::cout, std::cerr);
    }
    tarrowin::app::ParseResult parsed = tarrowin::app::ParseOptions(args);
#ifdef __EMSCRIPTEN__
    // A link whose options this build refuses (?level=99) opens the menu,
    // not a page that never starts.
    if (!parsed.error.empty() && !eng::platform::web::SaveFolder().empty()) {
        eng::Log::Warning("Ignoring the page's options: ", parsed.error);
        parsed = tarrowin::app::ParseOptions({});
    }
#endif
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tarrowin: %s\n", parsed.error.c_str());
        return 2;
    }
    const tarrowin::app::Options& o = parsed.options;
    if (o.help) {
        std::fputs(tarrowin::app::HelpText().c_str(), stdout);
        return 0;
    }
    if (o.quiet) eng::Log::SetEchoLevel(eng::LogLevel::Warning);
    if (o.seed) eng::Random::Seed(*o.seed);
    else eng::Random::SeedFromEntropy();
    if (!o.dataDir.empty()) eng::DataFolder::Set(o.dataDir);
    // A level started from the command line loads before any menu: its world is the day's.
    if (o.daily) tarrowin::daily::Begin(*o.daily);

#ifdef __EMSCRIPTEN__
    // In a browser the saves live in the page's persistent storage.
    if (o.dataDir.empty() && !eng::platform::web::SaveFolder().empty())
        eng::DataFolder::Set(eng::platform::web::SaveFolder());
    (void)started;
    if (!o.headless) return tarrowin::app::RunOnPage(o);
#else
    if (!o.headless) return tarrowin::app::RunWindowed(o, started);
#endif
    if (!o.inputFile.empty()) return tarrowin::app::RunJourneyHeadless(o, std::cout, std::cerr);
    // A level with nothing bounding it runs to game over.
    if (o.level > 0 && (o.autopilot || o.reportJson || o.runs > 1 || !o.framesGiven))
        return tarrowin::app::RunLevelsHeadless(o, std::cout);
    return RunHeadless(o);
}
