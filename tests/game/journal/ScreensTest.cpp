// The journal's screens in a running loop: the list's rows and their
// shading, texts and percentages, hidden rows, scrolling, the close button
// and the toggle key, the grant pop-up with its chime, and the one canvas
// that survives scene loads.
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/render/UIDrawList.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIRect.h"
#include "game/journal/AchievementGranter.h"
#include "game/journal/AchievementTester.h"
#include "game/journal/AchievementToggle.h"
#include "game/journal/AchievementUIElement.h"
#include "game/journal/AchievementUIList.h"
#include "game/journal/AchievementUIPopup.h"
#include "game/journal/JournalScreens.h"
#include "game/journal/JournalScroll.h"
#include "tests/game/journal/JournalFixture.h"
#include "tests/support/AllocCounter.h"

using namespace tarrowin;

namespace {

// The whole journal canvas runs in a real loop at 60 frames a second, driven by keys, touches and
// button calls, and the tests read the resulting texts, colours and positions from the UI
// components. Building the canvas fills the static master list from the shipped definition, so the
// tests name shipped achievements, and for the first ones the row index is the id less one. The
// list starts closed, so a test presses J before it reads rows. Journal operations reach the
// screens through events, while values written directly into records are seen only when the rows
// are next filled.
class Screens : public test::JournalTest {
protected:
    void SetUp() override {
        // The journal is emptied first, since building the canvas below fills it again.
        JournalTest::SetUp();
        eng::Screen::SetSize({540, 960});
        rt.Scene().RegisterScene({"menu", "scenes/menu", [](eng::SceneGraph& g) { g.CreateNode("Menu Thing"); }});
        rt.Scene().RegisterScene({"level1", "scenes/level1", [](eng::SceneGraph& g) { g.CreateNode("Level Thing"); }});
        rt.Scene().LoadSceneNow(0);
        rt.Scene().CreateNode("Listener")->AddComponent<eng::AudioListener>();
        canvas = BuildJournalCanvas(rt.Scene());
        Frames(1);
    }
    void TearDown() override {
        // The scene goes while the journal and its data folder are still set, because StatTrack
        // saves when it is destroyed. Left to the destructor of rt, that would happen after the
        // fixture had reset both.
        rt.Scene().Clear();
        JournalTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Tick(1.0f / 60);
    }
    // Takes two frames: one with the key down and one with it up, so that pressing the same key
    // again counts as a new press.
    void Press(eng::Key key) {
        rt.Input().PressKey(key);
        Frames(1);
        rt.Input().ReleaseKey(key);
        Frames(1);
    }
    AchievementUIList& List() { return *canvas->panel; }
    AchievementUIElement& Row(size_t i) { return *List().achievementUIObject.at(i); }
    AchievementUIPopup& Popup() { return *rt.Scene().FindObjectOfType<AchievementUIPopup>(); }
    Achievement& ById(int id) { return *Journal::GetAchievement(id); }

    eng::Runtime rt;
    JournalCanvas* canvas = nullptr;
};

TEST_F(Screens, RowsFollowTheMasterListWithAlternateShadingAndTheirProgressTexts) {
    const JournalSettings& s = *List().settings;
    // Progress as the rows show it, with and without percentages.
    ById(2).value = 1, ById(2).neededValue = 3;   // Hungry Snake, shown as a percentage
    ById(4).value = 7, ById(4).neededValue = 25;  // Long Tail, shown as value/need
    ById(6).value = 7, ById(6).neededValue = 25;  // Marathon, a percentage
    ById(7).value = 1, ById(7).neededValue = 3;
    // The values above were set without raising an event, so they have to be in place before the
    // list opens.
    Press(eng::Key::J);
    ASSERT_TRUE(List().isPanelActive);
    ASSERT_EQ(List().achievementUIObject.size(), Journal::achievementMaster.size());
    for (size_t i = 0; i < Journal::achievementMaster.size(); ++i) {
        const eng::Color bg = Row(i).node().GetComponent<eng::UIImage>()->color;
        // Counted from 0, the even rows take the alternate shade, so the first row on the screen
        // has it.
        EXPECT_EQ(bg, i % 2 == 0 ? s.AltRowShading() : s.baseColor) << "row " << i + 1;
    }
    // One third in float times 100 is about 33.333336, which seven significant digits show as
    // 33.33334. A whole result such as 28 gets no decimals.
    EXPECT_EQ(Row(1).valueText->text, "33.33334%");
    EXPECT_EQ(Row(3).valueText->text, "7/25");
    EXPECT_EQ(Row(5).valueText->text, "28%");
    EXPECT_EQ(Row(6).valueText->text, "1/3");
    // The slider runs on the percentage, so 7 of 25 puts it at 28 and not at 7 or 0.28.
    EXPECT_FLOAT_EQ(Row(5).valueSlider->Value(), 28.0f);
    EXPECT_EQ(Row(0).titleText->text, "First Bite");
    EXPECT_EQ(Row(0).titleText->color, s.accentColor);
    EXPECT_TRUE(Row(0).iconImage->sprite) << "every shipped achievement has a drawn icon";
}

TEST_F(Screens, ASecretRowStaysHiddenUntilRevealedOrCompleted) {
    const JournalSettings& s = *List().settings;
    Press(eng::Key::J);
    AchievementUIElement& row = Row(10);  // "Knotted", secret
    ASSERT_TRUE(ById(11).secret);
    EXPECT_EQ(row.titleText->text, s.hiddenAchievementTitle);
    EXPECT_EQ(row.descriptionText->text, s.hiddenAchievementDescription);
    EXPECT_EQ(row.valueText->text, "");
    EXPECT_EQ(row.sliderFill->color, s.progressBarSecretiveColor);

    // No frame runs between the grant and the checks, so the open row and the pop-up must both
    // change within this call.
    Journal::Increment(11, 1);
    EXPECT_EQ(row.titleText->text, "Knotted") << "the grant shows the row and the pop-up together";
    EXPECT_EQ(row.sliderFill->color, s.progressBarCompleteColor);
    EXPECT_EQ(Popup().popupTitleText->text, "Knotted completed!");

    AchievementUIElement& other = Row(11);
    // Revealing is not completing: the row gets its real title, and its progress still reads 0 of
    // 1.
    Journal::Unhide(ById(12));
    EXPECT_EQ(other.titleText->text, "Photo Finish");
    EXPECT_EQ(other.valueText->text, "0/1");
}

TEST_F(Screens, AGrantBeforeTheListWasShownPlaysThePopupAndCountsInTheScore) {
    Journal::Increment(1, 1);  // First Bite: 10 points
    Journal::SetValue(9, 1, false, false);  // Dressed Up: completed without a grant, 15 points
    AchievementUIPopup& popup = Popup();
    EXPECT_TRUE(popup.Showing());
    EXPECT_TRUE(popup.node().GetComponent<eng::AudioSource>()->IsPlaying()) << "the chime";
    // Completing achievement 9 without a grant left the pop-up on the first one's text.
    EXPECT_EQ(popup.popupTitleText->text, "First Bite completed!");
    EXPECT_EQ(popup.popupDescriptionText->text, "Take your first pickup.");

    Press(eng::Key::J);
    // The score counts completed achievements, granted or not: 10 + 15 = 25. The grant below adds
    // 20 more.
    EXPECT_EQ(List().currentAchievementScore->text, "25 points");
    Journal::Increment(5, 60);
    EXPECT_EQ(List().currentAchievementScore->text, "45 points") << "grants update the score label";
}

TEST_F(Screens, ThePopupSlidesInStaysAndSlidesOutOnRealTime) {
    auto y = [&] { return Popup().node().GetComponent<eng::UIRect>()->anchoredPosition.y; };
    const float hidden = y();
    eng::Time::SetTimeScale(0);  // the frozen game-over screen
    Journal::Increment(1, 1);
    // Six frames are 0.1 s, still within the slide. The 30 after them bring it to 0.6 s, when the
    // pop-up must be at rest.
    Frames(6);
    const float sliding = y();
    Frames(30);
    const float shown = y();
    EXPECT_LT(sliding, hidden);
    EXPECT_FLOAT_EQ(shown, Popup().shownY);
    // These frames come on top of the 36 already run, so the pop-up's time is over even if int()
    // cuts off part of a frame.
    Frames(int(AchievementUIPopup::kSeconds * 60));
    EXPECT_FLOAT_EQ(y(), hidden);
    // The time scale is shared by the whole program, so it is put back for the tests that follow.
    eng::Time::SetTimeScale(1);
}

TEST_F(Screens, TheCloseButtonHidesTheListAndOneToggleOpensItAgain) {
    Press(eng::Key::J);
    eng::Node* close = List().node().FindChild("Close_Button");
    ASSERT_TRUE(close);
    close->GetComponent<eng::UIButton>()->Invoke();
    EXPECT_FALSE(List().isPanelActive);
    EXPECT_FALSE(List().node().ActiveSelf());
    // One press must be enough. Had the close button hidden the node but left isPanelActive set,
    // this press would only have cleared the flag.
    Press(eng::Key::J);
    EXPECT_TRUE(List().isPanelActive);
    EXPECT_TRUE(List().node().ActiveSelf());
    // "Back" closes an open list first, and only then means anything else.
    EXPECT_TRUE(JournalCanvas::CloseOnBack());
    EXPECT_FALSE(List().isPanelActive);
    EXPECT_FALSE(JournalCanvas::CloseOnBack());
    Press(eng::Key::J);
    // A tap beside the list, on the dimmed backdrop, closes it too.
    ASSERT_TRUE(List().backdrop);
    EXPECT_TRUE(List().backdrop->ActiveSelf());
    List().backdrop->GetComponent<eng::UIButton>()->Invoke();
    EXPECT_FALSE(List().isPanelActive);
    EXPECT_FALSE(List().backdrop->ActiveSelf());
    // Opened once more, so that the button below has a list to close.
    Press(eng::Key::J);

    // A button carrying the toggle does the same.
    eng::Node* b = rt.Scene().CreateNode("Journal Button");
    b->AddComponent<eng::UIButton>();
    b->AddComponent<AchievementToggle>();
    // Gives the new toggle a frame to start before its button is invoked.
    Frames(1);
    b->GetComponent<eng::UIButton>()->Invoke();
    EXPECT_FALSE(List().isPanelActive);
}

TEST_F(Screens, TheListScrollsByKeyAndDragAndShowsOnlyTheRowsInView) {
    Press(eng::Key::J);
    Frames(1);
    auto* scroll = List().node().GetComponentInChildren<JournalScroll>();
    ASSERT_TRUE(scroll);
    // Without room to scroll, the checks on the first and last rows would mean nothing.
    ASSERT_GT(scroll->MaxOffset(), 0) << "fourteen rows do not fit a phone's screen";
    const eng::Node* rows = List().listUIPanel.Get();
    EXPECT_TRUE(rows->Child(0)->ActiveSelf());
    EXPECT_FALSE(rows->Child(rows->ChildCount() - 1)->ActiveSelf());

    rt.Input().PressKey(eng::Key::Down);
    // Four seconds with the key held, meant to be longer than the way to the end, so the stop
    // there is tested too.
    Frames(240);
    rt.Input().ReleaseKey(eng::Key::Down);
    Frames(1);
    EXPECT_FLOAT_EQ(scroll->Offset(), scroll->MaxOffset()) << "held down, the list stops at its end";
    EXPECT_FALSE(rows->Child(0)->ActiveSelf());
    EXPECT_TRUE(rows->Child(rows->ChildCount() - 1)->ActiveSelf());

    // A finger dragging down over the rows brings the top back.
    const eng::Vec2 middle = eng::Screen::Size() * 0.5f;
    rt.Input().BeginTouch(1, middle);
    Frames(1);
    // Each position is measured from the starting point, so ten steps of 60 make a drag of 600 in
    // all. It begins at a height of 480 and ends at -120, below the screen's edge.
    for (int i = 1; i <= 10; ++i) {
        rt.Input().MoveTouch(1, middle - eng::Vec2(0, 60.0f * float(i)));
        Frames(1);
    }
    rt.Input().EndTouch(1);
    Frames(1);
    EXPECT_LT(scroll->Offset(), scroll->MaxOffset() - 500);
}

TEST_F(Screens, AScrollingListAndASlidingPopupAllocateNothingPerFrame) {
    Press(eng::Key::J);
    // Kept outside the frame function so that its storage is reused; a new list each frame would
    // allocate by itself.
    eng::UIDrawList draw;
    auto frame = [&] {
        rt.Tick(1.0f / 60);
        eng::BuildUIDrawList(eng::Screen::Size(), draw);
    };
    // Warm-up: every row drawn once (a row's text is laid out when it first shows).
    rt.Input().PressKey(eng::Key::Down);
    for (int i = 0; i < 600; ++i) frame();
    rt.Input().ReleaseKey(eng::Key::Down);
    // The pop-up starts before the counting does, so whatever its start allocates falls into the
    // ten uncounted frames.
    Journal::Increment(1, 1);
    // Scrolling back up from the end keeps rows coming into view while allocations are counted.
    rt.Input().PressKey(eng::Key::Up);
    for (int i = 0; i < 10; ++i) frame();
    tw_test::AllocationScope scope;
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(scope.Count(), 0u);
    // Still showing after 70 frames, so the pop-up was part of every counted frame.
    EXPECT_TRUE(Popup().Showing());
    rt.Input().ReleaseKey(eng::Key::Up);
}

TEST_F(Screens, OneCanvasSurvivesSceneLoadsAndADuplicateRemovesItself) {
    rt.Scene().LoadSceneNow(1);
    eng::LogCapture log;
    JournalCanvas* second = BuildJournalCanvas(rt.Scene());
    // The duplicate is destroyed during the next frame. A Ref then tests false, where the plain
    // pointer would dangle.
    const eng::Ref<JournalCanvas> secondRef = second;
    Frames(1);
    EXPECT_EQ(log.Count("Deleted duplicate instance of Journal. Journal should only be installed in the first "
                        "scene you load achievements in and not in a scene that's revisted often."),
              1);
    EXPECT_FALSE(secondRef) << "removed at the end of the frame";
    ASSERT_EQ(JournalCanvas::Instance.Get(), canvas);
    rt.Scene().LoadSceneNow(0);
    Press(eng::Key::J);
    EXPECT_TRUE(List().isPanelActive) << "the first canvas keeps working";
    // The duplicate's short life must not have added its achievements to the list a second time.
    EXPECT_EQ(List().achievementUIObject.size(), Journal::achievementMaster.size());
    EXPECT_EQ(rt.Scene().FindObjectOfType<AchievementTester>(), nullptr) << "only with --diagnostics";
}

TEST_F(Screens, TheDiagnosticKeysDriveTheJournal) {
    // The old canvas must be gone before another is built, or the new one would remove itself as a
    // duplicate. Remove() waits for the end of the frame, hence the tick.
    rt.Scene().Remove(canvas->GetNode());
    Frames(1);
    // Cleared only after the old canvas is gone, so the new one reads the definition afresh and no
    // old subscriber hears its events.
    Journal::ResetForTests();
    AchievementEvents::ClearSubscribers();
    StatTrack::Instance.Reset();
    canvas = BuildJournalCanvas(rt.Scene(), {.diagnostics = true});
    Frames(1);
    eng::LogCapture log;
    Press(eng::Key::Q);
    EXPECT_TRUE(ById(1).completed);
    Press(eng::Key::L);
    // L asks for an id that no achievement has, which is logged and otherwise harmless to the run.
    EXPECT_TRUE(log.Contains("Achievement 0 could not be found. Double check your IDs in the Journal Manager."));
    Press(eng::Key::P);
    EXPECT_EQ(ById(2).value, 1);
    EXPECT_EQ(ById(114).value, 0) << "P covers the ids from 0 to the count - 1";
    Press(eng::Key::S);
    EXPECT_TRUE(Journal::SaveExists());
}

}  // namespace
