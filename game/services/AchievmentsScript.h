#pragma once
// The games service's achievements: unlock (progress 100), add steps to an
// incremental one, open the service's achievements screen. As a component it
// initialises the service and starts a sign-in when it starts. The requests
// go to the service whether or not the player is signed in; their outcomes
// are ignored. No game event calls these yet: the game's own achievement
// list is the journal.
#include <string_view>

#include "engine/scene/Component.h"

namespace tarrowin {

class AchievmentsScript final : public eng::ComponentOf<AchievmentsScript> {
public:
    void Start() override;
    void SignIn();

    static void UnlockAchievement(std::string_view id);
    static void IncrementAchievement(std::string_view id, int stepsToIncrement);
    static void ShowAchievementsUI();
};

}  // namespace tarrowin
