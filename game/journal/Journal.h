#pragma once
// The journal's store: one master list of achievements for the whole run of
// the program, operations that add to, take from, set and reveal progress,
// lookups, the score, and the save file (indented JSON in the data folder,
// written whole or not at all). Completion and grants are decided by
// AchievementController; listeners hear about changes through
// AchievementEvents. The definition is read by StatTrack, not here.
#include <string>
#include <string_view>
#include <vector>

#include "game/journal/Achievement.h"

namespace tarrowin {

class Journal {
public:
    // Only ever appended to, shared by every scene.
    static std::vector<AchievementPtr> achievementMaster;
    // The save file is SavePath + SaveName, joined as they stand.
    static std::string SavePath;
    static std::string SaveName;

    static void Create(AchievementPtr stat);

    static void Increment(int id, int amount);
    static void Increment(std::string_view title, int amount);
    static void Increment(Achievement& achievement, int amount);
    static void Decrease(int id, int amount);
    static void Decrease(std::string_view title, int amount);
    static void Decrease(Achievement& achievement, int amount);
    static void SetValue(int id, int value, bool secret, bool triggerGrant);
    static void SetValue(std::string_view title, int value, bool secret, bool triggerGrant);
    static void SetValue(Achievement& achievement, int value, bool secret, bool triggerGrant);
    static void Unhide(Achievement& achievement);

    // Null (with a warning) when no achievement has that id or exact title.
    static Achievement* GetAchievement(int id);
    static Achievement* GetAchievement(std::string_view title);
    // 0 for one that does not exist (after the lookup's warning).
    static float GetAchievementValue(int id);
    static float GetAchievementValue(std::string_view title);
    static int GetAchievementScore();

    // False when the file could not be written (already logged).
    static bool Save();
    // A file that cannot be read as a save is moved aside with one warning
    // and the journal keeps what it holds (the definition's values). A
    // reader that must not touch the file (the journal tool) only warns.
    static void Load(bool keepBrokenAside = true);
    static bool SaveExists();
    static void DeleteSave();
    static void ResetAllStats();

    static std::string SaveFile() { return SavePath + SaveName; }

    // Empties the master list and the score; tests and tools start over with it.
    static void ResetForTests();
};

}  // namespace tarrowin
