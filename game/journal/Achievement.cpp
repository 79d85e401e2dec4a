/*
 * Converts parsed JSON into achievement records and progress entries, and progress back into JSON.
 * Kinds and ranges are tested before a value is read, so a bad member or entry costs a warning and
 * the rest is still used. Reading definitions also depends on Journal::achievementMaster, which
 * supplies the next default id and the ids already taken; it is only read here, so the records
 * returned are not yet part of it.
 */
#include "game/journal/Achievement.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/journal/Journal.h"
#include "game/journal/JournalIcons.h"

namespace tarrowin {
namespace {

using json = nlohmann::json;

// Reads member `key` into `out` when it is there and of the right kind; a
// member of another kind is reported once per record and left at the default.
struct MemberReader {
    const json& object;
    std::string_view source;
    int index;
    bool warned = false;

    void Wrong(const char* key, const char* wanted) {
        // The flag is shared by all members of the record, so only the first bad one is named;
        // later ones keep their defaults silently.
        if (warned) return;
        warned = true;
        eng::Log::Warning("Achievement ", index, " in ", source, ": \"", key, "\" is not ", wanted,
                          "; it keeps the default");
    }
    void Int(const char* key, int& out) {
        auto it = object.find(key);
        // An explicit null counts as a missing member and gives no warning.
        if (it == object.end() || it->is_null()) return;
        // The test is on the JSON kind as well as the size: 25 is taken, but 25.0 is a
        // floating-point number and is refused, as is 3000000000, which does not fit an int.
        if (it->is_number_integer() && it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX)
            out = int(it->get<int64_t>());
        else Wrong(key, "a whole number");
    }
    void Bool(const char* key, bool& out) {
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) return;
        if (it->is_boolean()) out = it->get<bool>();
        else Wrong(key, "true or false");
    }
    void Text(const char* key, std::string& out) {
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) return;
        if (it->is_string()) out = it->get<std::string>();
        else Wrong(key, "a text");
    }
};

}  // namespace

// Counts records rather than looking for the highest id: after 12 achievements the new one gets
// 13.
Achievement::Achievement() : id(int(Journal::achievementMaster.size()) + 1) {}

Achievement::Achievement(int id, std::string title, eng::TextureRef icon, int value, std::string description,
                         int neededValue, bool displayAsPercentage, int points, bool secret, std::string iconPath)
    : id(id),
      title(std::move(title)),
      icon(std::move(icon)),
      iconPath(std::move(iconPath)),
      description(std::move(description)),
      value(value),
      neededValue(neededValue),
      displayAsPercentage(displayAsPercentage),
      points(points),
      completed(value >= neededValue),
      secret(secret) {
    // The parameter of the same name has been moved from by now, so the member must be read
    // through this.
    if (!this->iconPath.empty()) this->icon = journalicons::Get(this->iconPath);
    eng::Log::Info(this->iconPath);
}

AchievementCollection AchievementCollectionFromJson(const json& root, std::string_view sourceName) {
    AchievementCollection out;
    const auto list = root.is_object() ? root.find("AchievementList") : root.end();
    if (!root.is_object() || list == root.end() || !list->is_array()) {
        eng::Log::Warning("The journal definition ", sourceName, " has no \"AchievementList\" array");
        return out;
    }
    int index = 0;
    for (const json& entry : *list) {
        if (!entry.is_object()) {
            eng::Log::Warning("Achievement ", index, " in ", sourceName, " is not an object; skipped");
            ++index;
            continue;
        }
        // The defaults of a new record, numbered after those read so far.
        auto a = std::make_shared<Achievement>();
        // The constructor counts the master list alone, so records accepted from this source are
        // added: 10 in the master list and 3 read so far give 14. An "id" member then replaces
        // this number, so it must be set before the reader runs.
        a->id = int(Journal::achievementMaster.size() + out.AchievementList.size()) + 1;
        // The reader keeps this entry's position while index moves on, which is why the warning
        // about a repeated id uses index - 1.
        MemberReader r{entry, sourceName, index++};
        r.Int("id", a->id);
        r.Text("title", a->title);
        r.Text("iconPath", a->iconPath);
        r.Text("description", a->description);
        r.Int("value", a->value);
        r.Int("neededValue", a->neededValue);
        r.Bool("displayAsPercentage", a->displayAsPercentage);
        r.Int("points", a->points);
        // Taken as written and not worked out from value and neededValue, unlike in the long
        // constructor.
        r.Bool("completed", a->completed);
        r.Bool("secret", a->secret);
        // The save file finds progress by id: a second record of one id
        // would take the first one's progress, and its own would be lost.
        const auto sameId = [&a](const AchievementPtr& b) { return b->id == a->id; };
        // Default ids are tested too: with an empty master list, a first record with id 2 and a
        // second without an id both have 2, and the second is skipped.
        if (std::any_of(out.AchievementList.begin(), out.AchievementList.end(), sameId) ||
            std::any_of(Journal::achievementMaster.begin(), Journal::achievementMaster.end(), sameId)) {
            eng::Log::Warning("Achievement ", index - 1, " in ", sourceName, " repeats the id ", a->id, "; skipped");
            continue;
        }
        out.AchievementList.push_back(std::move(a));
    }
    return out;
}

nlohmann::ordered_json ToJson(const AchievementProgressDataCollection& c) {
    // Created as an array so that an empty collection is written as [] and not null, which
    // ProgressFromJson would refuse.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AchievementProgressData& d : c.achievementProgressList)
        list.push_back({{"id", d.id}, {"value", d.value}, {"secret", d.secret}});
    return {{"achievementProgressList", std::move(list)}};
}

// Appends to `out` without clearing it, and returns true even when every entry was skipped; false
// speaks only of the top level.
bool ProgressFromJson(const json& root, std::string_view sourceName, AchievementProgressDataCollection& out) {
    const auto list = root.is_object() ? root.find("achievementProgressList") : root.end();
    if (!root.is_object() || list == root.end() || !list->is_array()) return false;
    auto whole = [](const json& v) {
        return v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    };
    int index = 0;
    for (const json& entry : *list) {
        // The order matters: indexing a constant JSON object by a missing key is undefined, so
        // contains comes first. Unlike in a definition, a null or wrong member here rejects the
        // whole entry, since a default could pass for real progress.
        const bool ok = entry.is_object() && entry.contains("id") && whole(entry["id"]) &&
                        (!entry.contains("value") || whole(entry["value"])) &&
                        (!entry.contains("secret") || entry["secret"].is_boolean());
        // A missing value becomes 0 and a missing secret false. The 64-bit default makes the
        // library read the number at that width, and the range test above lets it narrow to int
        // unchanged.
        if (ok)
            out.achievementProgressList.emplace_back(int(entry["id"].get<int64_t>()),
                                                     int(entry.value("value", int64_t(0))),
                                                     entry.value("secret", false));
        else eng::Log::Warning("Entry ", index, " of ", sourceName, " is not an achievement's progress; skipped");
        ++index;
    }
    return true;
}

}  // namespace tarrowin
