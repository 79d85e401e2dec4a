// The journal's definition, data/JSON/Achievements.json, as the journal opens
// it: any bytes give a master list (perhaps empty) whose progress can be
// taken to its ends, scored, saved and read back the same.
#include <climits>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/JournalFuzz.h"
#include "game/journal/Journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::ClearSaveFolder();
    tw_fuzz::WriteData("JSON/Achievements.json", data, size);
    tw_fuzz::OpenJournal(tarrowin::JournalSettings{});
    // Progress to both ends of the range, as long play and a tool would.
    for (const tarrowin::AchievementPtr& a : tarrowin::Journal::achievementMaster) {
        tarrowin::Journal::Increment(*a, INT_MAX);
        tarrowin::Journal::Increment(*a, 1);
        tarrowin::Journal::Decrease(*a, INT_MAX);
    }
    tw_fuzz::SaveAndReadBack();
    return 0;
}
