#include "game/scenes/PauseOverlay.h"

#include "engine/audio/AudioSystem.h"
#include "engine/input/InputState.h"
#include "engine/render/Canvas.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/foundation/StoredRecords.h"
#include "game/scenes/UIKit.h"
#include "game/snake/GameManager.h"

namespace tarrowin {

eng::Ref<PauseOverlay> PauseOverlay::Instance;

bool RunInProgress() {
    GameManager* gm = GameManager::Instance.Get();
    return gm && gm->gameRunning && eng::Time::TimeScale() > 0;
}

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
    Label(g, screen, "Title", "Paused", 150, {0.5f, 0.5f}, {900, 200}, {0, 90});
    Label(g, screen, "Hint", "Tap or press a key to play on", 56, {0.5f, 0.5f}, {1000, 90}, {0, -60},
          {0.80f, 0.85f, 0.92f, 1});
    screen->SetActive(false);

    eng::Node* button = Button(g, root, "Pause Button", "II", {1, 1}, {120, 120}, {-90, -90},
                               {0.97f, 0.96f, 0.92f, 0.85f}, nullptr, 60);
    button->SetActive(false);
    auto* overlay = root->AddComponentWith<PauseOverlay>([&](PauseOverlay& p) {
        p.screen = screen;
        p.button = button;
    });
    eng::Ref<PauseOverlay> ref = overlay;
    if (auto* b = button->GetComponent<eng::UIButton>()) {
        b->AddListener([ref] {
            if (PauseOverlay* p = ref.Get(); p && p->onPauseButton) p->onPauseButton();
        });
    }
    return overlay;
}

void PauseOverlay::Awake() {
    if (Instance && Instance.Get() != this) {
        if (eng::SceneGraph* g = eng::SceneGraph::Current()) g->Remove(GetNode());
        return;
    }
    Instance = this;
}

void PauseOverlay::Show(bool paused) {
    if (eng::Node* s = screen.Get()) s->SetActive(paused);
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
}

PauseControl::PauseControl(eng::SceneGraph& scene, eng::AudioSystem& audio) : audio_(audio) {
    PauseOverlay::Ensure(scene)->onPauseButton = [this] { Pause(); };
}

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

void PauseControl::OnFocus(bool focused) {
    // Only a window that was given the focus can lose it (an X server may
    // report "unfocused" before it first gives the focus).
    if (focused) hadFocus_ = true;
    else if (hadFocus_) Pause();
}

bool PauseControl::OnEscape() {
    if (paused_) return true;
    return Pause();
}

void PauseControl::PollResume(const eng::InputState& in) {
    if (!paused_) return;
    bool go = in.GetMouseButtonDown();
    for (int i = 0; i < in.TouchCount() && !go; ++i) go = in.GetTouch(i).phase == eng::TouchPhase::Began;
    // F11 only changes the window.
    for (int k = 1; k < int(eng::Key::Count) && !go; ++k) go = in.GetKeyDown(eng::Key(k)) && eng::Key(k) != eng::Key::F11;
    if (go) Resume();
}

}  // namespace tarrowin
