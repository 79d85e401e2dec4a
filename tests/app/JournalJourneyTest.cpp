// The journal through a scripted journey (--input), as a player goes: the
// menu's Journal button opens the list, Down scrolls it, Escape closes it; in
// a run the diagnostic Q grants "First Bite" and its pop-up slides in; after
// a restart the row shows it completed.
#include <gtest/gtest.h>

#include <sstream>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "game/journal/AchievementEvents.h"
#include "game/journal/AchievementUIElement.h"
#include "game/journal/AchievementUIList.h"
#include "game/journal/AchievementUIPopup.h"
#include "game/journal/Journal.h"
#include "game/journal/JournalCanvas.h"
#include "game/journal/JournalScroll.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tarrowin;

// What the journal showed at some frame of the journey.
struct Seen {
    // The first three flags latch once set. firstRowCompleted is written anew on each frame that
    // has a first row, so it ends with the last such frame's state.
    bool listOpened = false, listClosedAgain = false, popupInRun = false, firstRowCompleted = false;
    float scrolled = 0;
};

// Plays one launch of the game from a script and returns what was seen. n picks the script's file
// name and the seed, 41 for the first launch; the data folder depends on dir alone, so a second
// launch with the same dir finds what the first one saved.
Seen Launch(tw_test::TempDir& dir, int n, const std::string& events, int framesAfter) {
    // A new process: nothing of the last launch is left in memory.
    Journal::ResetForTests();
    AchievementEvents::ClearSubscribers();
    const auto file = dir.Path() / ("journey" + std::to_string(n) + ".json");
    EXPECT_TRUE(eng::files::WriteWholeFile(file, events));
    app::Options o;
    o.headless = true;
    o.autopilot = true;
    o.diagnostics = true;
    o.seed = 40 + uint64_t(n);
    o.frameDt = 1.0f / 15;
    // Counted from the end of the script: at 15 frames a second, the first journey's 15 frames are
    // one second, while its Q comes at 22 s.
    o.frames = framesAfter;
    o.framesGiven = true;
    o.inputFile = file.string();
    o.dataDir = (dir.Path() / "data").string();
    eng::Random::Seed(*o.seed);
    eng::DataFolder::Set(o.dataDir);
    Seen seen;
    std::ostringstream out, err;
    const int rc = app::RunJourneyHeadless(o, out, err, [&](eng::Runtime& rt) {
        JournalCanvas* canvas = JournalCanvas::Instance.Get();
        AchievementUIList* list = canvas ? canvas->panel.Get() : nullptr;
        // Frames without a journal canvas or its panel have nothing to record.
        if (!list) return;
        if (list->isPanelActive) seen.listOpened = true;
        // Counts as closed only after it was seen open, because the list starts hidden and would
        // otherwise pass on the first frame.
        if (seen.listOpened && !list->isPanelActive) seen.listClosedAgain = true;
        if (auto* scroll = list->node().GetComponentInChildren<JournalScroll>(true))
            seen.scrolled = std::max(seen.scrolled, scroll->Offset());
        auto* popup = rt.Scene().FindObjectOfType<AchievementUIPopup>();
        // Scene 0 is the menu, so a higher index means the pop-up showed during a run.
        if (popup && popup->Showing() && rt.Scene().ActiveSceneIndex() > 0) seen.popupInRun = true;
        if (!list->achievementUIObject.empty())
            if (AchievementUIElement* row = list->achievementUIObject[0].Get())
                seen.firstRowCompleted = row->sliderFill && row->sliderFill->color == list->settings->progressBarCompleteColor &&
                                         row->titleText->text == "First Bite";
    });
    // The data folder and the screen size outlive the run, so they are put back for the next
    // launch or test.
    eng::DataFolder::Set({});
    eng::Screen::SetSize({1080, 1920});
    EXPECT_EQ(rc, 0) << err.str();
    return seen;
}

TEST(JournalJourney, OpenScrollCloseThenAGrantInARunThatARestartKeeps) {
    tw_test::TempDir dir;
    // Down is held for 1.5 s, about 22 frames of scrolling. Q waits 17.5 s after Play so that the
    // run is under way when the grant comes.
    Seen first = Launch(dir, 1, R"([
        {"at": 1.0, "action": "Journal"},
        {"at": 1.5, "key": "Down"},
        {"at": 2.5, "key": "Down", "down": false},
        {"at": 3.0, "key": "Escape"},
        {"at": 3.2, "key": "Escape", "down": false},
        {"at": 4.0, "select": "Easy"},
        {"at": 4.5, "action": "Play"},
        {"at": 22.0, "key": "Q"},
        {"at": 22.2, "key": "Q", "down": false}
    ])", 15);
    EXPECT_TRUE(first.listOpened) << "the menu's Journal button opens the list";
    EXPECT_GT(first.scrolled, 100) << "Down scrolls it";
    EXPECT_TRUE(first.listClosedAgain) << "Escape closes it";
    EXPECT_TRUE(first.popupInRun) << "Q grants First Bite during the run and the pop-up slides in";

    // The same dir with a new number: a fresh script and seed over the first launch's save.
    // Nothing here grants anything, so a completed row can only come from the disk.
    Seen second = Launch(dir, 2, R"([{"at": 1.0, "action": "Journal"}])", 10);
    EXPECT_TRUE(second.listOpened);
    EXPECT_TRUE(second.firstRowCompleted) << "the saved grant shows after the restart";
}

}  // namespace
