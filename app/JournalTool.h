#pragma once
// `tarrowin journal [--data-dir DIR] [--json]`: every achievement of the
// journal with its title, progress, need, completion and secrecy, read from
// the save file the game writes in that data folder (a secret one's title
// stays hidden until it is completed). Reads only: a broken save is reported,
// not moved.
#include <iosfwd>
#include <string>
#include <vector>

namespace tarrowin::app {

// args: everything after "journal". 0 on success, 1 when the journal's
// definition cannot be read, 2 for a bad command line.
int RunJournalTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
std::string JournalToolUsage();

}  // namespace tarrowin::app
