/*
 * Adds up unscaled frame time and shows it as a share of the stretched loading duration: in an 8
 * second load, 4 seconds give 4 / 8.2, about 0.49.
 */
#include "game/snake/LoadingBarFiller.h"

#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "game/snake/CountdownText.h"

namespace tarrowin {

void LoadingBarFiller::Awake() {
    if (!image) image = GetNode()->GetComponent<eng::UIImage>();
}

void LoadingBarFiller::Update() {
    time += eng::Time::UnscaledDeltaTime();
    if (eng::UIImage* bar = image.Get()) bar->fillAmount = time / (CountdownText::LoadingDuration() * kBarScale);
}

void LoadingBarFiller::RemapReferences(const eng::CloneMap& map) { image = map.Map(image); }

}  // namespace tarrowin
