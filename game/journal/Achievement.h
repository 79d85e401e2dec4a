#pragma once
// The journal's plain records: one achievement as the definition describes
// it, the definition's top-level object, and the save file's entries. Their
// JSON forms live beside them; reading never throws (the web build cannot
// catch) and a member missing or of the wrong kind takes the new record's
// default, with one warning naming the source.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/Texture.h"

namespace tarrowin {

struct Achievement {
    int id = 1;
    std::string title = "New achievement";
    eng::TextureRef icon;
    std::string iconPath;
    std::string trimmedIconPath;
    std::string description = "This is the description for your new achievement.";
    int value = 0;
    int neededValue = 25;
    bool displayAsPercentage = false;
    int points = 10;
    bool completed = false;
    bool secret = false;

    // A new record: the next id after the master list's achievements.
    Achievement();
    // Nothing in the game builds records this way; kept for tools. A
    // non-empty iconPath replaces `icon` by the drawn icon of that name.
    Achievement(int id, std::string title, eng::TextureRef icon, int value, std::string description, int neededValue,
                bool displayAsPercentage, int points, bool secret, std::string iconPath);
};

using AchievementPtr = std::shared_ptr<Achievement>;

struct AchievementCollection {
    std::vector<AchievementPtr> AchievementList;
};

struct AchievementProgressData {
    int id = 0;
    int value = 0;
    bool secret = false;
    AchievementProgressData() = default;
    AchievementProgressData(int id, int value, bool secret) : id(id), value(value), secret(secret) {}
};

struct AchievementProgressDataCollection {
    std::vector<AchievementProgressData> achievementProgressList;
};

// The definition's members by name. `sourceName` names the text in warnings.
AchievementCollection AchievementCollectionFromJson(const nlohmann::json& root, std::string_view sourceName);
// Members in the order the save file lists them: id, value, secret.
nlohmann::ordered_json ToJson(const AchievementProgressDataCollection& c);
// False (nothing filled) when the top level is not an object holding the
// "achievementProgressList" array; entries of the wrong shape are skipped.
bool ProgressFromJson(const nlohmann::json& root, std::string_view sourceName, AchievementProgressDataCollection& out);

}  // namespace tarrowin
