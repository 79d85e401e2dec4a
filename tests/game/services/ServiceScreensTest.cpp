/*
 * Exercises the overlay that shows leaderboards and achievements by handing it entries directly,
 * then reading back its table, its switch button's caption and whether it is shown. Once created
 * and ticked, the screen is the games service's presenter. The switch button asks the service for
 * the other list instead of filling the table itself; the recording service only notes the
 * request, so the tests make the answering Show call by hand.
 */
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIText.h"
#include "game/scenes/FrontEndInput.h"
#include "tests/game/services/ServicesFixture.h"

namespace tarrowin::servicestest {
namespace {

struct ServiceScreensTest : ServicesFixture {
    GamesServiceScreen* screen = nullptr;
    void SetUp() override {
        ServicesFixture::SetUp();
        screen = GamesServiceScreen::Ensure(rt.Scene());
        // The keys reach the front end first, as in the game.
        rt.onFrameStart = [this] { FrontEndFrame(rt.Input(), eng::Screen::Size(), nullptr); };
        rt.Tick(0.02f);
    }
    // The name fills the first two fields, and the date stays empty when there is no best time.
    eng::services::BoardStanding Board(const char* name, std::optional<int64_t> best, int rank, int players) {
        return {name, name, best, rank, players, best ? "2026-12-25" : ""};
    }
    std::string SwitchCaption() { return screen->switchButton->GetComponentInChildren<eng::UIText>()->text; }
};

TEST_F(ServiceScreensTest, TheLeaderboardScreenListsEveryBoardWithBestRankAndDate) {
    EXPECT_EQ(eng::services::GamesService::Presenter(), screen);
    screen->ShowLeaderboards({Board("Total", 95450, 1, 1), Board("Easy", 12345, 2, 3), Board("Normal", std::nullopt, 0, 3),
                              Board("Marathon", 6000000, 1, 1)});
    EXPECT_TRUE(screen->Shown());
    // Times are milliseconds shown as minutes, seconds and hundredths: 95450 is 1 minute 35.45
    // seconds, and 12345 drops its last digit to give 00:12:34. Minutes do not roll over into
    // hours, so 6000000 gives 100:00:00. Without a best, the rank is a dash too, even with three
    // players.
    const std::vector<std::vector<std::string>> expected = {
        {"Board", "Best", "Rank", "Date"},
        {"Total", "01:35:45", "1 of 1", "2026-12-25"},
        {"Easy", "00:12:34", "2 of 3", "2026-12-25"},
        {"Normal", "-", "-", "-"},
        {"Marathon", "100:00:00", "1 of 1", "2026-12-25"},
    };
    EXPECT_EQ(screen->Rows(), expected);
}

TEST_F(ServiceScreensTest, WithNoAchievementsTheScreenSaysSoInsteadOfAnEmptyTable) {
    screen->ShowAchievements({});
    ASSERT_FALSE(screen->Rows().empty());
    EXPECT_EQ(screen->Rows().front(), (std::vector<std::string>{"No achievements yet"}));
    // An unlocked entry shows the word in place of its 100 percent.
    screen->ShowAchievements({{"ach.first-run", 100, 0, true}, {"ach.pickups", 0, 7, false}});
    EXPECT_EQ(screen->Rows(), (std::vector<std::vector<std::string>>{
                                  {"Achievement", "Progress", "Steps"}, {"ach.first-run", "Unlocked", "0"}, {"ach.pickups", "0%", "7"}}));
}

TEST_F(ServiceScreensTest, ItsButtonSwitchesBetweenTheBoardsAndTheServicesAchievements) {
    // The way back to the boards runs through this component, so it has to exist and be signed in
    // before the button is used.
    AddLeaderboards();
    Settle();
    ASSERT_TRUE(games.IsAuthenticated());
    screen->ShowLeaderboards({Board("Total", 1000, 1, 1)});
    EXPECT_EQ(SwitchCaption(), "Achievements");
    screen->switchButton->GetComponent<eng::UIButton>()->Invoke();
    EXPECT_EQ(games.Count("ShowAchievementsUI"), 1);
    screen->ShowAchievements({});  // what the service answers
    EXPECT_EQ(SwitchCaption(), "Leaderboards");
    screen->switchButton->GetComponent<eng::UIButton>()->Invoke();
    EXPECT_EQ(games.Count("ShowLeaderboardUI"), 1);
    EXPECT_EQ(log.Count("LEADERBOARD"), 1) << "back through the leaderboard component";
}

TEST_F(ServiceScreensTest, TheScreenClosesByItsButtonOrByAKeyOrThePad) {
    struct Case { const char* how; eng::Key key; };
    // Enter (a pad's A) presses the focus, which the screen puts on Close.
    const Case cases[] = {{"button", eng::Key::None}, {"Escape / pad B", eng::Key::Escape}, {"Enter / pad A", eng::Key::Enter},
                          {"Backspace", eng::Key::Backspace}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        screen->ShowLeaderboards({Board("Total", 1000, 1, 1)});
        rt.Tick(0.02f);
        ASSERT_TRUE(screen->Shown());
        eng::ScriptedInput keys;
        if (c.key == eng::Key::None) {
            screen->closeButton->GetComponent<eng::UIButton>()->Invoke();
        } else {
            // Scripted keys pass through the front end's frame hook, while the button case invokes
            // the control directly.
            keys.PressKey(c.key).AtFrame(1).ReleaseKey(c.key);
            rt.Input().Attach(keys);
        }
        rt.Tick(0.02f);
        rt.Tick(0.02f);
        EXPECT_FALSE(screen->Shown());
        EXPECT_EQ(games.Count("ShowAchievementsUI"), 0) << "nothing else pressed";
        // The script is local to this pass of the loop, so it is detached before it goes out of
        // scope.
        if (c.key != eng::Key::None) rt.Input().Detach(keys);
    }
}

TEST_F(ServiceScreensTest, OneOverlayOutlivesTheScenesAndASecondStaysOut) {
    // Ensure can be called again: it returns the screen already made in SetUp.
    EXPECT_EQ(GamesServiceScreen::Ensure(rt.Scene()), screen);
    rt.Scene().Remove(screen->GetNode());
    rt.Tick(0.02f);
    EXPECT_EQ(eng::services::GamesService::Presenter(), nullptr) << "nothing draws into a removed screen";
}

}  // namespace
}  // namespace tarrowin::servicestest
