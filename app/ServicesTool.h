#pragma once
// What the local games service holds, for players, tests and scripts:
//
//   tarrowin boards [--data-dir DIR] [--player NAME] [--json]
//       every board (identifier, display name, the player's best as posted in
//       whole milliseconds, rank among the local profiles, date)
//   tarrowin achievements [--data-dir DIR] [--player NAME] [--json]
//       the player's service achievements (identifier, percent, steps)
//
// Reads only; the default data folder and player are the game's.
#include <iosfwd>
#include <string>
#include <vector>

namespace tarrowin::app {

// command: "boards" or "achievements"; args: what follows it. Returns the
// exit code: 0, or 2 for a bad command line.
int RunServicesTool(const std::string& command, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);

}  // namespace tarrowin::app
