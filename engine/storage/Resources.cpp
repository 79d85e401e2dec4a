/*
 * Maps resource names to files under one root folder. The root is worked out on first use and
 * cached in g_root, while g_looked keeps the places tried so that RootFound can name them. Find
 * builds on Root, and LoadText on Find.
 */
#include "engine/storage/Resources.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace eng::Resources {
namespace {

std::filesystem::path g_root;
std::string g_looked;  // where DefaultRoot looked, for the error

std::filesystem::path DefaultRoot() {
    // A variable that is set but empty counts as unset. Its folder is taken unchecked; RootFound
    // is what tells whether it exists.
    if (const char* env = std::getenv("TW_DATA_ROOT"); env && env[0] != '\0') {
        g_looked = Str("$TW_DATA_ROOT (", env, ")");
        return env;
    }
    std::error_code ec;
    g_looked.clear();
    // Installed builds carry data/ beside the binary; a developer runs from the
    // source folder.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // /proc/self/exe exists on Linux; where it can't be read, only the working folder is tried.
    if (!ec) {
        std::filesystem::path beside = exe.parent_path() / "data";
        if (std::filesystem::is_directory(beside, ec)) return beside;
        g_looked = beside.string() + ", ";
    }
    std::filesystem::path here = std::filesystem::absolute("data", ec);
    g_looked += (ec ? std::filesystem::path("data") : here).string();
    return std::filesystem::path("data");
}

}  // namespace

void SetRoot(const std::filesystem::path& root) {
    g_root = root;
    // Drops the places from an earlier default search, so RootFound reports this root instead.
    g_looked.clear();
}

const std::filesystem::path& Root() {
    if (g_root.empty()) g_root = DefaultRoot();
    return g_root;
}

bool RootFound(std::string& where) {
    // Must run before g_looked is read, since the first call to Root is what fills it.
    const std::filesystem::path& root = Root();
    std::error_code ec;
    if (std::filesystem::is_directory(root, ec)) return true;
    where = g_looked.empty() ? root.string() : g_looked;
    return false;
}

std::optional<std::filesystem::path> Find(std::string_view name, std::initializer_list<std::string_view> extensions) {
    const std::filesystem::path base = Root() / name;
    for (std::string_view ext : extensions) {
        std::filesystem::path candidate = base;
        // Adds to the name and replaces nothing: "a.b" is tried as "a.b.json".
        candidate += ext;
        if (files::FileExists(candidate)) return candidate;
    }
    std::string tried;
    for (std::string_view ext : extensions) {
        if (!tried.empty()) tried += ", ";
        tried += ext.empty() ? std::string_view("no extension") : ext;
    }
    Log::Error("Resource \"", name, "\" not found in ", Root().string(), " (tried ", tried, ")");
    return std::nullopt;
}

std::optional<std::string> LoadText(std::string_view name) {
    auto path = Find(name);
    if (!path) return std::nullopt;
    return files::ReadWholeFile(*path);
}

}  // namespace eng::Resources
