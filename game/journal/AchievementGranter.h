#pragma once
// Announces each grant: the chime, then the pop-up on the same node.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/journal/Achievement.h"

namespace tarrowin {

class AchievementUIPopup;

class AchievementGranter final : public eng::ComponentOf<AchievementGranter> {
public:
    eng::Ref<AchievementUIPopup> achievementPopup;
    eng::Ref<eng::AudioSource> audioSource;

    void Start() override;
    void ShowAchievementGrant(const Achievement& achievement);
};

}  // namespace tarrowin
