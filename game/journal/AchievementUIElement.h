#pragma once
// One row of the list: icon, title, description, points and a progress bar
// with its value. A hidden achievement shows the settings' placeholder texts
// until it is completed or revealed.
#include <string>

#include "engine/render/UIImage.h"
#include "engine/render/UISlider.h"
#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/journal/Achievement.h"
#include "game/journal/JournalSettings.h"

namespace tarrowin {

class AchievementUIElement final : public eng::ComponentOf<AchievementUIElement> {
public:
    JournalSettingsPtr settings;
    eng::Ref<eng::UIText> titleText, descriptionText, valueText, rewardText;
    eng::Ref<eng::UISlider> valueSlider;
    eng::Ref<eng::UIImage> sliderFill, valueBackground, sliderBackground, iconImage;

    void Awake() override;
    void SetAchievementValues(const Achievement& achievement);
    void RemapReferences(const eng::CloneMap& map) override;

    // value / need x 100 in single precision, and its text ("33.33334%").
    static float Percentage(const Achievement& achievement);
    static std::string PercentageText(float percentage);
};

}  // namespace tarrowin
