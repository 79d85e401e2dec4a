#include "engine/storage/DataFolder.h"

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

void Set(const std::filesystem::path& path) {
    g_folder = path;
    g_reportedFailure = false;
}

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

}  // namespace eng::DataFolder
