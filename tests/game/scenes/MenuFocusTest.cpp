// The keys' focus goes with the menu's screens: to the first control of the
// screen that opens, and back to the button that opened it when it closes,
// so arrows and a pad go on from where the eye is.
#include <gtest/gtest.h>

#include <string>

#include "engine/loop/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/render/UIButton.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/KeyValueStore.h"
#include "game/scenes/FrontEndInput.h"
#include "game/scenes/Scenes.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

namespace {

class MenuFocus : public ::testing::Test {
protected:
    void SetUp() override {
        previous = eng::KeyValueStore::SetCurrent(&store);
        store.SetInt("tutorialSkipped", 1);
        eng::Screen::SetSize({1280, 720});
        rt.onFrameStart = [this] { FrontEndFrame(rt.Input(), eng::Screen::Size(), nullptr); };
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        rt.Run(3, 1.0f / 60);
    }
    void TearDown() override {
        rt.Scene().Clear();
        eng::KeyValueStore::SetCurrent(previous);
        eng::Screen::SetSize({1080, 1920});
    }
    eng::Node* Named(const std::string& path) {
        for (eng::Node* r : rt.Scene().Roots())
            if (r->name == "Canvas")
                if (eng::Node* n = r->FindChild("Screens/" + path)) return n;
        return nullptr;
    }
    void Key(eng::Key k) {
        rt.Input().PressKey(k);
        rt.Tick(1.0f / 60);
        rt.Input().ReleaseKey(k);
        rt.Run(60, 1.0f / 60);  // past the press feedback and the screens' fades
    }

    tw_test::TempDir dir;
    eng::KeyValueStore store{dir.Path() / "prefs.json"};
    eng::KeyValueStore* previous = nullptr;
    eng::Runtime rt;
};

TEST_F(MenuFocus, AScreenTakesTheKeysAndGivesThemBackToItsButton) {
    const struct {
        const char* opener;
        const char* first;
    } screens[] = {
        {"Levels/Menu Buttons/Settings", "Settings Screen/Page 1/Music Slider"},
        {"Levels/Menu Buttons/Credits", "Credits Screen/RateTarrowin"},
        {"Levels/Menu Buttons/Store", "Store Screen/Looks/Tile Classic"},  // made as it first opens
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.opener);
        eng::Node* opener = Named(s.opener);
        ASSERT_TRUE(opener);
        eng::ui::SetSelected(opener);
        Key(eng::Key::Enter);
        eng::Node* first = Named(s.first);
        ASSERT_TRUE(first);
        EXPECT_EQ(eng::ui::Selected(), first);
        Key(eng::Key::Escape);
        EXPECT_EQ(eng::ui::Selected(), opener);
    }
    // The settings' second page: onto its first option, and back onto the
    // button that led there.
    eng::Node* more = Named("Settings Screen/Page 1/SettingsPage");
    ASSERT_TRUE(more);
    eng::ui::SetSelected(Named("Levels/Menu Buttons/Settings"));
    Key(eng::Key::Enter);
    eng::ui::SetSelected(more);
    Key(eng::Key::Enter);
    EXPECT_EQ(eng::ui::Selected(), Named("Settings Screen/Page 2/ToggleQuickRestart"));
    eng::ui::SetSelected(Named("Settings Screen/Page 2/SettingsPage"));
    Key(eng::Key::Enter);
    EXPECT_EQ(eng::ui::Selected(), more);
}

}  // namespace
