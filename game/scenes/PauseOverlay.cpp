/*
 * Pauses a run and shows the screen for it. PauseOverlay owns the nodes and decides each frame
 * whether the pause button shows; PauseControl holds the paused state, silences the audio and
 * switches the overlay. Presses travel from the buttons to PauseControl through the overlay's
 * callbacks or the menu controller's static hooks, all of which PauseControl sets when built and
 * clears when destroyed. The overlay's node is persistent and may outlive a PauseControl, so the
 * callbacks are tested before each call.
 */
#include "game/scenes/PauseOverlay.h"
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/input/InputState.h"
#include "engine/render/Canvas.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/foundation/StoredRecords.h"
#include "game/journal/AchievementUIPopup.h"
#include "game/journal/JournalCanvas.h"
#include "game/scenes/UIKit.h"
#include "game/snake/GameManager.h"
#include "game/snake/TutorialScript.h"
#include "game/frontend/MenuController.h"
#include "game/world/WorldObjects.h"
#include "engine/render/UIEvents.h"
#include "engine/render/UIFocus.h"
#include "engine/render/Screen.h"

namespace tarrowin {

eng::Ref<PauseOverlay> PauseOverlay::Instance;

// Both the pause button and Pause depend on this test. A time scale of 0 counts as no run, which
// keeps the button hidden and refuses a pause while Choose has the game frozen for a launch.
bool RunInProgress() {
    GameManager* gm = GameManager::Instance.Get();
    const WorldObjects* world = WorldObjects::Instance.Get();
    // Not while the help is up either: nothing of a run shows over its pages.
    return gm && gm->gameRunning && eng::Time::TimeScale() > 0 && !(world && world->LoadingInstance) &&
           !TutorialScript::Showing();
}

// Returns the live overlay if there is one, so repeated calls build nothing new. The screen and
// button nodes are made first because the component is given references to them.
PauseOverlay* PauseOverlay::Ensure(eng::SceneGraph& g) {
    if (PauseOverlay* p = Instance.Get()) return p;
    eng::Node* root = g.CreateNode("Pause Overlay");
    g.MarkPersistent(root);
    root->AddComponentWith<eng::Canvas>([](eng::Canvas& c) {
        c.sortOrder = 1000;  // over every screen of the game
        c.matchWidthOrHeight = 0.5f;
    });
    root->AddComponent<eng::UIRect>();

    using namespace uikit;
    eng::Node* screen = Child(g, root, "Paused", {0, 0}, {1, 1});
    screen->AddComponent<eng::UIImage>()->color = {0.03f, 0.05f, 0.09f, 0.72f};
    Label(g, screen, "Title", "Paused", 150, {0.5f, 0.5f}, {900, 200}, {0, 260});
    std::vector<eng::Node*> choices;
    float y = 80;
    for (const char* action : {"Resume", "Restart", "Menu"}) {
        std::string name = action;
        choices.push_back(Button(g, screen, action, action, {0.5f, 0.5f}, {480, 120}, {0, y},
                                 name == "Resume" ? kAccent : kInk, nullptr, 56));
        // The buttons land at y 80, -70 and -220; y then ends at -370, which puts the hint at
        // -380.
        y -= 150;
    }
    Label(g, screen, "Hint", "Esc plays on", 44, {0.5f, 0.5f}, {900, 70}, {0, y - 10}, {0.80f, 0.85f, 0.92f, 1});
    screen->SetActive(false);

    eng::Node* button = Button(g, root, "Pause Button", "II", {1, 1}, {120, 120}, {-90, -90},
                               {0.97f, 0.96f, 0.92f, 0.85f}, nullptr, 60);
    button->SetActive(false);
    auto* overlay = root->AddComponentWith<PauseOverlay>([&](PauseOverlay& p) {
        p.screen = screen;
        p.button = button;
    });
    eng::Ref<PauseOverlay> ref = overlay;
    for (eng::Node* choice : choices) {
        // The node's name doubles as the action, and Choose compares it with "Resume", so renaming
        // a button node changes what it does.
        std::string action = choice->name;
        choice->AddComponent<MenuAction>()->action = action;
        choice->GetComponent<eng::UIButton>()->AddListener([ref, action] {
            if (PauseOverlay* p = ref.Get(); p && p->onChoice) p->onChoice(action);
        });
    }
    // Relies on "Resume" being first in the list above; Show gives this node the selection.
    overlay->resume = choices.front();
    // Like every button, the pause button goes through the scene's menu
    // controller (its press feedback, no pause once a launch has begun).
    button->AddComponent<MenuAction>()->action = "Pause";
    if (auto* b = button->GetComponent<eng::UIButton>()) {
        b->AddListener([ref] {
            if (MenuController* menu = MenuController::Current()) menu->InvokeAction("Pause");
            else if (PauseOverlay* p = ref.Get(); p && p->onPauseButton) p->onPauseButton();
        });
    }
    return overlay;
}

// The first overlay keeps the Instance slot; a later one removes its own node and leaves the slot
// untouched.
void PauseOverlay::Awake() {
    if (Instance && Instance.Get() != this) {
        if (eng::SceneGraph* g = eng::SceneGraph::Current()) g->Remove(GetNode());
        return;
    }
    Instance = this;
}

void PauseOverlay::Show(bool paused) {
    if (eng::Node* s = screen.Get()) s->SetActive(paused);
    // A grant's pop-up sliding in under the clock would sit behind the
    // title: it goes, as the run it celebrated has stopped.
    if (paused)
        if (JournalCanvas* journal = JournalCanvas::Instance.Get())
            if (auto* popup = journal->GetNode()->GetComponentInChildren<AchievementUIPopup>(true))
                if (eng::AnimationPlayer* a = popup->animator.Get()) a->Stop();
    if (paused)
        if (eng::Node* r = resume.Get()) eng::ui::SetSelected(r);
    // Hidden at once instead of at the next LateUpdate. Closing the screen doesn't bring the
    // button back here: LateUpdate does that if a run is still in progress.
    if (paused)
        if (eng::Node* b = button.Get()) b->SetActive(false);
}

bool PauseOverlay::Shown() const {
    const eng::Node* s = screen.Get();
    return s && s->ActiveSelf();
}

void PauseOverlay::LateUpdate() {
    eng::Node* b = button.Get();
    const bool want = RunInProgress() && !Shown();
    if (b && b->ActiveSelf() != want) b->SetActive(want);
}

void PauseOverlay::RemapReferences(const eng::CloneMap& map) {
    screen = map.Map(screen);
    button = map.Map(button);
    resume = map.Map(resume);
}

// The callbacks capture this object, and the menu controller has one slot for each hook, so a
// second PauseControl alive at the same time would take over the first one's hooks, and the
// destructor of either would clear them.
PauseControl::PauseControl(eng::SceneGraph& scene, eng::AudioSystem& audio) : audio_(audio) {
    PauseOverlay* overlay = PauseOverlay::Ensure(scene);
    overlay->onPauseButton = [this] { Pause(); };
    overlay->onChoice = [this](const std::string& action) { Choose(action); };
    MenuController::OnResume = [this] { Resume(); };
    MenuController::OnPause = [this] { Pause(); };
}

PauseControl::~PauseControl() {
    MenuController::OnResume = nullptr;
    MenuController::OnPause = nullptr;
    if (PauseOverlay* overlay = PauseOverlay::Instance.Get()) {
        overlay->onPauseButton = nullptr;
        overlay->onChoice = nullptr;
    }
}

void PauseControl::Choose(const std::string& action) {
    if (!paused_) return;
    // Leaving the run: it stays frozen while the launch waits and fades.
    if (action != "Resume") eng::Time::SetTimeScale(0);
    // Clears paused_ before the menu acts, so a call back into Resume through the hook returns at
    // once. For "Restart" the time scale is already 0 here, and Resume doesn't touch it, so the
    // run stays frozen while sound returns and the screen closes.
    Resume();
    if (MenuController* menu = MenuController::Current()) menu->InvokeAction(action);
}

// Returns true only when this call starts the pause. The save comes before the test, so it happens
// even when there is no run or the game is already paused.
bool PauseControl::Pause() {
    // A paused or unfocused game may be closed without warning: save first.
    StoredRecords::SaveNow();
    if (paused_ || !RunInProgress()) return false;
    paused_ = true;
    audio_.SetPaused(true);
    if (PauseOverlay* overlay = PauseOverlay::Instance.Get()) overlay->Show(true);
    return true;
}

void PauseControl::Resume() {
    if (!paused_) return;
    paused_ = false;
    audio_.SetPaused(false);
    if (PauseOverlay* overlay = PauseOverlay::Instance.Get()) overlay->Show(false);
}

// Regaining the focus doesn't resume; the player has to do that.
void PauseControl::OnFocus(bool focused) {
    // Only a window that was given the focus can lose it (an X server may
    // report "unfocused" before it first gives the focus).
    if (focused) hadFocus_ = true;
    else if (hadFocus_) Pause();
}

// False means the press neither resumed nor paused anything.
bool PauseControl::OnEscape() {
    if (paused_) {
        Resume();
        return true;
    }
    return Pause();
}

void PauseControl::PollPaused(eng::InputState& in) {
    if (!paused_) return;
    if (in.GetKeyDown(eng::Key::Escape) || in.GetKeyDown(eng::Key::Backspace)) {
        Resume();
        // Stops here so that the key press that closed the screen isn't also handled as menu
        // navigation.
        return;
    }
    eng::ui::DispatchPointer(in, eng::Screen::Size());
    eng::ui::NavigateWithKeys(in, eng::Screen::Size());
}

}  // namespace tarrowin
