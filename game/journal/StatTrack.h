#pragma once
// Brings the journal up when it is created: the save file's place from the
// settings, the master list from the definition ("JSON/Achievements", else
// "JSON/Demo-Achievements"), then the save file. With auto-save on it saves
// when destroyed and after every grant, so a closed browser tab loses
// nothing. One per run: a second one finds the journal already up and does
// nothing, so the definitions are never appended twice.
#include <string_view>

#include "engine/scene/Component.h"
#include "game/journal/Achievement.h"
#include "game/journal/JournalSettings.h"

namespace tarrowin {

class StatTrack final : public eng::ComponentOf<StatTrack> {
public:
    static eng::Ref<StatTrack> Instance;

    JournalSettingsPtr settings;
    AchievementCollection achievements;

    void Awake() override;
    void OnDestroy() override;

    // Fills the master list from definition text.
    void BuildDatabaseFromJSON(std::string_view json);

    // The creation steps without a scene (the journal tool): save place,
    // definition, save file. The definition is read and the save loaded only
    // while the master list is empty. False when no definition could be read.
    static bool OpenJournal(const JournalSettings& settings, AchievementCollection& achievements,
                            bool keepBrokenSaveAside = true);

private:
    bool owner_ = false;
};

}  // namespace tarrowin
