/*
 * Runs the level carousel and the cross-fades between it and three other screens, and turns swipes
 * into steps. One live instance is published in Start, where it picks up the last played level and
 * registers for currency changes; ChangeSelection then redraws what depends on selectedId, and a
 * step of zero serves as a plain refresh. Best times are looked up under keys cut from scene
 * paths, so the per-level text and the posted total read the same records. Focus for a newly
 * opened screen is handed over later, in LateUpdate.
 */
#include "game/frontend/LevelSelector.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Screen.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIFocus.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/services/Leaderboards.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/world/SessionManager.h"

namespace tarrowin {

eng::Ref<LevelSelector> LevelSelector::Instance;

namespace {

// Starts with one empty piece, so the result is never empty and callers may take its front or
// back. Two separators in a row yield an empty piece: "a//b" gives "a", "" and "b".
std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == by) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

void ShowNode(eng::Node* n, bool show) {
    if (n) n->SetActive(show);
}

}  // namespace

void LevelSelector::Awake() {
    eng::Time::SetTimeScale(1);  // a run ends with the game frozen
    if (AudioController* audio = AudioController::Instance.Get()) audio->PlayMainMenuMusic();
}

void LevelSelector::Start() {
    // A second selector removes its own node and stops here, before it can replace the callback or
    // reset the session.
    if (Instance && Instance.Get() != this) {
        if (eng::SceneGraph* g = eng::SceneGraph::Current()) g->Remove(GetNode());
        return;
    }
    Instance = this;
    // Goes through Instance instead of capturing this, because the callback is static and could be
    // called after the selector has gone.
    SnakeLooksCollection::OnCurrencyChanged = [](SnakeLooksCollection& c) {
        LevelSelector* self = Instance.Get();
        eng::UIText* label = self ? self->currencyLabel.Get() : nullptr;
        if (!label) return;
        CustomStaticExtensions::Pop(label->GetNode());
        label->text = c.FormatCurrency();
    };
    if (SessionManager* s = SessionManager::Instance.Get()) {
        selectedId = s->lastLevelPlayed;
        // Back in the menu, no run counts as just played, so MenuController's Restart takes the
        // full launch.
        s->levelPlayed = false;
    }
    if (SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get()) looks->AddCurrency(0);
    ChangeSelection(0);
    UpdateTotalLevel();
}

void LevelSelector::OnDestroy() {
    // The duplicate dropped in Start must not unhook the selector that stays when it is destroyed.
    if (Instance.Get() != this) return;
    Instance.Reset();
    SnakeLooksCollection::OnCurrencyChanged = nullptr;
}

void LevelSelector::RemapReferences(const eng::CloneMap& map) {
    levelPreview = map.Map(levelPreview);
    displayName = map.Map(displayName);
    displayScore = map.Map(displayScore);
    playButton = map.Map(playButton);
    previousButton = map.Map(previousButton);
    nextButton = map.Map(nextButton);
    levelSelectionView = map.Map(levelSelectionView);
    settingsScreen = map.Map(settingsScreen);
    creditsScreen = map.Map(creditsScreen);
    storeScreen = map.Map(storeScreen);
    currencyLabel = map.Map(currencyLabel);
    opener_ = map.Map(opener_);
    focusPending_ = map.Map(focusPending_);
}

std::string LevelSelector::BestTimeKey(int levelIndex) {
    eng::SceneGraph* g = eng::SceneGraph::Current();
    // Scene 0 is the menu, so level 0 lives in scene 1.
    const std::string path = g ? g->ScenePath(levelIndex + 1) : std::string();
    const std::vector<std::string> pieces = Split(path, '/');
    // "first/second/name.ext": the third piece, up to its first dot. A path
    // of another shape is read by its last piece rather than not at all.
    const std::string& file = pieces.size() > 2 ? pieces[2] : pieces.back();
    return Split(file, '.').front();
}

std::string LevelSelector::BestTimeText(int levelIndex) {
    const std::optional<float> best = StoredRecords::BestTime(BestTimeKey(levelIndex));
    return best ? CustomStaticExtensions::FormatTimeLong(*best) : kNoBestTime;
}

void LevelSelector::ChangeSelection(int direction) {
    const int count = Count();
    if (count <= 0) return;
    // Stops at the ends instead of wrapping: on level 0 a step of -1 stays at 0. It also pulls a
    // selectedId taken from the session back into range.
    selectedId = std::clamp(selectedId + direction, 0, count - 1);
    ShowNode(previousButton.Get(), selectedId != 0);
    ShowNode(nextButton.Get(), selectedId != count - 1);
    if (eng::UIText* name = displayName.Get()) {
        name->text = levelNames[size_t(selectedId)];
        CustomStaticExtensions::Pop(name->GetNode());
    }
    if (eng::UIText* score = displayScore.Get()) {
        score->text = BestTimeText(selectedId);
        CustomStaticExtensions::Pop(score->GetNode());
    }
    if (eng::Node* play = playButton.Get()) {
        play->SetActive(true);
        CustomStaticExtensions::Pop(play);
    }
    eng::UIImage* preview = levelPreview.Get();
    if (!preview || !preview->material || size_t(selectedId) >= levelPreviewTextures.size()) return;
    eng::Material& m = *preview->material;
    m.SetTexture("_TransitionTexture", levelPreviewTextures[size_t(selectedId)]);
    // Back to 0 so the blend starts from the current picture; when it reaches 1 the new picture
    // becomes the current one, ready for the next change.
    m.SetFloat("_TransitionSlider", 0);
    eng::Ref<LevelSelector> self = this;
    eng::tween::Float(preview, "_TransitionSlider", 1, kPreviewBlend).OnComplete([self] {
        LevelSelector* s = self.Get();
        eng::UIImage* p = s ? s->levelPreview.Get() : nullptr;
        if (!p || !p->material || size_t(s->selectedId) >= s->levelPreviewTextures.size()) return;
        // Reads the selection at the end of the blend, which may have moved on since it began.
        p->material->SetTexture("_CurrentTexture", s->levelPreviewTextures[size_t(s->selectedId)]);
    });
    eng::tween::Float(preview, "_GrayScaleSlider", 1, kPreviewBlend);
}

// Levels with no stored time are skipped, so a partial sum looks like a complete one.
float LevelSelector::TotalBestTimes(int count) {
    float sum = 0;
    for (int i = 0; i < count; ++i)
        if (std::optional<float> v = StoredRecords::BestTime(BestTimeKey(i))) sum += *v;
    return sum;
}

int LevelSelector::UpdateTotalLevel() {
    float sum = 0;
    bool anyPlayed = false;
    for (int b = 1; b <= Count(); ++b) {
        if (std::optional<float> v = StoredRecords::BestTime(BestTimeKey(b - 1))) {
            eng::Log::Info("Score ", *v);
            sum += *v;
            anyPlayed = true;
        }
    }
    // Cut, not rounded, to whole milliseconds: 12.3456 seconds becomes 12345.
    const int scoreMillis = static_cast<int>(sum * 1000.0f);
    eng::Log::Info("Total score: ", scoreMillis);
    // Before any level has a best time there is no total: posting the zero
    // would put the player on the total board with a time never played.
    if (!anyPlayed) return scoreMillis;
    if (Leaderboards* boards = Leaderboards::Instance.Get()) boards->OnAddScoreToLeaderboard(scoreMillis, -1);
    if (OnPostTotal) OnPostTotal(scoreMillis);
    return scoreMillis;
}

void LevelSelector::FadePanel(eng::ScreenGroup* group, bool fadeIn, float time) {
    if (!group) return;
    eng::Node* node = group->GetNode();
    // A fade-out still running would hide the group at its end, after a
    // quick second toggle has already brought it back.
    eng::tween::Kill(group, false);
    if (fadeIn) {
        node->SetActive(true);
        group->opacity = 0;
        eng::tween::Opacity(group, 1, time);
        return;
    }
    // Both directions restart from a full end, not from where a killed fade left the opacity.
    group->opacity = 1;
    eng::Ref<eng::Node> ref = node;
    eng::tween::Opacity(group, 0, time).OnComplete([ref] {
        if (eng::Node* n = ref.Get()) n->SetActive(false);
    });
}

void LevelSelector::ToggleScreen(eng::ScreenGroup* screen, bool status) {
    // The keys' focus goes with the screens: to the first control of the one
    // that opens, and back to the button that opened it when it closes.
    if (status) {
        // Only a control inside the carousel is remembered, so going from settings straight to the
        // store still returns to the button first pressed.
        if (eng::Node* from = eng::ui::Selected(); from && levelSelectionView &&
                                                  from->IsDescendantOf(levelSelectionView->GetNode()))
            opener_ = from;
        FadePanel(screen, true, kFadeTime);
        for (eng::ScreenGroup* other :
             {levelSelectionView.Get(), settingsScreen.Get(), creditsScreen.Get(), storeScreen.Get()})
            if (other != screen) FadePanel(other, false, kFadeTime);
        if (screen) focusPending_ = screen->GetNode();
        return;
    }
    FadePanel(levelSelectionView.Get(), true, kFadeTime);
    FadePanel(screen, false, kFadeTime);
    ChangeSelection(0);
    // A screen closed before LateUpdate ran would otherwise still claim the focus.
    focusPending_ = nullptr;
    if (eng::Node* from = opener_.Get()) eng::ui::SetSelected(from);
    opener_ = nullptr;
}

void LevelSelector::LateUpdate() {
    if (eng::Node* screen = focusPending_.Get()) {
        // Cleared first, so the focus is moved once and not on every frame.
        focusPending_ = nullptr;
        if (eng::Node* first = eng::ui::FirstControl(screen)) eng::ui::SetSelected(first);
    }
}

void LevelSelector::ToggleSettings(bool status) { ToggleScreen(settingsScreen.Get(), status); }
void LevelSelector::ToggleCredits(bool status) { ToggleScreen(creditsScreen.Get(), status); }
void LevelSelector::ToggleStore(bool status) { ToggleScreen(storeScreen.Get(), status); }

void SwipeLevelSelection::Update() {
    eng::InputState* in = eng::InputState::Current();
    if (!in || in->TouchCount() == 0) return;
    const eng::Touch& t = in->GetTouch(0);
    // The start point is kept until the finger lifts; moves in between are ignored.
    if (t.phase == eng::TouchPhase::Began) touchInit = t.position;
    if (t.phase != eng::TouchPhase::Ended) return;
    const float dx = t.position.x - touchInit.x;
    // On a screen 1000 wide the default threshold needs more than 100: a drag from 700 to 550
    // gives -150 and steps to the next level.
    if (std::fabs(dx) > thresholdDistance * eng::Screen::Width())
        if (LevelSelector* s = LevelSelector::Instance.Get()) s->ChangeSelection(dx > 0 ? -1 : 1);
}

}  // namespace tarrowin
