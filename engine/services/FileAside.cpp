/*
 * Tries numbered names beside the file until one is free and renames it to that; the first failed
 * rename ends the search.
 */
#include "engine/services/FileAside.h"

#include <system_error>

#include "engine/core/Text.h"

namespace eng::services {

std::optional<std::filesystem::path> KeepFileAside(const std::filesystem::path& file) {
    for (int n = 1; n <= 1000; ++n) {
        std::filesystem::path candidate = file;
        candidate += Str(".corrupt-", n);
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) continue;
        std::filesystem::rename(file, candidate, ec);
        if (ec) return std::nullopt;
        return candidate;
    }
    // Reached only when all 1000 names are taken.
    return std::nullopt;
}

}  // namespace eng::services
