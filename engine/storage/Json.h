#pragma once
// JSON through nlohmann::json: parsing that reports where a file is broken
// (source, line, column) instead of throwing, and writing that cannot throw.
// Reading a resource by name goes through Resources.
#include <cstddef>
#include <cstdint>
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

// Numbers from designer data, held inside the bounds where the game still
// plays. Empty when `out` took the value; otherwise what is wrong with it,
// worded to follow a field's name ("should be a whole number from 0 to 200,
// not 1000000"), with `out` untouched.
std::string ReadBoundedNumber(const nlohmann::json& value, int64_t lo, int64_t hi, int& out);
std::string ReadBoundedNumber(const nlohmann::json& value, double lo, double hi, float& out);

// What a designer-data file can be (the largest real one times ten, and more);
// LoadJsonResource refuses a larger one.
inline constexpr size_t kMaxDataFileBytes = size_t(1) << 20;

// Reads and parses a resource by name ("JSON/Achievements"); logs and returns
// nullopt when it is missing or broken.
std::optional<nlohmann::json> LoadJsonResource(std::string_view name);

// Text of `value`; invalid UTF-8 in strings becomes U+FFFD rather than an
// exception. indent < 0 writes one line.
std::string DumpJson(const nlohmann::json& value, int indent = 2);

}  // namespace eng
