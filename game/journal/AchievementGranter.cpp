/*
 * Ties the grant event to the node's audio source and pop-up: Start looks both up and subscribes,
 * and each later grant runs ShowAchievementGrant, which skips whichever of the two is missing or
 * already gone.
 */
#include "game/journal/AchievementGranter.h"

#include "engine/scene/Node.h"
#include "game/journal/AchievementEvents.h"
#include "game/journal/AchievementUIPopup.h"

namespace tarrowin {

void AchievementGranter::Start() {
    achievementPopup = node().GetComponent<AchievementUIPopup>();
    audioSource = node().GetComponent<eng::AudioSource>();
    eng::Ref<AchievementGranter> self = this;
    AchievementEvents::AchievementGranted.push_back([self](const Achievement& a) {
        if (AchievementGranter* g = self.Get()) g->ShowAchievementGrant(a);
    });
}

void AchievementGranter::ShowAchievementGrant(const Achievement& a) {
    if (eng::AudioSource* s = audioSource.Get()) s->Play();
    if (AchievementUIPopup* p = achievementPopup.Get()) p->SetAchievementValues(a);
}

}  // namespace tarrowin
