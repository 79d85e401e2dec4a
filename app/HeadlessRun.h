#pragma once
// Headless level runs: a level started the way the menu starts it (loading
// pass, reload, countdown), played to game over by whoever steers (the
// autopilot, or nobody), restarted for the next run, with one report a run.
#include <iosfwd>

#include <functional>

#include "app/Options.h"

namespace eng {
class Runtime;
}

namespace tarrowin::app {

int RunLevelsHeadless(const Options& options, std::ostream& out);

// A scripted journey (--input) from the menu, headless: events fire on the
// fixed-step clock; the run ends at the last event plus --frames frames (one
// when not given), or when the game quits. With --report json the state
// line is the last one printed. 2 for a bad file, after one error line.
// `afterFrame`, when given, looks at every frame (tests).
int RunJourneyHeadless(const Options& o, std::ostream& out, std::ostream& err,
                       const std::function<void(eng::Runtime&)>& afterFrame = {});

}  // namespace tarrowin::app
