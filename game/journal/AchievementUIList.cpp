/*
 * Builds and refreshes the journal's list panel. Start clears the score, creates the rows from the
 * master list, adding up the points of completed achievements, and only then subscribes to value
 * changes and grants. From there a value change redraws the matching row and a grant rewrites the
 * score text. Row i always stands for master entry i, and the refresh methods depend on that
 * pairing.
 */
#include "game/journal/AchievementUIList.h"

#include "engine/core/Log.h"
#include "engine/render/UIButton.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"
#include "game/journal/AchievementController.h"
#include "game/journal/AchievementEvents.h"
#include "game/journal/AchievementUIElement.h"
#include "game/journal/Journal.h"

namespace tarrowin {

void AchievementUIList::Awake() {
    if (!settings) settings = std::make_shared<JournalSettings>();
    const eng::Color base = settings->baseColor;
    if (auto* own = node().GetComponent<eng::UIImage>()) own->color = base;
    if (eng::UIImage* i = panelHeader.Get()) i->color = base;
    if (eng::UIImage* i = scrollBackground.Get()) i->color = base;
    if (eng::UIImage* i = scrollFill.Get()) i->color = base * 1.25f;
    if (eng::UIImage* i = exitButton.Get()) i->color = settings->exitButtonColor;
}

void AchievementUIList::Start() {
    // The score is static and outlives this list, while BuildStatListUI adds to it; without the
    // reset a second list would count the same points again.
    AchievementController::CurrentAchievementScore = 0;
    Show(true);
    BuildStatListUI();
    eng::Ref<AchievementUIList> self = this;
    AchievementEvents::AchievementValueChanged.push_back([self](const Achievement& a) {
        if (AchievementUIList* l = self.Get()) l->UpdateAchievementUIData(a);
    });
    AchievementEvents::AchievementGranted.push_back([self](const Achievement& a) {
        if (AchievementUIList* l = self.Get()) l->UpdateScore(a);
    });
    // Written after the build, since the build is what adds up the score.
    if (eng::UIText* t = currentAchievementScore.Get()) t->text = ScoreText();
    auto hide = [self] {
        if (AchievementUIList* l = self.Get()) l->Hide();
    };
    // The button is found by its node's name, so renaming that node leaves the panel without this
    // way to close.
    if (eng::Node* close = node().FindChild("Close_Button"))
        if (auto* b = close->GetComponent<eng::UIButton>()) b->AddListener(hide);
    if (eng::Node* back = backdrop.Get())
        if (auto* b = back->GetComponent<eng::UIButton>()) b->AddListener(hide);
}

void AchievementUIList::Show(bool shown) {
    node().SetActive(shown);
    if (eng::Node* back = backdrop.Get()) back->SetActive(shown);
}

void AchievementUIList::Hide() {
    Show(false);
    // Keeps the flag in step with the panel. Otherwise the next TogglePanel would turn true into
    // false and hide a panel that is already hidden.
    isPanelActive = false;
}

void AchievementUIList::TogglePanel() {
    isPanelActive = !isPanelActive;
    Show(isPanelActive);
}

void AchievementUIList::BuildStatListUI() {
    eng::SceneGraph* g = eng::SceneGraph::Current();
    const AchievementUIElement* row = settings ? settings->achievementUIElement.Get() : nullptr;
    if (!g || !row) {
        eng::Log::Warning("The journal's list has no row template; it stays empty");
    } else {
        for (const AchievementPtr& a : Journal::achievementMaster) {
            eng::Node* n = g->Instantiate(*row->GetNode(), listUIPanel.Get());
            n->SetActive(true);
            // Added even if the clone has no row component: the empty Ref holds the place, so
            // later rows keep the index of their achievement.
            achievementUIObject.push_back(n->GetComponent<AchievementUIElement>());
            // Loading a save marks achievements completed without adding points, so those points
            // enter the score here.
            if (a->completed) AchievementController::CurrentAchievementScore += a->points;
        }
    }
    UpdateStatListData();
    AchievementEvents::OnJournalReady();
}

void AchievementUIList::UpdateStatListData() {
    const auto& master = Journal::achievementMaster;
    // Stops at the shorter list: achievements created after the build have no row, and without a
    // template there are no rows at all.
    for (size_t i = 0; i < achievementUIObject.size() && i < master.size(); ++i) {
        AchievementUIElement* row = achievementUIObject[i].Get();
        if (!row) continue;
        row->SetAchievementValues(*master[i]);
        // Rows 0, 2, 4 and so on get the alternate shade. SetAchievementValues does not set the
        // row's own background, so the stripes survive later updates.
        if (i % 2 == 0)
            if (auto* bg = row->node().GetComponent<eng::UIImage>()) bg->color = settings->AltRowShading();
    }
}

void AchievementUIList::UpdateAchievementUIData(const Achievement& achievement) {
    const auto& master = Journal::achievementMaster;
    for (size_t i = 0; i < master.size() && i < achievementUIObject.size(); ++i)
        if (master[i]->id == achievement.id)
            if (AchievementUIElement* row = achievementUIObject[i].Get()) row->SetAchievementValues(achievement);
}

std::string AchievementUIList::ScoreText() const {
    return eng::Str(AchievementController::CurrentAchievementScore, " ", settings->achievementPointValueName);
}

// The achievement passed in is not used; the text comes from the running total.
void AchievementUIList::UpdateScore(const Achievement&) {
    if (eng::UIText* t = currentAchievementScore.Get()) t->text = ScoreText();
}

void AchievementUIList::ClearAchievementList() {
    eng::SceneGraph* g = eng::SceneGraph::Current();
    if (!g) return;
    for (const auto& row : achievementUIObject)
        if (AchievementUIElement* r = row.Get()) g->Remove(r->GetNode());
}

void AchievementUIList::RemapReferences(const eng::CloneMap& map) {
    panelHeader = map.Map(panelHeader);
    exitButton = map.Map(exitButton);
    scrollBackground = map.Map(scrollBackground);
    scrollFill = map.Map(scrollFill);
    listUIPanel = map.Map(listUIPanel);
    backdrop = map.Map(backdrop);
    currentAchievementScore = map.Map(currentAchievementScore);
}

}  // namespace tarrowin
