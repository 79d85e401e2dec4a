#pragma once
// Broken files the services read are never deleted: they are renamed beside
// themselves (name.corrupt-1, -2, ...), the way the stored preferences are.
#include <filesystem>
#include <optional>

namespace eng::services {

// The new name, or nullopt when the file could not be moved.
std::optional<std::filesystem::path> KeepFileAside(const std::filesystem::path& file);

}  // namespace eng::services
