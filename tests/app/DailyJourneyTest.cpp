// The daily run as a player meets it: the menu's panel names the day's
// level, its control starts that level in the day's world, and the run's time
// becomes the day's best, shown on the panel back in the menu, while the
// level's own best time is left alone.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/UIText.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/DailyRun.h"
#include "game/scenes/LevelData.h"
#include "game/world/SessionManager.h"
#include "tests/app/JourneyLaunch.h"
#include "tests/support/TempDir.h"

namespace tarrowin {
namespace {

std::string PanelText(eng::Runtime& rt) {
    std::vector<MenuAction*> actions;
    rt.Scene().FindObjectsOfType(actions);
    for (MenuAction* a : actions)
        if (a->action == "Daily")
            if (auto* t = a->GetNode()->GetComponentInChildren<eng::UIText>(true)) return t->text;
    return {};
}

TEST(DailyJourney, TheMenusDailyRunPlaysTheDaysLevelAndKeepsTheDaysBest) {
    const daily::Date day{2026, 12, 25};
    daily::SetClock([] { return daily::DaysFromCivil({2026, 12, 25}) * 86400 + 9 * 3600; });
    const int level = daily::LevelIndex(day);
    const std::string name = LoadLevelData(level).name;
    tw_test::TempDir dir;
    apptest::JourneyLaunch game{dir};
    std::string before, after;
    bool shared = false;
    int sceneInRun = -1;
    const nlohmann::json state = game.Run(R"([
        {"at": 1.0, "action": "Daily"},
        {"at": 3.0, "key": "Space"}, {"at": 3.2, "key": "Space", "down": false},
        {"at": 3.4, "key": "Space"}, {"at": 3.6, "key": "Space", "down": false},
        {"at": 3.8, "key": "Space"}, {"at": 4.0, "key": "Space", "down": false},
        {"at": 20.0, "action": "Menu", "within": 3600}
    ])", 30, [&](eng::Runtime& rt) {
        if (rt.Scene().ActiveSceneIndex() == 0) (sceneInRun < 0 ? before : after) = PanelText(rt);
        else {
            sceneInRun = rt.Scene().ActiveSceneIndex();
            shared = shared || SessionManager::sharedWorld.has_value();
        }
    });
    daily::SetClock({});
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["scene"], "menu");
    EXPECT_EQ(sceneInRun, level + 1);
    EXPECT_TRUE(shared);
    EXPECT_FALSE(SessionManager::sharedWorld.has_value()) << "the menu ends the daily run";
    EXPECT_EQ(before, "Daily run: " + name + "\nBest today -   Next in 15h 0m");
    EXPECT_FALSE(state["bestTimes"].contains("level" + std::to_string(level + 1)))
        << "a daily run keeps no best time of the level";
    ASSERT_NE(after.find("Best today "), std::string::npos) << after;
    EXPECT_EQ(after.find("Best today -"), std::string::npos) << "the run's time is today's best: " << after;
}

}  // namespace
}  // namespace tarrowin
