#pragma once
// The app's persistent data folder: where the stored preferences, the journal
// save file and shared screenshots live. Defaults to $XDG_DATA_HOME/tarrowin,
// else $HOME/.local/share/tarrowin; tests point it elsewhere with Set.
// Created whenever it is asked for and missing. Does not own what goes in it.
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/storage/Files.h"

namespace eng::DataFolder {

// An empty path goes back to the default.
void Set(const std::filesystem::path& path);
// The folder, created if missing. A folder that cannot be created is logged
// once per Set and still returned, so later writes fail with their own line.
const std::filesystem::path& Get();
// Get() / name.
std::filesystem::path File(std::string_view name);

// The one writer's lock for `file`: the data folder's (the one the stored
// preferences take) when the file lies inside it, else its own folder's.
// Null when another copy of the game holds it: that copy's files are read,
// never written.
std::shared_ptr<files::FolderLock> LockFor(const std::filesystem::path& file);

}  // namespace eng::DataFolder
