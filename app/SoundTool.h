#pragma once
// The designer's sound tool: `tarrowin sounds DIR` writes every clip of the
// sound bank into DIR as a 16-bit PCM WAV file named after the clip, so the
// synthesised sounds can be heard, and compared, on any machine.
#include <iosfwd>
#include <string>
#include <vector>

namespace tarrowin::app {

// args: everything after "sounds". Returns the process exit code: 0 when
// every file was written, 1 when one was not, 2 for a bad command line.
int RunSoundTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
std::string SoundToolUsage();

}  // namespace tarrowin::app
