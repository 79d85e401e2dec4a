#pragma once
// JSON through nlohmann::json: parsing that reports where a file is broken
// (source, line, column) instead of throwing, and writing that cannot throw.
// Reading a resource by name goes through Resources.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

struct JsonError {
    int line = 0;    // 1-based
    int column = 0;  // 1-based, in bytes
    std::string message;
};

// Parses without logging; on failure fills `error` and returns nullopt.
std::optional<nlohmann::json> TryParseJson(std::string_view text, JsonError& error);

// Parses, logging one error line naming the source, line and column on failure.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view sourceName);

// Reads and parses a resource by name ("JSON/Achievements"); logs and returns
// nullopt when it is missing or broken.
std::optional<nlohmann::json> LoadJsonResource(std::string_view name);

// Text of `value`; invalid UTF-8 in strings becomes U+FFFD rather than an
// exception. indent < 0 writes one line.
std::string DumpJson(const nlohmann::json& value, int indent = 2);

}  // namespace eng
