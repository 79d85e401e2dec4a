// The carousel: its ends and hidden controls, the preview blend, best times
// and their total, and the swipe threshold.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/render/Screen.h"
#include "game/foundation/StoredRecords.h"
#include "tests/game/frontend/FrontEndFixture.h"

namespace tarrowin::fronttest {
namespace {

using Carousel = FrontEnd;

// Each row steps once from a starting level and checks where the selection lands. For example {8,
// 3, -1, 2} goes from level 3 back to 2 and shows both controls, while {8, 7, +1, 7} stays on the
// last level with no next control.
TEST_F(Carousel, TheEndsHideTheirControlAndHoldTheSelection) {
    struct Case {
        int count, start, direction, selected;
        bool previous, next;
    };
    const Case cases[] = {
        {8, -1, 0, 0, false, true},  // a first launch: nothing played yet
        {8, 7, +1, 7, true, false},
        {8, 3, -1, 2, true, true},
        {8, 0, -1, 0, false, true},
        {1, 0, +1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " levels, from " << c.start << " by " << c.direction);
        // The selector takes its starting level from the session, so this has to be set before the
        // selector is built. The -1 in the first row is treated as level 0.
        session->lastLevelPlayed = c.start;
        LevelSelector* sel = Selector(c.count);
        // Emptying the label makes the refresh visible: at an end the selection stays the same,
        // and the old text would satisfy the check below by itself.
        sel->displayName->text.clear();
        sel->ChangeSelection(c.direction);
        EXPECT_EQ(sel->selectedId, c.selected);
        EXPECT_EQ(sel->previousButton->ActiveSelf(), c.previous);
        EXPECT_EQ(sel->nextButton->ActiveSelf(), c.next);
        EXPECT_EQ(sel->displayName->text, sel->levelNames[size_t(c.selected)]) << "refreshed even at an end";
        EXPECT_TRUE(sel->playButton->ActiveSelf());
        // The next row builds another selector, so this one is removed and given a frame to go.
        rt.Scene().Remove(sel->GetNode());
        rt.Tick(kDt);
    }
}

TEST_F(Carousel, EachChangeRestartsThePreviewBlendAndTheLastToFinishShowsTheSelection) {
    LevelSelector* sel = Selector(3);
    auto material = std::make_shared<eng::Material>("preview");
    sel->levelPreview = rt.Scene().CreateNode("preview")->AddComponentWith<eng::UIImage>(
        [&](eng::UIImage& i) { i.material = material; });
    // Str rather than "p" + std::to_string(i): g++ 12 at -O2 reports a false
    // -Wrestrict inside the standard library's operator+ for that one.
    for (int i = 0; i < 3; ++i) sel->levelPreviewTextures.push_back(eng::Texture::Solid(eng::Str("p", i), 2, 2, {1, 1, 1, 1}));
    // The new picture goes into the transition slot at once, while the current slot is compared
    // only after the blend has had time to finish.
    sel->ChangeSelection(1);
    EXPECT_EQ(material->GetTexture("_TransitionTexture"), sel->levelPreviewTextures[1]);
    Wait(0.2f);
    // The blend has to be under way here, otherwise the 0 expected after the second change would
    // not show a restart.
    EXPECT_GT(material->GetFloat("_TransitionSlider"), 0.2f);
    sel->ChangeSelection(1);  // a quick second change: the blend starts over
    EXPECT_EQ(material->GetFloat("_TransitionSlider"), 0.0f);
    EXPECT_EQ(material->GetTexture("_TransitionTexture"), sel->levelPreviewTextures[2]);
    // Long enough for the second blend to finish. The first one, had it survived, would have ended
    // earlier with picture 1.
    Wait(0.5f);
    EXPECT_EQ(material->GetTexture("_CurrentTexture"), sel->levelPreviewTextures[2]);
    EXPECT_NEAR(material->GetFloat("_GrayScaleSlider"), 1.0f, 1e-5f);
}

TEST_F(Carousel, BestTimesShowAsWholeMillisecondsAndTheirTotalIsPosted) {
    // The key comes from the scene's path: "t/scenes/level1.scene" is "level1".
    EXPECT_EQ(LevelSelector::BestTimeKey(0), "level1");
    // The time is 12345.6 ms, and the label shows 12345, so the fraction is cut off and not
    // rounded up.
    StoredRecords::RecordBestTime("level1", 12.3456f);
    LevelSelector* sel = Selector(3);
    EXPECT_EQ(sel->displayScore->text, "12345");
    sel->ChangeSelection(1);
    // A level without a record shows six zeros, not an empty label.
    EXPECT_EQ(sel->displayScore->text, "000000");

    // The earlier 12.3456 has to go first: a best time is replaced only by a higher one, so 10.5
    // would be refused.
    store.DeleteAll();
    StoredRecords::RecordBestTime("level1", 10.5f);
    StoredRecords::RecordBestTime("level3", 20.25f);
    int posted = -1;
    LevelSelector::OnPostTotal = [&](int ms) { posted = ms; };
    eng::LogCapture log;
    // 10.5 s and 20.25 s make 10500 + 20250 = 30750 ms; the second level has no record and adds
    // nothing.
    EXPECT_EQ(sel->UpdateTotalLevel(), 30750);
    EXPECT_EQ(posted, 30750);
    EXPECT_TRUE(log.Contains("Total score: 30750"));
}

TEST_F(Carousel, ASwipeMustTravelMoreThanTheThresholdToChangeTheLevel) {
    // The threshold is a share of the screen's width, so a width of 1000 makes the limit a round
    // number of pixels.
    eng::Screen::SetSize({1000, 600});
    LevelSelector* sel = Selector(8);
    sel->GetNode()->AddComponent<SwipeLevelSelection>();  // threshold 0.1 of the width: 100 px
    // Touches down, holds for one frame and lifts dx pixels away, so that the press and the
    // release fall in different frames. The last ticks give the selector time to react.
    auto swipe = [&](float dx) {
        rt.Input().BeginTouch(1, {500, 300});
        rt.Tick(kDt);
        rt.Input().EndTouch(1, {500 + dx, 300});
        rt.Tick(kDt);
        rt.Tick(kDt);
    };
    // The argument is an offset, so this moves from level 0 to 3. Starting in the middle leaves
    // room for a swipe in either direction.
    sel->ChangeSelection(3);
    swipe(-100);
    EXPECT_EQ(sel->selectedId, 3) << "exactly the threshold is not a swipe";
    swipe(-101);
    EXPECT_EQ(sel->selectedId, 4) << "to the left: the next level";
    swipe(101);
    EXPECT_EQ(sel->selectedId, 3) << "to the right: the previous one";
    // The screen size is shared by the whole process, so it is set back for the tests that follow.
    eng::Screen::SetSize({1080, 1920});
}

}  // namespace
}  // namespace tarrowin::fronttest
