#pragma once
// Headless level runs: a level started the way the menu starts it (loading
// pass, reload, countdown), played to game over by whoever steers (the
// autopilot, or nobody), restarted for the next run, with one report a run.
#include <iosfwd>

#include "app/Options.h"

namespace tarrowin::app {

int RunLevelsHeadless(const Options& options, std::ostream& out);

}  // namespace tarrowin::app
