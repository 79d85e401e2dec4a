/*
 * Shows a grant by restarting the pop-up's animation and filling in its icon and texts. The
 * animation supplies only the time: LateUpdate turns it into a slide amount through SlideAt and
 * sets the node's vertical position from that. Whenever the animation is not playing, the amount
 * is 0 and the pop-up waits at hiddenY.
 */
#include "game/journal/AchievementUIPopup.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Text.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/journal/JournalIcons.h"

namespace tarrowin {

namespace {
constexpr float kInEnd = 0.12f;     // of the animation: sliding in until here
constexpr float kOutStart = 0.86f;  // sliding out from here
}  // namespace

void AchievementUIPopup::Start() {
    if (!settings) settings = std::make_shared<JournalSettings>();
    animator = node().GetComponent<eng::AnimationPlayer>();
    // AchievementGranter plays this same audio source on a grant.
    if (auto* source = node().GetComponent<eng::AudioSource>()) source->SetClip(settings->grantAudioClip);
    if (eng::UIText* t = popupTitleText.Get()) t->color = settings->accentColor;
    if (eng::UIText* t = popupDescriptionText.Get()) t->color = {1, 1, 1, 1};
    if (auto* bg = node().GetComponent<eng::UIImage>()) bg->color = settings->baseColor;
    // Puts the pop-up at its hidden position straight away.
    LateUpdate();
}

float AchievementUIPopup::SlideAt(float t) {
    if (t <= 0 || t >= 1) return 0;
    // OutBack overshoots 1 before settling, so the pop-up dips a little past shownY on its way in.
    if (t < kInEnd) return eng::Evaluate(eng::Ease::OutBack, t / kInEnd);
    // Rescales the last stretch to 0..1: at t = 0.93 that is 0.5, InCubic gives 0.125 and the
    // slide is 0.875.
    if (t > kOutStart) return 1 - eng::Evaluate(eng::Ease::InCubic, (t - kOutStart) / (1 - kOutStart));
    return 1;
}

bool AchievementUIPopup::Showing() const {
    const eng::AnimationPlayer* a = animator.Get();
    return a && a->IsPlaying() && a->CurrentState() == kAnimation;
}

void AchievementUIPopup::LateUpdate() {
    // Showing is false without an animator, which guards the dereference.
    const float shown = Showing() ? SlideAt(animator->NormalizedTime()) : 0.0f;
    // With the default positions, a slide of 0 gives 260, 0.5 gives 45 and 1 gives -170.
    if (auto* r = node().GetComponent<eng::UIRect>()) r->anchoredPosition.y = hiddenY + (shownY - hiddenY) * shown;
}

void AchievementUIPopup::SetAchievementValues(const Achievement& a) {
    if (eng::AnimationPlayer* anim = animator.Get()) anim->Play(kAnimation, 0.0f);
    if (eng::UIImage* icon = achievementIconPopup.Get()) icon->sprite = journalicons::Get(a.trimmedIconPath);
    if (eng::UIText* t = popupTitleText.Get()) t->text = eng::Str(a.title, " completed!");
    if (eng::UIText* t = popupDescriptionText.Get()) t->text = a.description;
    LateUpdate();
}

void AchievementUIPopup::RemapReferences(const eng::CloneMap& map) {
    popupTitleText = map.Map(popupTitleText);
    popupDescriptionText = map.Map(popupDescriptionText);
    achievementIconPopup = map.Map(achievementIconPopup);
    animator = map.Map(animator);
}

}  // namespace tarrowin
