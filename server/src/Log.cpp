/*
 * Writes each line whole under one mutex, to the sink if one is set and otherwise to stderr.
 */
#include "Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace scores {
namespace {
std::mutex gLock;
std::function<void(std::string_view)> gSink;
}  // namespace

void LogLine(std::string_view line) {
  std::lock_guard<std::mutex> g(gLock);
  if (gSink) {
    // The sink runs with gLock held, so it must not log itself.
    gSink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void SetLogSink(std::function<void(std::string_view)> sink) {
  std::lock_guard<std::mutex> g(gLock);
  gSink = std::move(sink);
}

}  // namespace scores
