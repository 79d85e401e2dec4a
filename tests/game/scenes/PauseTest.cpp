// Pausing a run: what pauses it, what does not, what plays on, and that the
// sound holds while it is paused.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/render/UIButton.h"
#include "engine/render/Texture.h"
#include "engine/render/UIEvents.h"
#include "engine/render/UIImage.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/PauseOverlay.h"
#include "game/foundation/StoredRecords.h"
#include "game/journal/AchievementUIPopup.h"
#include "game/journal/JournalCanvas.h"
#include "game/journal/JournalScreens.h"
#include "game/snake/GameManager.h"
#include "game/snake/TutorialScript.h"
#include "game/world/WorldObjects.h"

using namespace tarrowin;

namespace {

// Gives each test a scene with a listener and a running GameManager, and a PauseControl over the
// runtime's scene and audio. Tests call the control directly or press the overlay's buttons. The
// overlay is reached through its static Instance, so TearDown has to clear it away between tests.
class Pause : public ::testing::Test {
protected:
    void SetUp() override {
        rt.Scene().CreateNode("Listener")->AddComponent<eng::AudioListener>();
        gm = rt.Scene().CreateNode("Game Manager")->AddComponent<GameManager>();
        // The time scale is shared by the whole process, and a scale of 0 refuses a pause, so each
        // test starts from 1 whatever ran before.
        eng::Time::SetTimeScale(1);
        control = std::make_unique<PauseControl>(rt.Scene(), rt.Audio());
        rt.Tick(1.0f / 60);
    }
    void TearDown() override {
        // The control was built on the runtime's scene and audio, so it goes first, while both
        // still exist; the overlay's node follows.
        control.reset();
        if (PauseOverlay* o = PauseOverlay::Instance.Get()) rt.Scene().Remove(o->GetNode());
        rt.Tick(1.0f / 60);
    }
    // Instance is tested first, so with no overlay the answer is false and Shown() is not called.
    bool OverlayShown() const { return PauseOverlay::Instance && PauseOverlay::Instance->Shown(); }
    // One paused frame: input in, then the resume test.
    void PausedFrame() {
        // There is no Tick here: input advances and the control polls it, but the scene does not
        // move on.
        rt.Input().BeginFrame(1.0f / 60);
        control->PollPaused(rt.Input());
    }

    eng::Runtime rt;
    GameManager* gm = nullptr;
    std::unique_ptr<PauseControl> control;
};

TEST_F(Pause, EscapeOrALostFocusPausesARunAndEscapeOrResumePlaysOn) {
    EXPECT_TRUE(control->OnEscape());
    EXPECT_TRUE(control->Paused());
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(rt.Audio().Paused());

    // Each key gets one paused frame while down and one after its release, so neither the press
    // nor the release may end the pause.
    for (eng::Key k : {eng::Key::F11, eng::Key::A, eng::Key::Down}) {
        rt.Input().PressKey(k);
        PausedFrame();
        rt.Input().ReleaseKey(k);
        PausedFrame();
    }
    EXPECT_TRUE(control->Paused()) << "keys move the pause screen's focus; only Escape plays on";
    rt.Input().PressKey(eng::Key::Escape);
    PausedFrame();
    EXPECT_FALSE(control->Paused());
    EXPECT_FALSE(OverlayShown());
    EXPECT_FALSE(rt.Audio().Paused());

    // A focus loss before the window ever had the focus is the X server's noise.
    control->OnFocus(false);
    // The same OnFocus(false) that is ignored here pauses three lines on, because by then
    // OnFocus(true) has come in between.
    EXPECT_FALSE(control->Paused());
    control->OnFocus(true);
    control->OnFocus(false);
    EXPECT_TRUE(control->Paused());
    eng::Node* resume = PauseOverlay::Instance->resume.Get();
    ASSERT_TRUE(resume);
    EXPECT_EQ(eng::ui::Selected(), resume) << "the keys start on Resume";
    resume->GetComponent<eng::UIButton>()->Invoke();
    EXPECT_FALSE(control->Paused());
}

TEST_F(Pause, TheLoadingPassCannotBePaused) {
    auto* world = rt.Scene().CreateNode("World")->AddComponent<WorldObjects>();
    // The flag alone decides the outcome: the same run refuses the pause while it is set and
    // accepts it once it is cleared.
    world->LoadingInstance = true;
    EXPECT_FALSE(control->Pause());
    world->LoadingInstance = false;
    EXPECT_TRUE(control->Pause());
}

TEST_F(Pause, TheHelpPagesKeepThePauseButtonAway) {
    eng::Node* button = PauseOverlay::Instance->button.Get();
    ASSERT_TRUE(button);
    // The help only matters here while the tutorial has not been skipped, so a stored skip stops
    // the test at once instead of failing further down.
    ASSERT_FALSE(StoredRecords::TutorialSkipped());
    eng::Node* panel = rt.Scene().CreateNode("Tutorial");
    eng::Node* page = rt.Scene().CreateNode("Page", panel);
    page->AddComponent<eng::UIImage>();
    auto* help = page->AddComponentWith<TutorialScript>(
        [](TutorialScript& t) { t.images.push_back(eng::Texture::Solid("page", 2, 2, {1, 1, 1, 1})); });
    // The button's visibility is brought up to date by a frame, so a tick comes before each look
    // at it, here and after Dismiss().
    rt.Tick(1.0f / 60);
    EXPECT_FALSE(button->ActiveSelf()) << "no pause button over the help";
    EXPECT_FALSE(control->Pause());
    help->Dismiss();
    rt.Tick(1.0f / 60);
    EXPECT_TRUE(button->ActiveSelf());
}

// A pause needs both a running game and a time scale above 0. The test breaks one condition at a
// time and restores it, so each refusal has a single cause.
TEST_F(Pause, OnlyARunInProgressPauses) {
    gm->gameRunning = false;  // game over: Escape means "back"
    EXPECT_FALSE(control->OnEscape());
    EXPECT_FALSE(control->Paused());
    gm->gameRunning = true;
    eng::Time::SetTimeScale(0);  // the countdown's frozen start
    EXPECT_FALSE(control->Pause());
    eng::Time::SetTimeScale(1);
    EXPECT_TRUE(control->Pause());
}

TEST_F(Pause, ThePauseButtonShowsDuringARunAndPausesIt) {
    PauseOverlay* overlay = PauseOverlay::Instance.Get();
    ASSERT_TRUE(overlay);
    eng::Node* button = overlay->button.Get();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->ActiveSelf());
    button->GetComponent<eng::UIButton>()->Invoke();
    EXPECT_TRUE(control->Paused());
    rt.Tick(1.0f / 60);
    EXPECT_FALSE(button->ActiveSelf()) << "the overlay's own screen takes the taps while paused";

    // Resuming first makes the ended run the only reason left for the button to stay hidden.
    control->Resume();
    gm->gameRunning = false;
    rt.Tick(1.0f / 60);
    EXPECT_FALSE(button->ActiveSelf()) << "no pause button once the run is over";
}

// With the scene's menu controller present (every scene of the game has
// one), the button is pressed like every other, so nothing pauses once a
// launch has begun.
TEST_F(Pause, ThePauseButtonGoesThroughTheMenuController) {
    auto* menu = rt.Scene().CreateNode("menu")->AddComponent<MenuController>();
    rt.Tick(1.0f / 60);
    eng::Node* button = PauseOverlay::Instance->button.Get();
    ASSERT_TRUE(button && button->ActiveSelf());
    // Invoke() on the button still runs, but with the controls blocked it does not reach the
    // pause; the same press works once the flag is cleared.
    menu->blockControls = true;
    button->GetComponent<eng::UIButton>()->Invoke();
    EXPECT_FALSE(control->Paused()) << "a launch under way is not paused";
    menu->blockControls = false;
    button->GetComponent<eng::UIButton>()->Invoke();
    EXPECT_TRUE(control->Paused());
    control->Resume();
}

TEST_F(Pause, SoundHoldsWhilePausedAndGoesOnWhereItWas) {
    // The numbers leave room inside the two-second tone. Thirty frames of 1/60 s bring it to about
    // 0.5 s, above the 0.3 asked for. If the paused second counted, it would stand near 1.5 s,
    // still short of the end, so the comparison would show it.
    auto clip = eng::AudioClip::Generate("tone", 2.0f, 8000, 1, [](double, int) { return 0.1f; });
    auto* source = rt.Scene().CreateNode("Music")->AddComponent<eng::AudioSource>(clip);
    source->Play();
    rt.Run(30, 1.0f / 60);
    const float before = source->Time();
    ASSERT_GT(before, 0.3f);
    ASSERT_TRUE(control->Pause());
    rt.Audio().Update(1.0f);  // a second of wall time passes while paused
    // A held source still reports that it is playing; only its position stands still.
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), before);
    control->Resume();
    rt.Run(6, 1.0f / 60);
    EXPECT_GT(source->Time(), before);
    // Six frames are 0.1 s, so an advance under 0.2 s shows that the paused second was not made up
    // on resuming.
    EXPECT_LT(source->Time(), before + 0.2f);
}

TEST_F(Pause, PausingSendsAGrantsPopUpAway) {
    // It would sit behind the pause screen's title.
    JournalCanvas* journal = BuildJournalCanvas(rt.Scene());
    rt.Tick(1.0f / 60);
    auto* popup = journal->GetNode()->GetComponentInChildren<AchievementUIPopup>(true);
    ASSERT_TRUE(popup);
    popup->SetAchievementValues(Achievement{});
    // Half a second of frames lets the pop-up come into view. The assertion after it matters: a
    // pop-up that never showed would pass the later check without proving anything.
    for (int i = 0; i < 30; ++i) rt.Tick(1.0f / 60);
    ASSERT_TRUE(popup->Showing());
    EXPECT_TRUE(control->OnEscape());
    // No tick lies between the pause and this check, so the pop-up has to go within the pausing
    // call itself.
    EXPECT_FALSE(popup->Showing());
    control->OnEscape();
    rt.Scene().Remove(journal->GetNode());
}

}  // namespace
