// Scripted journeys: what a bad file is told, and one whole journey from a
// first launch: the first run's best time in the carousel, a look bought
// with the blocks it earned, and the next run wearing it.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"
#include "app/Journey.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/frontend/LevelSelector.h"
#include "tests/app/JourneyLaunch.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;
using tarrowin::app::Journey;

TEST(Journey, BadFilesNameTheFileAndTheEvent) {
    const std::pair<const char*, const char*> cases[] = {
        {"{}", "j.json: a journey is a list of events"},
        {"[1, 2", "j.json: not valid JSON"},
        {R"([{"at": 1, "action": "Play"}, {"action": "Menu"}])", "j.json, event 2: needs \"at\", seconds from 0 to 3600"},
        {R"([{"at": -1, "action": "Play"}])", "j.json, event 1: needs \"at\", seconds from 0 to 3600"},
        // An event a lifetime away would keep the headless loop running for ever.
        {R"([{"at": 1e300, "action": "Play"}])", "j.json, event 1: needs \"at\", seconds from 0 to 3600"},
        {R"([{"at": 1, "action": "Play", "within": 1e9}])", "j.json, event 1: \"within\" must be seconds from 0 to 3600"},
        {R"([{"at": 1, "action": "Play", "key": "Enter"}])",
         "j.json, event 1: needs exactly one of \"action\", \"key\", \"pointer\" or \"select\""},
        {R"([{"at": 1, "key": "Hyper"}])", "j.json, event 1: \"key\" names no key the game reads: \"Hyper\""},
        {R"([{"at": 1, "pointer": "down", "x": 1300, "y": 10}])",
         "j.json, event 1: \"x\" and \"y\" must lie in the 1280 x 720 reference"},
        {R"([{"at": 1, "pointer": "drag", "x": 1, "y": 1}])", "j.json, event 1: \"pointer\" must be \"down\", \"move\" or \"up\""},
        {R"([{"at": 1, "select": ""}])", "j.json, event 1: \"select\" must name a look or a level"},
        {R"([{"at": 1, "key": "Escape", "within": 3}])", "j.json, event 1: only an action can wait \"within\""},
    };
    for (auto [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(Journey::Parse(text, "j.json", error)) << text;
        EXPECT_EQ(error, message) << text;
    }
    std::string error;
    std::optional<Journey> ok = Journey::Parse(
        R"([{"at": 2, "key": "a", "down": false}, {"at": 1, "pointer": "up", "x": 0, "y": 720}, {"at": 1, "select": "Coral"}])",
        "j.json", error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(ok->Events().size(), 3u);
    EXPECT_EQ(ok->Events()[0].kind, app::JourneyEvent::Kind::Pointer) << "sorted by time, ties in file order";
    EXPECT_EQ(ok->Events()[1].kind, app::JourneyEvent::Kind::Select);
    EXPECT_EQ(ok->Events()[2].key, eng::Key::A);
    EXPECT_FALSE(ok->Events()[2].down);
}

// While the game is paused its clock stands still, and the time the app
// says it spent paused moves the journey on: a key due a second in fires
// after half a second of play and half a second of pause, not before.
TEST(Journey, PausedTimeCountsTowardTheNextEvent) {
    std::string error;
    std::optional<Journey> j = Journey::Parse(R"([{"at": 1, "key": "Escape"}])", "j.json", error);
    ASSERT_TRUE(j) << error;
    eng::Runtime rt;
    for (int i = 0; i < 30; ++i) rt.Tick(1.0f / 60);  // half a second played
    j->BeforeFrame(rt);
    EXPECT_FALSE(j->Done());
    j->BeforeFrame(rt, 0.25);
    EXPECT_FALSE(j->Done()) << "three quarters of a second";
    j->BeforeFrame(rt, 0.5);
    EXPECT_TRUE(j->Done());
    rt.Input().BeginFrame(1.0f / 60);
    EXPECT_TRUE(rt.Input().GetKeyDown(eng::Key::Escape)) << "the pause screen reads it";
}

TEST(Journey, FromAFirstLaunchABestTimeAndTheLookItsBlocksBuy) {
    tw_test::TempDir dir;
    apptest::JourneyLaunch game{dir};
    // Easy, played by the autopilot to game over, then back to the menu once
    // the game-over screen is there. A first launch reads the help's three
    // pages on the loading screen, a key a page; later launches skip it.
    const std::string run = R"([
        {"at": 1.0, "select": "Easy"},
        {"at": 1.5, "action": "Play"},
        {"at": 3.0, "key": "Space"}, {"at": 3.2, "key": "Space", "down": false},
        {"at": 3.4, "key": "Space"}, {"at": 3.6, "key": "Space", "down": false},
        {"at": 3.8, "key": "Space"}, {"at": 4.0, "key": "Space", "down": false},
        {"at": 20.0, "action": "Menu", "within": 3600}
    ])";
    std::string carousel;
    nlohmann::json state = game.Run(run, 30, [&](eng::Runtime& rt) {
        LevelSelector* sel = LevelSelector::Instance.Get();
        if (rt.Scene().ActiveSceneIndex() == 0 && sel && sel->displayScore) carousel = sel->displayScore->text;
    });
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["scene"], "menu");
    EXPECT_EQ(state["newHighscores"], 1) << "a first run's game over says NEW HIGHSCORE";
    ASSERT_TRUE(state["bestTimes"].contains("level1"));
    EXPECT_EQ(carousel, CustomStaticExtensions::FormatTimeLong(state["bestTimes"]["level1"].get<float>()));
    // Coral costs 50 blocks: play on (launching again) until the runs have paid for it.
    for (int more = 0; more < 4 && state["balance"].get<int>() < 50; ++more) state = game.Run(run, 30);
    const int balance = state["balance"].get<int>();
    ASSERT_GE(balance, 50) << "five runs of Easy earned too little to buy a look";

    state = game.Run(R"([
        {"at": 1.0, "action": "Store"},
        {"at": 2.0, "select": "Coral"},
        {"at": 3.0, "action": "Confirm"},
        {"at": 4.0, "action": "Store"},
        {"at": 5.0, "action": "Play"}
    ])", 15 * 8);  // through the next run's loading pass into its countdown
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["equippedLook"], "Coral");
    EXPECT_EQ(state["balance"], balance - 50);
    EXPECT_EQ(state["scene"], "level1");
    EXPECT_EQ(state["head"], "#F2705E") << "the next run wears Coral's head";
}
