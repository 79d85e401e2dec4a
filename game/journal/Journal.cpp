/*
 * Keeps the achievements in memory and moves their progress to and from the save file. The id and
 * title overloads look an achievement up and pass it to the overload taking a reference, which
 * changes the value, lets AchievementController decide on completion where that applies, and
 * raises the change event last, so listeners see the settled state. Save and Load carry only id,
 * value and secret; completion is worked out again from the value. Achievements must be created
 * before Load, which can only fill in entries that exist.
 */
#include "game/journal/Journal.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "game/journal/AchievementController.h"
#include "game/journal/AchievementEvents.h"
#include "game/journal/JournalIcons.h"
#include "game/journal/JournalJson.h"

namespace tarrowin {

std::vector<AchievementPtr> Journal::achievementMaster;
// Needs its closing separator: "data" and "j.json" would join to "dataj.json", beside the folder
// that Save creates.
std::string Journal::SavePath;
std::string Journal::SaveName;

namespace {

// A save that cannot be used is never deleted: it may be the only copy of a
// player's progress.
void KeepAside(const std::string& file, const std::string& problem) {
    std::filesystem::path aside;
    std::error_code ec;
    // Takes the first free number, so earlier copies are not overwritten: with -1 and -2 present
    // the file becomes -3.
    for (int n = 1; n <= 1000 && aside.empty(); ++n) {
        std::filesystem::path candidate = file + ".corrupt-" + std::to_string(n);
        if (!std::filesystem::exists(candidate, ec)) aside = candidate;
    }
    // With all 1000 names taken, an error is set by hand so that the warning below reports it like
    // a failed rename.
    if (aside.empty()) ec = std::make_error_code(std::errc::file_exists);
    else std::filesystem::rename(file, aside, ec);
    if (ec)
        eng::Log::Warning("The journal save file ", file, " is unusable (", problem,
                          "); it could not be moved aside (", ec.message(),
                          ") and the journal starts from its definition");
    else
        eng::Log::Warning("The journal save file ", file, " is unusable (", problem, "); kept aside as ",
                          aside.string(), " and the journal starts from its definition");
}

// One writer per data folder, as for the stored preferences: the copy of the
// game that holds the folder's lock saves the journal; a second one reads it
// and writes nothing, or each would write over the other's progress.
bool MayWrite(const std::string& file) {
    static std::string claimedFor;
    static std::shared_ptr<eng::files::FolderLock> lock;
    // The lock is asked for once per path and held in the static. A refusal is remembered as well:
    // this copy stays read-only for that path and warns once, not on every save. A different path
    // replaces the lock.
    if (claimedFor != file) {
        claimedFor = file;
        lock = eng::DataFolder::LockFor(file);
        if (!lock)
            eng::Log::Warning("Another copy of the game is using the data folder of ", file,
                              "; this one reads the journal but saves nothing (progress made here is not kept).");
    }
    return lock != nullptr;
}

// A value stops at the ends of its range: a save may hold any int.
int SaturatedSum(int value, int64_t amount) {
    // The sum is made in 64 bits, where two ints cannot overflow: 2147483647 plus 5 is clamped
    // back to 2147483647.
    return int(std::clamp<int64_t>(int64_t(value) + amount, INT32_MIN, INT32_MAX));
}

// The lookups of Increment and Decrease add a line saying what to check.
Achievement* FindForProgress(int id) {
    Achievement* a = Journal::GetAchievement(id);
    if (!a) eng::Log::Warning("Achievement ", id, " could not be found. Double check your IDs in the Journal Manager.");
    return a;
}

Achievement* FindForProgress(std::string_view title) {
    Achievement* a = Journal::GetAchievement(title);
    if (!a)
        eng::Log::Warning("Achievement ", title,
                          " could not be found. Make sure the achievement title matches the data in Journal Manager");
    return a;
}

}  // namespace

void Journal::Create(AchievementPtr stat) {
    if (!stat) return;
    achievementMaster.push_back(stat);
    // The list shares this object, so the trimmed path also reaches the entry just added.
    stat->trimmedIconPath = journalicons::TrimIconPath(stat->iconPath);
}

// A linear search in which the first match wins; Create does not check for duplicate ids or
// titles.
Achievement* Journal::GetAchievement(int id) {
    for (const AchievementPtr& a : achievementMaster)
        if (a->id == id) return a.get();
    eng::Log::Warning("Stat ", id, " doesn't exist!");
    return nullptr;
}

Achievement* Journal::GetAchievement(std::string_view title) {
    for (const AchievementPtr& a : achievementMaster)
        if (a->title == title) return a.get();
    eng::Log::Warning("Stat \"", title, "\" doesn't exist!");
    return nullptr;
}

// A float holds whole numbers exactly only up to 16777216; larger values may come back rounded.
float Journal::GetAchievementValue(int id) {
    const Achievement* a = GetAchievement(id);
    return a ? float(a->value) : 0.0f;
}

float Journal::GetAchievementValue(std::string_view title) {
    const Achievement* a = GetAchievement(title);
    return a ? float(a->value) : 0.0f;
}

int Journal::GetAchievementScore() { return AchievementController::CurrentAchievementScore; }

void Journal::Increment(int id, int amount) {
    if (Achievement* a = FindForProgress(id)) Increment(*a, amount);
}

void Journal::Increment(std::string_view title, int amount) {
    if (Achievement* a = FindForProgress(title)) Increment(*a, amount);
}

void Journal::Increment(Achievement& achievement, int amount) {
    // Once the value has reached the need, further increments are dropped without a completion
    // check or an event.
    if (achievement.value >= achievement.neededValue) return;
    achievement.value = SaturatedSum(achievement.value, amount);
    // Runs before the event, so the list redraws the row with its final value and completion.
    AchievementController::CheckForCompletion(achievement);
    AchievementEvents::OnAchievementValueChanged(achievement);
}

void Journal::Decrease(int id, int amount) {
    if (Achievement* a = FindForProgress(id)) Decrease(*a, amount);
}

void Journal::Decrease(std::string_view title, int amount) {
    if (Achievement* a = FindForProgress(title)) Decrease(*a, amount);
}

void Journal::Decrease(Achievement& achievement, int amount) {
    // The amount is widened before it is negated, because -2147483648 has no positive counterpart
    // in int. At 0 or below the value stays, but the check and the event still follow.
    if (achievement.value > 0) achievement.value = SaturatedSum(achievement.value, -int64_t(amount));
    AchievementController::CheckForCompletion(achievement);
    AchievementEvents::OnAchievementValueChanged(achievement);
}

void Journal::SetValue(int id, int value, bool secret, bool triggerGrant) {
    if (Achievement* a = GetAchievement(id)) SetValue(*a, value, secret, triggerGrant);
}

void Journal::SetValue(std::string_view title, int value, bool secret, bool triggerGrant) {
    if (Achievement* a = GetAchievement(title)) SetValue(*a, value, secret, triggerGrant);
}

void Journal::SetValue(Achievement& achievement, int value, bool secret, bool triggerGrant) {
    achievement.secret = secret;
    achievement.value = value;
    // With a grant asked for, an achievement this value completes is granted
    // (points, pop-up) before it is simply marked, or it would never be.
    if (triggerGrant) AchievementController::CheckForCompletion(achievement);
    // Without triggerGrant this marks completion silently: no points, no pop-up. Load relies on
    // that, so restored achievements are not announced again.
    if (achievement.value >= achievement.neededValue) achievement.completed = true;
    AchievementEvents::OnAchievementValueChanged(achievement);
}

void Journal::Unhide(Achievement& achievement) {
    achievement.secret = false;
    AchievementEvents::OnAchievementValueChanged(achievement);
}

bool Journal::Save() {
    AchievementProgressDataCollection data;
    data.achievementProgressList.reserve(achievementMaster.size());
    for (const AchievementPtr& a : achievementMaster) data.achievementProgressList.emplace_back(a->id, a->value, a->secret);
    // The replace handler makes dump substitute bytes that are not valid UTF-8 instead of
    // throwing.
    const std::string text = ToJson(data).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // Checked before the folder and the file are touched, so a second copy of the game changes
    // neither.
    if (!MayWrite(SaveFile())) return false;
    if (!eng::files::CreateFolder(SavePath)) {
        eng::Log::Error("The journal could not make the folder ", SavePath, " for its save file");
        return false;
    }
    return eng::files::WriteWholeFile(SaveFile(), text);
}

bool Journal::SaveExists() { return eng::files::FileExists(SaveFile()); }

void Journal::DeleteSave() {
    // The lock is only asked for when there is a file to delete.
    if (SaveExists() && MayWrite(SaveFile())) eng::files::DeleteFile(SaveFile());
}

void Journal::Load(bool keepBrokenAside) {
    if (!SaveExists()) return;
    const std::string file = SaveFile();
    const std::optional<std::string> text = eng::files::ReadWholeFile(file);
    if (!text) return;  // already logged; the file stays where it is
    std::string problem;
    const std::optional<nlohmann::json> root = journaljson::Parse(*text, problem);
    AchievementProgressDataCollection data;
    if (root && !ProgressFromJson(*root, file, data)) problem = "it holds no \"achievementProgressList\" array";
    // Nothing has been applied at this point, so an unusable file leaves the achievements as they
    // were.
    if (!problem.empty()) {
        if (keepBrokenAside && MayWrite(file)) KeepAside(file, problem);
        else eng::Log::Warning("The journal save file ", file, " is unusable (", problem, ")");
        return;
    }
    // A saved id that no longer exists is skipped with the lookup's warning. Completion follows
    // the current need: a saved 10 completes a need of 10, but does not complete one since raised
    // to 20.
    for (const AchievementProgressData& d : data.achievementProgressList) SetValue(d.id, d.value, d.secret, false);
}

void Journal::ResetAllStats() {
    for (const AchievementPtr& a : achievementMaster) {
        a->value = 0;
        a->completed = false;
    }
    // Writes the zeros out at once, so that a later Load does not bring the old progress back.
    // Secret flags are kept as they are.
    Save();
}

// Leaves the save path, the save name and the event subscribers alone;
// AchievementEvents::ClearSubscribers drops the latter.
void Journal::ResetForTests() {
    achievementMaster.clear();
    AchievementController::CurrentAchievementScore = 0;
}

}  // namespace tarrowin
