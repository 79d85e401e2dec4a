#pragma once
// Whole-file access for everything the game keeps on disk. A write either
// leaves the old content or the new content in place, never a mix, so a
// crash or a full disk cannot corrupt a save. Failures are logged as error
// lines and reported through the return value; nothing here throws.
// Does not own where files live: see DataFolder and Resources.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng::files {

// The whole content of a file; nullopt (and an error line) when it cannot be
// read, including when it does not exist.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file's content with `bytes` through a temporary file in the
// same folder that is synced and then renamed over the target.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// True when the file is gone afterwards (a missing file is not an error).
bool DeleteFile(const std::filesystem::path& path);

// Called after every write or delete that changed a file; the browser
// build copies its files to the page's persistent storage from here. Null
// for none.
using ChangeHook = void (*)(const std::filesystem::path& path);
void SetChangeHook(ChangeHook hook);

// True for an existing regular file (or a link to one).
bool FileExists(const std::filesystem::path& path);

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolder(const std::filesystem::path& path);

}  // namespace eng::files
