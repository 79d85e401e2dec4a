/*
 * Reads journal JSON from text or from a named resource, refusing documents that nest too deep.
 * LoadResource finds and reads the file, then hands the text to Parse, which measures the nesting
 * before the real parser runs. Parse reports a problem as text and LoadResource logs it with the
 * path.
 */
#include "game/journal/JournalJson.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Resources.h"

namespace tarrowin::journaljson {

int NestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash protects the next character, so an escaped quote does not end the string
            // and brackets inside strings do not count.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    // "[{}]" gives 2. Stray closing brackets are ignored, so malformed text cannot push the depth
    // below zero.
    return deepest;
}

std::optional<nlohmann::json> Parse(std::string_view text, std::string& problem) {
    // Measured first, without recursion, so that deep input never reaches the parser; exactly
    // kMaxDepth levels still pass.
    if (NestingDepth(text) > kMaxDepth) {
        problem = eng::Str("it nests deeper than ", kMaxDepth, " levels");
        return std::nullopt;
    }
    eng::JsonError error;
    std::optional<nlohmann::json> root = eng::TryParseJson(text, error);
    if (!root) problem = eng::Str("parse error at line ", error.line, ", column ", error.column, ": ", error.message);
    return root;
}

std::optional<nlohmann::json> LoadResource(std::string_view name, bool quietIfMissing) {
    if (quietIfMissing) {
        bool exists = false;
        for (std::string_view ext : {".json", ".txt", ""})
            exists = exists || eng::files::FileExists(eng::Resources::Root() / eng::Str(name, ext));
        if (!exists) return std::nullopt;
    }
    const std::optional<std::filesystem::path> path = eng::Resources::Find(name);
    if (!path) return std::nullopt;
    const std::optional<std::string> text = eng::files::ReadWholeFile(*path);
    if (!text) return std::nullopt;
    std::string problem;
    std::optional<nlohmann::json> root = Parse(*text, problem);
    if (!root) eng::Log::Warning("The journal resource ", path->string(), " is unusable: ", problem);
    return root;
}

}  // namespace tarrowin::journaljson
