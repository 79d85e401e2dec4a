#pragma once
// The diagnostic log: information, warning and error lines, written as plain
// text with no prefix of the game's own. Tests capture the lines with
// LogCapture and assert on their exact text.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Text.h"

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void Write(LogLevel level, std::string_view text);
template <class... Args> void Info(const Args&... args) { Write(LogLevel::Info, Str(args...)); }
template <class... Args> void Warning(const Args&... args) { Write(LogLevel::Warning, Str(args...)); }
template <class... Args> void Error(const Args&... args) { Write(LogLevel::Error, Str(args...)); }
// Lines below this level are not written to standard error (captures still
// see every line). The headless bots keep the terminal quiet with Warning.
void SetEchoLevel(LogLevel level);
}  // namespace Log

// While alive, every line written is recorded here (in addition to the echo).
// Captures nest; the innermost one gets the lines.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view exactText) const;
    bool ContainsSubstring(std::string_view part) const;
    int Count(std::string_view exactText) const;
    int CountLevel(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
    LogCapture* previous_;
    bool echo_;
};

}  // namespace eng
