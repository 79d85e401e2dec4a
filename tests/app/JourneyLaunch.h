#pragma once
// Launches of the game in a test, each replaying a scripted journey (the
// events as JSON) in the test's own data folder, played by the autopilot on
// a coarse fixed step, then `framesAfter` frames; each returns the state
// line it ends with. `afterFrame` looks at every frame.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "tests/support/TempDir.h"

namespace tarrowin::apptest {

struct JourneyLaunch {
    tw_test::TempDir& dir;
    uint64_t firstSeed = 11;  // the n-th launch plays seed firstSeed + n
    int launches = 0;
    int level = 0;  // the command line's --level (0: the menu)

    std::filesystem::path DataDir() const { return dir.Path() / "data"; }

    nlohmann::json Run(const std::string& events, int framesAfter,
                       const std::function<void(eng::Runtime&)>& afterFrame = {}) {
        const auto file = dir.Path() / ("journey" + std::to_string(++launches) + ".json");
        EXPECT_TRUE(eng::files::WriteWholeFile(file, events));
        app::Options o;
        o.headless = true;
        o.autopilot = true;
        o.seed = firstSeed + uint64_t(launches);
        o.frameDt = 1.0f / 15;
        o.frames = framesAfter;
        o.framesGiven = true;
        o.reportJson = true;
        o.inputFile = file.string();
        o.level = level;
        o.dataDir = DataDir().string();
        eng::Random::Seed(*o.seed);
        eng::DataFolder::Set(o.dataDir);
        std::ostringstream out, err;
        const int rc = app::RunJourneyHeadless(o, out, err, afterFrame);
        eng::DataFolder::Set({});
        eng::Screen::SetSize({1080, 1920});
        EXPECT_EQ(rc, 0) << err.str();
        std::string last, line;
        for (std::istringstream lines(out.str()); std::getline(lines, line);) last = line;
        return nlohmann::json::parse(last, nullptr, false);
    }
};

}  // namespace tarrowin::apptest
