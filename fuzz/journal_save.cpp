// The journal's save file (journal/achievements.json in the data folder)
// under the shipped definition: any bytes are progress or a file kept aside,
// and what loads can be added to, saved and read back the same.
#include <climits>

#include "fuzz/FuzzSupport.h"
#include "fuzz/JournalFuzz.h"
#include "game/journal/Journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::ClearSaveFolder();
    tw_fuzz::CopyShipped("JSON/Achievements.json");
    tw_fuzz::WriteSave("journal/achievements.json", data, size);
    tw_fuzz::OpenJournal(tarrowin::JournalSettings{});
    for (const tarrowin::AchievementPtr& a : tarrowin::Journal::achievementMaster) {
        tarrowin::Journal::Increment(*a, 1);
        tarrowin::Journal::Increment(*a, INT_MAX);
        tarrowin::Journal::Decrease(*a, 1);
    }
    tw_fuzz::SaveAndReadBack();
    return 0;
}
