// The journal as a player sees it, drawn by the real renderer into a hidden
// window on the test display: the game started as the app starts it (menu,
// persistent journal canvas), the list opened with J, scrolled, closed, and
// a grant's pop-up sliding in during a run. With TW_JOURNAL_SHOTS=DIR the
// pop-up's pictures are also saved there (docs/ keeps them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "app/GameStart.h"
#include "engine/loop/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Canvas.h"
#include "engine/render/Screen.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIEvents.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/storage/DataFolder.h"
#include "game/journal/AchievementEvents.h"
#include "game/journal/AchievementUIList.h"
#include "game/journal/Journal.h"
#include "game/journal/JournalCanvas.h"
#include "game/journal/JournalScroll.h"
#include "game/journal/StatTrack.h"
#include "tests/support/DrawnFrames.h"

namespace {

using namespace tarrowin;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top-down
    // Pixels within `tolerance` of the colour in the box (fractions of the picture, y down).
    int Count(float x0, float y0, float x1, float y1, eng::Color c, int tolerance = 10) const {
        int n = 0;
        for (int y = int(y0 * float(height)); y < int(y1 * float(height)); ++y)
            for (int x = int(x0 * float(width)); x < int(x1 * float(width)); ++x) {
                const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                n += std::abs(p[0] - int(c.x * 255)) <= tolerance && std::abs(p[1] - int(c.y * 255)) <= tolerance &&
                     std::abs(p[2] - int(c.z * 255)) <= tolerance;
            }
        return n;
    }
};

class JournalWindow : public ::testing::TestWithParam<eng::Vec2>, protected tw_test::DrawnFrames {
protected:
    void SetUp() override { Open(int(GetParam().x), int(GetParam().y)); }
    void TearDown() override { eng::DataFolder::Set({}); }

    void Frames(eng::Runtime& rt, int n) {
        for (int i = 0; i < n; ++i) {
            eng::ui::DispatchPointer(rt.Input(), eng::Screen::Size());
            rt.Tick(1.0f / 60);
        }
    }
    void Press(eng::Runtime& rt, eng::Key key) {
        rt.Input().PressKey(key);
        Frames(rt, 1);
        rt.Input().ReleaseKey(key);
        Frames(rt, 1);
    }
    // A finger down and up on the middle of a node, as a player taps it.
    void Tap(eng::Runtime& rt, const eng::Node* node) {
        const eng::Canvas* canvas = eng::ui::RootCanvasOf(node);
        ASSERT_TRUE(canvas);
        const eng::Vec2 screen = eng::Screen::Size();
        const eng::Vec2 at = eng::ui::RectOf(node, canvas->SizeFor(screen)).Center() * canvas->ScaleFor(screen);
        rt.Input().BeginTouch(5, at);
        Frames(rt, 1);
        rt.Input().EndTouch(5);
        Frames(rt, 2);
    }
    // `forDocs`: one of the pictures docs/ keeps, saved to TW_JOURNAL_SHOTS when set.
    Picture Shot(const std::string& name, bool forDocs = false) {
        renderer.Render(eng::Screen::Size());
        std::filesystem::path file = dir.Path() / name;
        if (const char* keep = std::getenv("TW_JOURNAL_SHOTS"); keep && forDocs) file = std::filesystem::path(keep) / name;
        EXPECT_TRUE(renderer.Capture(file));
        Picture pic;
        int n = 0;
        if (stbi_uc* data = stbi_load(file.string().c_str(), &pic.width, &pic.height, &n, 4)) {
            pic.rgba.assign(data, data + size_t(pic.width) * size_t(pic.height) * 4);
            stbi_image_free(data);
        }
        return pic;
    }
    std::string Suffix() const { return GetParam().x > GetParam().y ? "landscape" : "portrait"; }
};

TEST_P(JournalWindow, TheListOpensScrollsAndClosesAndAGrantSlidesItsPopupIn) {
    Journal::ResetForTests();
    AchievementEvents::ClearSubscribers();
    // Some progress, as a player would have it.
    {
        eng::Runtime rt;
        app::StoredPreferences preferences;
        app::StartScenes(rt.Scene(), 0);
        Frames(rt, 2);
        Journal::Increment(1, 1);
        Journal::Increment(2, 37);
        Journal::Increment(4, 12);
        Journal::Increment(7, 8);
        Journal::Increment(11, 1);
        Journal::Increment(10, 2450);
        Frames(rt, 300);  // the pop-ups come and go
    }  // the loop ends: the journal saves itself
    Journal::ResetForTests();
    AchievementEvents::ClearSubscribers();
    StatTrack::Instance.Reset();
    JournalCanvas::Instance.Reset();

    eng::Runtime rt;
    app::StoredPreferences preferences;
    app::StartScenes(rt.Scene(), 0);
    Frames(rt, 30);
    AchievementUIList& list = *JournalCanvas::Instance->panel;
    const JournalSettings& s = *list.settings;
    EXPECT_FALSE(list.node().ActiveSelf()) << "the list starts hidden";
    const Picture menu = Shot("journal-closed-" + Suffix() + ".png");
    auto panelPixels = [&](const Picture& p) {
        return p.Count(0.4f, 0.01f, 0.6f, 0.99f, s.baseColor, 14) + p.Count(0.4f, 0.01f, 0.6f, 0.99f, s.AltRowShading(), 14);
    };

    // The menu's journal button opens the list; J closes and opens it again.
    Tap(rt, rt.Scene().FindNode("Journal"));
    ASSERT_TRUE(list.isPanelActive);
    Press(rt, eng::Key::J);
    EXPECT_FALSE(list.isPanelActive);
    Press(rt, eng::Key::J);
    Frames(rt, 2);
    ASSERT_TRUE(list.isPanelActive);
    EXPECT_TRUE(Journal::GetAchievement(7)->completed) << "the saved progress came back after the restart";
    const Picture open = Shot("journal-" + Suffix() + ".png");
    EXPECT_GT(panelPixels(open) - panelPixels(menu), int(0.2f * float(open.width) * float(open.height) * 0.5f))
        << "the panel covers the middle of the screen";
    EXPECT_GT(open.Count(0, 0, 1, 1, s.progressBarCompleteColor, 12), 50) << "a completed row's full bar";

    rt.Input().PressKey(eng::Key::Down);
    Frames(rt, 40);
    rt.Input().ReleaseKey(eng::Key::Down);
    Frames(rt, 2);
    auto* scroll = list.node().GetComponentInChildren<JournalScroll>();
    EXPECT_GT(scroll->Offset(), 0);
    Shot("journal-scrolled-" + Suffix() + ".png");

    Tap(rt, list.node().FindChild("Close_Button"));
    EXPECT_FALSE(list.isPanelActive);

    // A run, and a grant during it.
    rt.Scene().LoadScene(1);
    Frames(rt, 60 * 14);
    Journal::Increment(5, 60);
    Frames(rt, 30);
    const Picture popup = Shot("journal-popup-" + Suffix() + ".png", true);
    EXPECT_GT(popup.Count(0.2f, 0, 0.8f, 0.25f, s.baseColor, 14), 200) << "the pop-up at the top of the screen";
}

INSTANTIATE_TEST_SUITE_P(Sizes, JournalWindow, ::testing::Values(eng::Vec2(1280, 720), eng::Vec2(540, 960)),
                         [](const ::testing::TestParamInfo<eng::Vec2>& p) {
                             return p.param.x > p.param.y ? std::string("Landscape") : std::string("Portrait");
                         });

}  // namespace
