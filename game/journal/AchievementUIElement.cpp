/*
 * Fills one list row from an achievement. Awake makes sure there are settings and paints the fixed
 * colours; SetAchievementValues then writes everything that depends on the achievement and can be
 * called again whenever it changes. It reads the settings without a check, so Awake must have run
 * or settings must have been assigned before it. Missing texts and images are skipped one by one.
 */
#include "game/journal/AchievementUIElement.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Text.h"
#include "engine/scene/Node.h"
#include "game/journal/JournalFeed.h"
#include "game/journal/JournalIcons.h"

namespace tarrowin {

void AchievementUIElement::Awake() {
    if (!settings) settings = std::make_shared<JournalSettings>();
    if (eng::UIText* t = titleText.Get()) t->color = settings->accentColor;
    if (eng::UIText* t = rewardText.Get()) t->color = settings->accentColor;
    if (auto* bg = node().GetComponent<eng::UIImage>()) bg->color = settings->baseColor;
}

float AchievementUIElement::Percentage(const Achievement& a) {
    // A need of 0 or less is met from the start.
    if (a.neededValue <= 0) return 100.0f;
    // The result is not clamped: 3 of 2 gives 150, and a negative value gives a negative
    // percentage.
    return float(a.value) / float(a.neededValue) * 100.0f;
}

std::string AchievementUIElement::PercentageText(float p) {
    char buffer[32];
    // Seven significant digits hide single-precision noise, and %g drops trailing zeros: 3 of 10
    // comes out of Percentage as about 30.000002 and is written as "30%".
    std::snprintf(buffer, sizeof buffer, "%.7g%%", double(p));
    return buffer;
}

void AchievementUIElement::SetAchievementValues(const Achievement& a) {
    if (eng::UIImage* icon = iconImage.Get()) icon->sprite = journalicons::Get(a.trimmedIconPath);
    eng::UIText* title = titleText.Get();
    eng::UIText* description = descriptionText.Get();
    eng::UIText* value = valueText.Get();
    eng::UIText* reward = rewardText.Get();
    eng::UIImage* fill = sliderFill.Get();
    eng::UIImage* track = sliderBackground.Get();
    eng::UIImage* valueBack = valueBackground.Get();
    // Completion outweighs secrecy. Both branches set the same texts, alignments and colours, so a
    // row that changes from hidden to shown keeps nothing of its placeholder look; a property set
    // in only one of them would linger.
    if (!a.secret || a.completed) {
        const float p = Percentage(a);
        if (title) title->text = a.title;
        if (description) description->text = a.description;
        if (reward) reward->text = eng::ToText(a.points);
        // A counter (a need no play reaches) shows its count alone.
        if (value)
            value->text = a.neededValue == JournalFeed::kUnbounded ? eng::ToText(a.value)
                          : a.displayAsPercentage                  ? PercentageText(p)
                                                                   : eng::Str(a.value, "/", a.neededValue);
        if (eng::UISlider* s = valueSlider.Get()) s->SetValueWithoutNotify(p);
        if (title) title->alignment = eng::TextAnchor::MiddleLeft;
        if (description) description->alignment = eng::TextAnchor::MiddleLeft;
        if (valueBack) valueBack->color = settings->ValueBackgroundColor();
        if (fill) fill->color = a.completed ? settings->progressBarCompleteColor : settings->progressBarColor;
        if (track) track->color = settings->progressBarBackgroundColor;
    } else {
        if (title) title->text = settings->hiddenAchievementTitle;
        if (description) description->text = settings->hiddenAchievementDescription;
        if (reward) reward->text = settings->secretShowReward ? eng::ToText(a.points) : std::string();
        if (value) value->text.clear();
        if (valueBack) valueBack->color = settings->secretValueBackgroundColor;
        if (title) title->alignment = settings->secretTextAlignment;
        if (description) description->alignment = settings->secretTextAlignment;
        if (track) track->color = settings->progressBarSecretiveColor;
        // The slider keeps its last value here; giving fill and track the same colour is what
        // keeps a secret's progress from showing.
        if (fill) fill->color = settings->progressBarSecretiveColor;
    }
}

// AchievementUIList makes its rows by cloning a template. Each reference is mapped to the clone's
// own part, or a row would write into the template's texts and images; a new Ref member needs a
// line here too.
void AchievementUIElement::RemapReferences(const eng::CloneMap& map) {
    titleText = map.Map(titleText);
    descriptionText = map.Map(descriptionText);
    valueText = map.Map(valueText);
    rewardText = map.Map(rewardText);
    valueSlider = map.Map(valueSlider);
    sliderFill = map.Map(sliderFill);
    valueBackground = map.Map(valueBackground);
    sliderBackground = map.Map(sliderBackground);
    iconImage = map.Map(iconImage);
}

}  // namespace tarrowin
