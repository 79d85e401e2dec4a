#pragma once
// The designer's world tool: `tarrowin world ...` classifies chunks the way a
// level builds them and shows the result as a text map, JSON, composition
// figures or a top-down picture.
#include <iosfwd>
#include <string>
#include <vector>

namespace tarrowin::app {

// args: everything after "world". Returns the process exit code.
int RunWorldTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal);
std::string WorldToolHelp();

}  // namespace tarrowin::app
