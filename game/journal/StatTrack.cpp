/*
 * Awake claims the single instance, makes sure there are settings and calls OpenJournal, which
 * sets the save place, fills the master list from a definition and then loads the save file over
 * it. From then on, each grant and the owner's destruction write the journal if auto-save is on.
 * The journal itself is static state in Journal and outlives this component.
 */
#include "game/journal/StatTrack.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "game/journal/AchievementEvents.h"
#include "game/journal/Journal.h"
#include "game/journal/JournalJson.h"

namespace tarrowin {

eng::Ref<StatTrack> StatTrack::Instance;

namespace {

// Replaces the collection, then hands the same achievement pointers to Journal::Create. It does
// not check whether the master list already has entries; OpenJournal does that before calling.
bool BuildFrom(const nlohmann::json& root, std::string_view source, AchievementCollection& achievements) {
    achievements = AchievementCollectionFromJson(root, source);
    for (const AchievementPtr& a : achievements.AchievementList) Journal::Create(a);
    return true;
}

}  // namespace

bool StatTrack::OpenJournal(const JournalSettings& settings, AchievementCollection& achievements,
                            bool keepBrokenSaveAside) {
    // The save place is set before any early return, so it follows the settings even when the
    // journal is already up or no definition is found.
    Journal::SaveName = settings.saveFileName + ".json";
    Journal::SavePath = eng::DataFolder::Get().string() + settings.saveDataPath;
    achievements = {};
    // The master list lives as long as the program: a journal brought up
    // again (a new loop in the same process) keeps what it holds.
    if (!Journal::achievementMaster.empty()) {
        // Neither the definition nor the save file is read again, so progress held in memory is
        // not replaced by older data from disk.
        achievements.AchievementList = Journal::achievementMaster;
        return true;
    }
    std::string_view source = "JSON/Achievements";
    std::optional<nlohmann::json> definition = journaljson::LoadResource(source, true);
    if (!definition) {
        source = "JSON/Demo-Achievements";
        definition = journaljson::LoadResource(source, true);
    }
    if (!definition) {
        eng::Log::Warning("Neither JSON/Achievements nor JSON/Demo-Achievements could be read; the journal is empty");
        return false;
    }
    BuildFrom(*definition, source, achievements);
    if (Journal::SaveExists()) Journal::Load(keepBrokenSaveAside);
    return true;
}

void StatTrack::Awake() {
    // A second instance leaves with owner_ still false, so it adds no listener and OnDestroy does
    // not save for it.
    if (Instance && Instance.Get() != this) return;
    Instance = this;
    owner_ = true;
    if (!settings) settings = JournalSettings::Load();
    OpenJournal(*settings, achievements);
    // The listener can outlive this component, so it captures a Ref and checks it instead of
    // holding a bare pointer.
    eng::Ref<StatTrack> self = this;
    AchievementEvents::AchievementGranted.push_back([self](const Achievement&) {
        if (StatTrack* s = self.Get(); s && s->settings && s->settings->autoSave) Journal::Save();
    });
}

void StatTrack::OnDestroy() {
    if (owner_ && settings && settings->autoSave) Journal::Save();
}

void StatTrack::BuildDatabaseFromJSON(std::string_view json) {
    std::string problem;
    // Text that does not parse leaves the collection and the master list as they were.
    const std::optional<nlohmann::json> root = journaljson::Parse(json, problem);
    if (!root) {
        eng::Log::Warning("The journal definition is unusable: ", problem);
        return;
    }
    BuildFrom(*root, "the journal definition", achievements);
}

}  // namespace tarrowin
