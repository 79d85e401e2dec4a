/*
 * Keeps one process-wide folder path, chosen from the environment on first use or given by Set,
 * and checks on each Get that the folder exists. File and LockFor both go through Get, so asking
 * for a path or a lock also creates the folder.
 */
#include "engine/storage/DataFolder.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace eng::DataFolder {
namespace {

std::filesystem::path g_folder;
bool g_reportedFailure = false;

std::filesystem::path DefaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative XDG paths are invalid by the XDG rules and must be ignored.
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "tarrowin";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share" / "tarrowin";
    return std::filesystem::path("tarrowin-data");
}

}  // namespace

// Clearing the flag lets a failure with the new folder be logged again.
void Set(const std::filesystem::path& path) {
    g_folder = path;
    g_reportedFailure = false;
}

// The reference is to the stored path itself, so a later Set changes what an earlier caller sees.
const std::filesystem::path& Get() {
    if (g_folder.empty()) g_folder = DefaultFolder();
    std::error_code ec;
    if (!std::filesystem::is_directory(g_folder, ec)) {
        std::error_code createError;
        std::filesystem::create_directories(g_folder, createError);
        if (!std::filesystem::is_directory(g_folder, ec) && !g_reportedFailure) {
            g_reportedFailure = true;
            Log::Error("Could not create the data folder ", g_folder.string(), ": ",
                       createError ? createError.message() : std::string("a file of that name is in the way"));
        }
    }
    return g_folder;
}

std::filesystem::path File(std::string_view name) { return Get() / name; }

std::shared_ptr<files::FolderLock> LockFor(const std::filesystem::path& file) {
    auto normal = [](const std::filesystem::path& p) {
        std::error_code ec;
        std::filesystem::path n = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
        if (ec) n = p.lexically_normal();
        // A path with a trailing slash has an empty last component; dropping it lets "a/b/" and
        // "a/b" compare equal.
        return n.has_filename() ? n : n.parent_path();
    };
    const std::filesystem::path data = normal(Get());
    const std::filesystem::path folder = normal(file).parent_path();
    // Compared component by component: /d/game/boards lies inside /d/game, but /d/game2 does not,
    // though its text begins the same.
    const auto [d, f] = std::mismatch(data.begin(), data.end(), folder.begin(), folder.end());
    if (d == data.end()) return files::FolderLock::Acquire(Get());
    return files::FolderLock::Acquire(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
}

}  // namespace eng::DataFolder
