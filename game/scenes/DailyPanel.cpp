/*
 * Building the panel ends any daily run, hooks the menu's daily action to start today's, and makes
 * the button with its caption. A small component on that button keeps the caption current by
 * asking the daily functions for the day, level, best time and countdown.
 */
#include "game/scenes/DailyPanel.h"

#include <string>

#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/DailyRun.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/UIKit.h"

namespace tarrowin {

namespace {

// Rewrites the caption when the minute (or the day) turns, not every frame.
class DailyCaption final : public eng::ComponentOf<DailyCaption> {
public:
    eng::Ref<eng::UIText> text;

    void Start() override { Refresh(); }
    void Update() override {
        // Whole minutes are compared, so 119 seconds is minute 1 and 120 is minute 2. A day is a
        // whole number of minutes, so this catches the change of day too.
        if (daily::Now() / 60 != shownMinute_) Refresh();
    }

    void Refresh() {
        // Stored before the null check, so a missing text is tried again once a minute and not
        // every frame.
        shownMinute_ = daily::Now() / 60;
        eng::UIText* t = text.Get();
        if (!t) return;
        const daily::Date today = daily::Today();
        const std::optional<float> best = daily::BestOn(today);
        t->text = "Daily run: " + LoadLevelData(daily::LevelIndex(today)).name + "\nBest today " +
                  (best ? CustomStaticExtensions::FormatTime(*best) : std::string("-")) + "   Next in " +
                  daily::UntilText(daily::SecondsUntilNext());
    }

private:
    int64_t shownMinute_ = -1;
};

}  // namespace

eng::Node* BuildDailyPanel(eng::SceneGraph& g, eng::Node* view) {
    daily::End();
    // The date is read when the action runs, so a menu left open past midnight starts the new
    // day's run.
    MenuController::OnDaily = [] { return daily::Begin(daily::Today()); };
    // Laid out over the whole screen area, as the menu's other controls are
    // (the menu places it, under the level's column).
    eng::Node* area = uikit::Child(g, view, "Daily Run", {0, 0}, {1, 1});
    eng::Node* button = uikit::ActionButton(g, area, "Daily", "", {0.5f, 0.5f}, {760, 130}, {0, 0}, uikit::kInk, 40);
    eng::UIText* caption = button->GetComponentInChildren<eng::UIText>(true);
    if (caption) {
        caption->bestFit = true;
        // The size the button was made with becomes the upper limit, so best fit only shrinks a
        // long caption, down to 16.
        caption->maxFontSize = caption->fontSize;
        caption->minFontSize = 16;
    }
    button->AddComponentWith<DailyCaption>([&](DailyCaption& c) { c.text = caption; });
    return button;
}

}  // namespace tarrowin
