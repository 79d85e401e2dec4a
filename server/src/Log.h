#pragma once
// The server's log: one line per request and per fault, to stderr unless a
// test takes the lines. Nothing that identifies a secret (bearer tokens,
// secrets, their hashes, database URLs) is ever passed here.
#include <functional>
#include <string_view>

namespace scores {

void LogLine(std::string_view line);
// Replaces stderr as the destination; an empty function restores it.
void SetLogSink(std::function<void(std::string_view)> sink);

}  // namespace scores
