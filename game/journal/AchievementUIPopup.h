#pragma once
// The grant pop-up: slides down from the top edge with the achievement's
// icon, "<title> completed!" and its description, stays a moment, and slides
// back out. The slide follows the node's animation player, which plays
// "Achievement_Popup_Base_Animation" on real time so a pop-up during the
// frozen game-over screen still moves.
#include "engine/render/AnimationPlayer.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/journal/Achievement.h"
#include "game/journal/JournalSettings.h"

namespace tarrowin {

class AchievementUIPopup final : public eng::ComponentOf<AchievementUIPopup> {
public:
    static constexpr const char* kAnimation = "Achievement_Popup_Base_Animation";
    static constexpr float kSeconds = 4.0f;  // the state's length: in, stay, out

    JournalSettingsPtr settings;
    eng::Ref<eng::UIText> popupTitleText, popupDescriptionText;
    eng::Ref<eng::UIImage> achievementIconPopup;
    eng::Ref<eng::AnimationPlayer> animator;
    static constexpr float kHeight = 176;
    static constexpr float kShownY = -170;
    // How far down from the top edge of its canvas the pop-up reaches while
    // it rests in view: screens shown under it keep their text below that.
    static constexpr float kShownBottom = -kShownY + kHeight;

    // Where the pop-up rests while shown (under the run's clock), and where
    // it waits hidden above the top edge.
    float shownY = kShownY;
    float hiddenY = 260;

    void Start() override;
    void LateUpdate() override;
    void SetAchievementValues(const Achievement& achievement);
    void RemapReferences(const eng::CloneMap& map) override;

    // 0 hidden .. 1 fully in, at the animation's normalized time.
    static float SlideAt(float normalizedTime);
    bool Showing() const;
};

}  // namespace tarrowin
