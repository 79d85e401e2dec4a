#pragma once
// Parsing the journal's JSON (the definition, the settings, the save file)
// with a cap on nesting: the web build runs on a small stack, and no journal
// file needs more than a few levels.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarrowin::journaljson {

inline constexpr int kMaxDepth = 64;

// The deepest nesting of arrays and objects in `text` (strings skipped).
int NestingDepth(std::string_view text);

// The document, or nullopt with `problem` describing what is wrong (too deep,
// or where the text stops being JSON). Logs nothing.
std::optional<nlohmann::json> Parse(std::string_view text, std::string& problem);

// A resource by name, parsed; a missing, broken or too deep one logs one
// warning naming it and gives nullopt. `quietIfMissing` skips the line for a
// resource that does not exist (a fallback follows).
std::optional<nlohmann::json> LoadResource(std::string_view name, bool quietIfMissing = false);

}  // namespace tarrowin::journaljson
