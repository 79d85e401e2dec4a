#pragma once
// Designer data loaded by name: "JSON/Achievements" is the first of
// <root>/JSON/Achievements.json, .txt or the bare name that exists. The root
// is $TW_DATA_ROOT when set, else a data/ folder next to the executable, else
// data/ in the working folder. Read-only; saves go to DataFolder.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace eng::Resources {

// An empty path goes back to the default.
void SetRoot(const std::filesystem::path& root);
const std::filesystem::path& Root();

// Whether the root is a folder. When it is not, `where` says every place that
// was looked in, for an error that stops the game: built-in stand-ins for
// the designer data would play a different game and store its best times
// under the real keys.
bool RootFound(std::string& where);

// The file a name resolves to, trying each extension in order ("" is the
// bare name). Logs an error naming the resource and the folder when none exists.
std::optional<std::filesystem::path> Find(std::string_view name,
                                          std::initializer_list<std::string_view> extensions = {".json", ".txt", ""});

// The text of a resource; nullopt (logged) when missing or unreadable.
std::optional<std::string> LoadText(std::string_view name);

}  // namespace eng::Resources
