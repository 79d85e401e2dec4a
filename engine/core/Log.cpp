/*
 * Passes each line to the innermost capture, if there is one, and to standard error when the level
 * and that capture allow it. Captures chain through one global pointer, each restoring its
 * predecessor, so they must be destroyed in reverse order of creation.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace eng {
namespace {
LogCapture* g_capture = nullptr;
LogLevel g_echoLevel = LogLevel::Info;
}  // namespace

void Log::SetEchoLevel(LogLevel level) { g_echoLevel = level; }

void Log::Write(LogLevel level, std::string_view text) {
    bool echo = static_cast<int>(level) >= static_cast<int>(g_echoLevel);
    if (g_capture) {
        g_capture->lines_.push_back({level, std::string(text)});
        // A capture can silence the echo but not force it: a line below the echo level stays off
        // standard error either way.
        echo = echo && g_capture->echo_;
    }
    if (echo) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
}

LogCapture::LogCapture(bool echo) : previous_(g_capture), echo_(echo) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::Contains(std::string_view exactText) const { return Count(exactText) > 0; }

bool LogCapture::ContainsSubstring(std::string_view part) const {
    for (const auto& l : lines_)
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view exactText) const {
    int n = 0;
    for (const auto& l : lines_) n += l.text == exactText;
    return n;
}

int LogCapture::CountLevel(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_) n += l.level == level;
    return n;
}

}  // namespace eng
