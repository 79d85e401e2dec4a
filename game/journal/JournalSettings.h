#pragma once
// The journal's settings asset: where the save file goes and whether it is
// written on exit, and how the screens look (colours, hidden texts, the
// score's unit). The designer's values are in data/journal/JournalSettings.json;
// the row template and the grant sound are made in code and set by whoever
// builds the screens.
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/MathTypes.h"
#include "engine/render/TextAnchor.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class AchievementUIElement;

struct JournalSettings {
    // --- storage
    std::string saveDataPath = "/journal/";
    std::string saveFileName = "achievements";
    bool autoSave = true;

    // --- screens
    eng::Ref<AchievementUIElement> achievementUIElement;
    eng::AudioClipPtr grantAudioClip;
    std::string achievementPointValueName = "points";
    eng::Color baseColor{0.10f, 0.14f, 0.21f, 1};
    eng::Color accentColor{0.98f, 0.76f, 0.26f, 1};
    eng::Color progressBarColor{0.40f, 0.72f, 0.36f, 1};
    eng::Color progressBarCompleteColor{0.98f, 0.76f, 0.26f, 1};
    eng::Color progressBarBackgroundColor{0.05f, 0.07f, 0.11f, 1};
    eng::Color exitButtonColor{0.86f, 0.36f, 0.30f, 1};
    eng::Color valueBackgroundColor{0, 0, 0, 0.55f};  // stored, not read
    eng::Color altRowShading{0, 0, 0, 1};             // stored, not read
    eng::TextAnchor secretTextAlignment = eng::TextAnchor::MiddleCenter;
    std::string hiddenAchievementTitle = "Hidden achievement";
    std::string hiddenAchievementDescription = "Keep playing to find out.";
    eng::Color progressBarSecretiveColor{0.30f, 0.33f, 0.40f, 1};
    eng::Color secretValueBackgroundColor{0.20f, 0.22f, 0.28f, 0.55f};
    bool secretShowReward = true;

    eng::Color ValueBackgroundColor() const { return {baseColor.x, baseColor.y, baseColor.z, 0.55f}; }
    eng::Color AltRowShading() const {
        return {0.85f * baseColor.x, 0.85f * baseColor.y, 0.85f * baseColor.z, 1};
    }

    // The asset by resource name; a missing or broken one logs and gives the
    // defaults above, a member of the wrong kind keeps its default.
    static std::shared_ptr<JournalSettings> Load(std::string_view resourceName = kResourceName);
    static constexpr std::string_view kResourceName = "journal/JournalSettings";
};

using JournalSettingsPtr = std::shared_ptr<JournalSettings>;

}  // namespace tarrowin
