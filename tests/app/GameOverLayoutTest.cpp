// The game-over screen with a journal pop-up granted at that moment: on a
// phone held either way and on a desktop window, the reason line and the
// score stay clear of the pop-up resting at the top, and every line and
// button stays on the screen; the on-screen stick is gone.
#include <gtest/gtest.h>

#include <string>

#include "app/GameStart.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/render/Canvas.h"
#include "engine/render/Screen.h"
#include "engine/render/UIJoystick.h"
#include "engine/render/UIRect.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/DataFolder.h"
#include "game/journal/Achievement.h"
#include "game/journal/AchievementUIPopup.h"
#include "game/snake/GameManager.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tarrowin;

// Measures in the units of the node's own root canvas at the current screen size, not in pixels,
// so a rectangle taken before a SetSize must not be compared with one taken after it.
eng::Rect RectIn(const eng::Node* n) {
    const eng::Canvas* canvas = eng::ui::RootCanvasOf(n);
    return eng::ui::RectOf(n, canvas->SizeFor(eng::Screen::Size()));
}

// The comparisons are strict, so rectangles that only touch don't overlap: for a line from y 60 to
// 100 and a pop-up from 100 to 150, 100 < 100 is false.
bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(GameOverLayout, AGrantAtGameOverLeavesTheReasonAndScoreReadableOnEveryScreen) {
    tw_test::TempDir dir;
    eng::DataFolder::Set(dir.Path());
    {
        // The inner scope ends the runtime and the preferences before the data folder is reset
        // below, so what they write on the way out still goes to the temporary folder.
        eng::Runtime rt;
        app::StoredPreferences preferences;
        preferences.Store().SetInt("tutorialSkipped", 1);
        eng::Random::Seed(5);
        app::StartScenes(rt.Scene(), 1);
        for (int i = 0; i < 10; ++i) rt.Tick(1.0f / 60);
        GameManager* manager = GameManager::Instance.Get();
        ASSERT_TRUE(manager);
        ASSERT_TRUE(rt.Scene().FindObjectOfType<eng::UIJoystick>()) << "the stick shows while the run is on";
        // No tick runs between this call and the next lookup, so the stick has to be gone by the
        // time LoseGame returns.
        manager->LoseGame(GameManager::LostGameReason::ENEMY_COLLISION);
        EXPECT_FALSE(rt.Scene().FindObjectOfType<eng::UIJoystick>()) << "and goes with it";
        AchievementUIPopup* popup = rt.Scene().FindObjectOfType<AchievementUIPopup>();
        ASSERT_TRUE(popup);
        // A default Achievement is enough, since only the pop-up's place is measured, not its
        // text.
        popup->SetAchievementValues(Achievement{});
        for (int i = 0; i < 60; ++i) rt.Tick(1.0f / 60);  // slid in, on real time: the game is frozen
        ASSERT_TRUE(popup->Showing());

        const eng::Node* screen = manager->gameoverScreen.Get();
        ASSERT_TRUE(screen && screen->ActiveInHierarchy());
        const eng::Node* body = screen->FindChild("Body");
        ASSERT_TRUE(body);
        for (eng::Vec2 size : {eng::Vec2(360, 640), eng::Vec2(390, 844), eng::Vec2(640, 360), eng::Vec2(1280, 720),
                               eng::Vec2(780, 360), eng::Vec2(1080, 1920)}) {
            SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
            eng::Screen::SetSize(size);
            // One tick lets the game run at the new size before anything is measured. The six
            // sizes together add only a tenth of a second to the time the pop-up has been up.
            rt.Tick(1.0f / 60);
            const eng::Rect shown = RectIn(popup->GetNode());
            const eng::Rect canvas = RectIn(screen);
            for (const char* name : {"Reason", "Score", "Details", "Restart", "Share", "Menu"}) {
                const eng::Node* n = body->FindChild(name);
                ASSERT_TRUE(n) << name;
                const eng::Rect r = RectIn(n);
                EXPECT_FALSE(Overlap(r, shown)) << name << " under the pop-up";
                // y grows upwards, so r.y is the lower edge and this catches a line pushed off the
                // bottom.
                EXPECT_GE(r.y, canvas.y) << name << " below the screen";
                EXPECT_GE(r.x, canvas.x) << name;
                EXPECT_LE(r.x + r.width, canvas.x + canvas.width) << name;
            }
        }
    }
    eng::Screen::SetSize({1080, 1920});
    eng::DataFolder::Set({});
}

}  // namespace
