#pragma once
// The list panel: one row per achievement of the journal's master list, in
// its order, with the achievement score in the header. Shown and hidden by
// TogglePanel and its close button; the rows are built the first time it is
// shown and follow the journal's events afterwards. Scrolling is
// JournalScroll's, on the node that holds the rows.
#include <vector>

#include "engine/render/UIImage.h"
#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/journal/Achievement.h"
#include "game/journal/JournalSettings.h"

namespace tarrowin {

class AchievementUIElement;

class AchievementUIList final : public eng::ComponentOf<AchievementUIList> {
public:
    JournalSettingsPtr settings;
    eng::Ref<eng::UIImage> panelHeader, exitButton, scrollBackground, scrollFill;
    eng::Ref<eng::Node> listUIPanel;
    // Shown with the panel behind it: dims the screen, keeps taps and the
    // key focus off what lies under the list, and closes it when tapped.
    eng::Ref<eng::Node> backdrop;
    eng::Ref<eng::UIText> currentAchievementScore;
    bool isPanelActive = false;
    std::vector<eng::Ref<AchievementUIElement>> achievementUIObject;

    void Awake() override;
    void Start() override;

    void TogglePanel();
    void BuildStatListUI();
    void UpdateStatListData();
    void UpdateAchievementUIData(const Achievement& achievement);
    void UpdateScore(const Achievement& achievement);
    void ClearAchievementList();

    void RemapReferences(const eng::CloneMap& map) override;

private:
    void Hide();
    void Show(bool shown);
    std::string ScoreText() const;
};

}  // namespace tarrowin
