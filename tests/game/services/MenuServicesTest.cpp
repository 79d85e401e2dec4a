// The services as the menu scene carries them: the house banner at the top,
// reached by touch and keys; the credits' two store links; the service
// achievements' start-up; "back" closing the leaderboard screen alone; and
// the keys' focus going with the menu's screens as they open and close.
#include <string>

#include "engine/render/Canvas.h"
#include "engine/render/Screen.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIFocus.h"
#include "engine/render/UIRect.h"
#include "engine/services/HouseAdvertising.h"
#include "engine/services/Links.h"
#include "game/frontend/ConfirmationDialogue.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/FrontEndInput.h"
#include "game/scenes/Scenes.h"
#include "game/services/ServicesConfig.h"
#include "tests/game/services/ServicesFixture.h"

namespace tarrowin::servicestest {
namespace {

struct MenuServices : ServicesFixture {
    eng::services::HouseAdvertising ads{ServicesConfig::Get().houseBanner};
    RecordingLinks links;

    void SetUp() override {
        ServicesFixture::SetUp();
        store.SetInt("tutorialSkipped", 1);
        eng::services::Advertising::Install(&ads);
        eng::services::Links::Install(&links);
        eng::Screen::SetSize({1280, 720});
        rt.onFrameStart = [this] { FrontEndFrame(rt.Input(), eng::Screen::Size(), nullptr); };
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        rt.Run(3, 1.0f / 60);
    }
    void TearDown() override {
        ServicesFixture::TearDown();
        eng::services::Links::Install(nullptr);
        eng::services::Advertising::Install(nullptr);
        eng::Screen::SetSize({1080, 1920});
    }
    eng::Node* Named(const char* root, const char* path) {
        for (eng::Node* r : rt.Scene().Roots())
            if (r->name == root)
                if (eng::Node* n = r->FindChild(path)) return n;
        return nullptr;
    }
    // The node's rectangle in screen pixels.
    static eng::Rect OnScreen(const eng::Node* n) {
        const eng::Canvas* c = eng::ui::RootCanvasOf(n);
        const float k = c->ScaleFor(eng::Screen::Size());
        const eng::Rect r = eng::ui::RectOf(n, c->SizeFor(eng::Screen::Size()));
        return {r.x * k, r.y * k, r.width * k, r.height * k};
    }
    void Key(eng::Key k) {
        rt.Input().PressKey(k);
        rt.Tick(1.0f / 60);
        rt.Input().ReleaseKey(k);
        rt.Tick(1.0f / 60);
    }
    void Press(eng::Node* control) {
        eng::ui::SetSelected(control);
        control->GetComponent<eng::UIButton>()->Invoke();
    }
};

TEST_F(MenuServices, TheHouseBannerSitsAtTheTopAndATapOrTheKeysOpenItsStorePage) {
    ASSERT_EQ(ads.Banners().size(), 1u) << "the game's own banner, requested once";
    EXPECT_EQ(ads.Banners()[0].unitId, ServicesConfig::Get().ownAds.bannerUnitId);
    EXPECT_EQ(ads.Banners()[0].position, eng::services::AdPosition::Top);
    eng::Node* banner = Named("House Banner", "Banner");
    ASSERT_TRUE(banner && banner->ActiveInHierarchy());
    const eng::Rect r = OnScreen(banner);
    EXPECT_NEAR(r.y + r.height, 720 - BannerStrip::kMargin * 720 / 1080.0f, 1) << "at the top";
    EXPECT_NEAR(r.width / r.height, 320.0f / 50.0f, 0.01f);

    // A tap in its middle: the menu's screens above it leave it reachable.
    const eng::Vec2 middle{r.x + r.width / 2, r.y + r.height / 2};
    rt.Input().BeginTouch(3, middle);
    rt.Tick(1.0f / 60);
    rt.Input().EndTouch(3, middle);
    rt.Tick(1.0f / 60);
    EXPECT_EQ(links.opened, (std::vector<std::string>{ServicesConfig::Get().ownStoreLink}));

    // Keys: up from Play reaches the card, Enter opens it.
    eng::ui::SetSelected(Named("Canvas", "Screens/Levels/Play"));
    for (int i = 0; i < 6 && eng::ui::Selected() != banner; ++i) Key(eng::Key::Up);
    ASSERT_EQ(eng::ui::Selected(), banner);
    Key(eng::Key::Enter);
    EXPECT_EQ(links.opened.size(), 2u);
}

TEST_F(MenuServices, TheCreditsStoreLinksOpenTheConfiguredPagesOncePerPress) {
    MenuController* menu = MenuController::Current();
    ASSERT_TRUE(menu);
    menu->InvokeAction("Credits");
    rt.Run(30, 1.0f / 60);
    eng::Node* rate = Named("Canvas", "Screens/Credits Screen/RateTarrowin");
    eng::Node* more = Named("Canvas", "Screens/Credits Screen/MoreGames");
    ASSERT_TRUE(rate && more);
    EXPECT_TRUE(eng::ui::IsReachable(rate, eng::Screen::Size()));
    EXPECT_TRUE(eng::ui::IsReachable(more, eng::Screen::Size()));
    Press(rate);
    Press(more);  // during the first press's feedback: ignored, as every button's second press is
    rt.Run(30, 1.0f / 60);
    Press(more);
    rt.Run(30, 1.0f / 60);
    menu->blockControls = true;  // a scene launch under way: feedback only
    Press(rate);
    const ServicesConfig& config = ServicesConfig::Get();
    EXPECT_EQ(links.opened, (std::vector<std::string>{config.ownStoreLink, config.otherStoreLink}));
}

TEST_F(MenuServices, TheMenusServiceAchievementsStartTheServiceAgainBesideTheLeaderboards) {
    BuildServiceManagers(rt.Scene());
    rt.Run(2, 1.0f / 60);
    EXPECT_EQ(games.Count("Initialize"), 2) << "the menu's achievements script, then the leaderboards";
    EXPECT_EQ(games.Count("Authenticate"), 2);
    rt.Scene().LoadSceneNow(0);  // back to the menu: its script starts again
    rt.Run(2, 1.0f / 60);
    EXPECT_EQ(games.Count("Initialize"), 3);
    EXPECT_EQ(games.Count("Authenticate"), 3);
    EXPECT_EQ(games.Count("DebugLogging on"), 1);
}

TEST_F(MenuServices, BackClosesTheLeaderboardScreenAndNothingUnderIt) {
    GamesServiceScreen* screen = GamesServiceScreen::Ensure(rt.Scene());
    rt.Tick(1.0f / 60);
    eng::Node* opener = Named("Canvas", "Screens/Levels/Menu Buttons/Leaderboards");
    ASSERT_TRUE(opener);
    eng::ui::SetSelected(opener);
    screen->ShowLeaderboards({});
    rt.Tick(1.0f / 60);
    ASSERT_TRUE(screen->Shown());
    EXPECT_EQ(eng::ui::Selected(), screen->closeButton.Get()) << "Enter would close it";
    Key(eng::Key::Escape);
    EXPECT_FALSE(screen->Shown());
    EXPECT_FALSE(ConfirmationDialogue::Open()) << "no question to quit";
    EXPECT_EQ(eng::ui::Selected(), opener) << "the keys go on from where they were";
    Key(eng::Key::Escape);
    EXPECT_TRUE(ConfirmationDialogue::Open()) << "with the screen closed, back on the menu asks to quit";
}

// Into the first control of the screen that opens, and back to the button
// that opened it when it closes, so arrows and a pad go on from where the eye is.
TEST_F(MenuServices, AMenuScreenTakesTheKeysAndGivesThemBackToItsButton) {
    auto screen = [&](const std::string& path) { return Named("Canvas", ("Screens/" + path).c_str()); };
    auto press = [&](eng::Key k) {
        Key(k);
        rt.Run(60, 1.0f / 60);  // past the press feedback and the screens' fades
    };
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
        eng::Node* opener = screen(s.opener);
        ASSERT_TRUE(opener);
        eng::ui::SetSelected(opener);
        press(eng::Key::Enter);
        eng::Node* first = screen(s.first);
        ASSERT_TRUE(first);
        EXPECT_EQ(eng::ui::Selected(), first);
        press(eng::Key::Escape);
        EXPECT_EQ(eng::ui::Selected(), opener);
    }
    // The settings' second page: onto its first option, and back onto the
    // button that led there.
    eng::Node* more = screen("Settings Screen/Page 1/SettingsPage");
    ASSERT_TRUE(more);
    eng::ui::SetSelected(screen("Levels/Menu Buttons/Settings"));
    press(eng::Key::Enter);
    eng::ui::SetSelected(more);
    press(eng::Key::Enter);
    EXPECT_EQ(eng::ui::Selected(), screen("Settings Screen/Page 2/ToggleQuickRestart"));
    eng::ui::SetSelected(screen("Settings Screen/Page 2/SettingsPage"));
    press(eng::Key::Enter);
    EXPECT_EQ(eng::ui::Selected(), more);
}

}  // namespace
}  // namespace tarrowin::servicestest
