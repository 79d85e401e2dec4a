// The menu actions: the press feedback and what it blocks, the launches
// with their music hand-over, the steering toggle, the three screens, the
// share and its stale picture.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/render/CaptureRequest.h"
#include "engine/services/ShareSheet.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/time/Time.h"
#include "tests/game/frontend/FrontEndFixture.h"

namespace tarrowin::fronttest {
namespace {

using MenuActions = FrontEnd;

// Settings is a toggle, which makes an ignored press easy to see: if the second press were acted
// on, the flag would already be false again.
TEST_F(MenuActions, APressWhileTheLastOneIsStillFeltIsIgnoredCompletely) {
    auto* menu = rt.Scene().CreateNode("menu")->AddComponent<MenuController>();
    Selector(3);
    // The feedback plays on the selected control, so one has to be selected before the action is
    // invoked.
    eng::Node* control = Press();
    menu->InvokeAction("Settings");
    EXPECT_TRUE(menu->settings);
    EXPECT_TRUE(menu->buttonBeingPressed);
    EXPECT_EQ(Count("click"), 1);
    Wait(0.2f);
    EXPECT_GT(control->LocalScale().x, 1.05f) << "the punch swells the control";
    menu->InvokeAction("Settings");
    EXPECT_TRUE(menu->settings) << "the second press did nothing";
    EXPECT_EQ(Count("click"), 1) << "not even a click";
    // Together with the wait above this makes 0.45 s since the first press, by which time the
    // block has lifted and the control is back to its normal size.
    Wait(0.25f);
    EXPECT_FALSE(menu->buttonBeingPressed);
    EXPECT_NEAR(control->LocalScale().x, 1.0f, 1e-3f);
    menu->InvokeAction("Settings");
    EXPECT_FALSE(menu->settings);
    EXPECT_EQ(Count("click"), 2);
    // Without a selected control there is no feedback to wait for.
    eng::ui::SetSelected(nullptr);
    menu->InvokeAction("Credits");
    menu->InvokeAction("Credits");
    EXPECT_FALSE(menu->credits);
    // The click belongs to the feedback on a control, so the two toggles without a selected one
    // add none.
    EXPECT_EQ(Count("click"), 2);
}

// Each row presses one launch action and follows it through the delay, the scene load and the
// change of music.
TEST_F(MenuActions, LaunchesLoadTheirSceneAndHandTheMusicToTheLevelsTrack) {
    struct Case {
        const char* action;
        int from;      // the scene the action is pressed in
        int selected;  // "Play": the carousel's level
        int loads;
        const char* music;  // after the hand-over; the menu's own when none
    };
    // Levels count from 0 but scene 0 is the menu, so carousel level 2 loads scene 3 and plays
    // "track2". Restart in scene 5 reloads scene 5, which is level 4, and so plays "track4".
    const Case cases[] = {
        {"Play", 0, 2, 3, "track2"},
        {"Restart", 5, 0, 5, "track4"},
        {"Menu", 5, 0, 0, "menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        rt.Scene().LoadSceneNow(c.from);
        // Set to true beforehand so that the clearing checked for Restart is a real change.
        session->levelPlayed = true;
        // The menu's music plays at the start of each row, so a level track heard at the end must
        // come from the hand-over.
        audio->PlayMainMenuMusic();
        auto* menu = rt.Scene().CreateNode("menu")->AddComponent<MenuController>();
        // Play needs the carousel to know which level to launch; the rows that start in a level
        // scene run without one.
        if (c.from == 0) Selector(8)->ChangeSelection(c.selected);
        Press();
        menu->InvokeAction(c.action);
        EXPECT_TRUE(menu->blockControls);
        Wait(0.35f);
        EXPECT_EQ(rt.Scene().ActiveSceneIndex(), c.from) << "the press shows for 0.4 s first";
        // A press during the launch gives feedback only.
        menu->buttonBeingPressed = false;
        menu->InvokeAction("Settings");
        EXPECT_FALSE(menu->settings);
        // The waits are 21 and 6 frames, so the scene is checked at 0.35 s and again at 0.45 s,
        // either side of the 0.4 s delay.
        Wait(0.1f);
        EXPECT_EQ(rt.Scene().ActiveSceneIndex(), c.loads) << "no fade in these scenes: loaded after 0.4 s";
        // The music changes after the scene has loaded, so it gets more time before its track is
        // compared.
        Wait(0.4f);
        EXPECT_EQ(Music(), c.music);
        if (std::string(c.action) == "Play") {
            EXPECT_EQ(session->lastLevelPlayed, c.selected);
        }
        if (std::string(c.action) == "Restart") {
            EXPECT_FALSE(session->levelPlayed) << "a fresh loading pass";
        }
        // The current controller is reached through a static function, so it must read as null
        // once the scene that held it is gone; the next row creates another.
        ASSERT_TRUE(MenuController::Current() == nullptr) << "the old scene's controller went with it";
    }
}

TEST_F(MenuActions, TheSteeringToggleStoresOneForTheStickAndZeroForTouch) {
    eng::Node* button = rt.Scene().CreateNode("steering");
    // The caption is a child of the button. The controller is handed the button's node and has to
    // find the text beneath it.
    auto* caption = rt.Scene().CreateNode("caption", button)->AddComponent<eng::UIText>();
    auto* menu = rt.Scene().CreateNode("menu")->AddComponentWith<MenuController>(
        [&](MenuController& m) { m.controlsButtonText = button; });
    EXPECT_EQ(caption->text, "Input: Joystick");
    // Showing the default steering must not store it; the key appears only after the first toggle.
    EXPECT_FALSE(store.HasKey("controls"));
    menu->InvokeAction("ToggleControls");
    EXPECT_EQ(caption->text, "Input: Touch");
    EXPECT_EQ(store.GetInt("controls"), 0);
    menu->InvokeAction("ToggleControls");
    EXPECT_EQ(caption->text, "Input: Joystick");
    EXPECT_EQ(store.GetInt("controls"), 1);
    store.SetInt("controls", 0);
    // A second controller is created because the setting is read when a controller starts, not
    // each time the store changes.
    auto* next = rt.Scene().CreateNode("next menu")->AddComponent<MenuController>();
    EXPECT_FALSE(next->controls) << "a stored 0 is touch steering";
}

TEST_F(MenuActions, EachScreenOpensAloneAndClosingOneBringsTheCarouselBack) {
    auto* menu = rt.Scene().CreateNode("menu")->AddComponent<MenuController>();
    LevelSelector* sel = Selector(3);
    // Being active is not enough: a screen that is still fading is active too, so its opacity has
    // to be nearly full as well.
    auto shown = [&](eng::ScreenGroup* g) { return g->GetNode()->ActiveSelf() && g->opacity > 0.99f; };
    menu->InvokeAction("Store");
    Wait(0.25f);
    EXPECT_TRUE(shown(sel->storeScreen.Get()));
    EXPECT_FALSE(sel->levelSelectionView->GetNode()->ActiveSelf());
    // Credits is opened while the store is still open, so this one action has to close the store
    // and must not bring the carousel back in between.
    menu->InvokeAction("Credits");
    Wait(0.25f);
    EXPECT_FALSE(menu->store);
    EXPECT_TRUE(menu->credits);
    EXPECT_TRUE(shown(sel->creditsScreen.Get()));
    EXPECT_FALSE(sel->storeScreen->GetNode()->ActiveSelf()) << "the store faded out";
    menu->InvokeAction("Credits");
    Wait(0.25f);
    EXPECT_FALSE(menu->credits);
    EXPECT_TRUE(shown(sel->levelSelectionView.Get()));
    EXPECT_FALSE(sel->creditsScreen->GetNode()->ActiveSelf());
    // Without a pressed control nothing holds the second toggle back.
    menu->InvokeAction("Settings");
    // The second toggle comes in the same frame, before the opening fade has moved. The closing
    // fade has to win, or the settings would end up on top of the carousel.
    menu->InvokeAction("Settings");
    Wait(0.25f);
    EXPECT_FALSE(menu->settings);
    EXPECT_TRUE(shown(sel->levelSelectionView.Get()));
}

// Records what it was asked to share.
struct RecordingSheet final : eng::ShareSheet {
    std::vector<eng::ShareRequest> shared;
    // Keeps a copy of each request and reports success, so a test can count the shares and look at
    // their contents afterwards.
    bool Share(const eng::ShareRequest& r) override {
        shared.push_back(r);
        return true;
    }
};

TEST_F(MenuActions, ShareWaitsForTheNewCaptureEvenWithTheGameFrozen) {
    tw_test::TempDir data;
    // The picture's path is built from the data folder, so the folder is pointed at a temporary
    // one before the controller is used.
    eng::DataFolder::Set(data.Path());
    RecordingSheet sheet;
    eng::ShareSheet::SetCurrent(&sheet);
    auto* menu = rt.Scene().CreateNode("menu")->AddComponentWith<MenuController>(
        [](MenuController& m) { m.storeLink = "https://example.test/tarrowin"; });
    const auto picture = data.Path() / "Tarrowin.png";
    ASSERT_TRUE(eng::files::WriteWholeFile(picture, "an old picture"));
    // With the time scale at 0 game time stands still, so the wait for the capture must not be
    // counted in scaled time or it would never end.
    eng::Time::SetTimeScale(0);  // the game-over screen
    menu->InvokeAction("Share");
    EXPECT_FALSE(eng::files::FileExists(picture)) << "the stale picture would be shared otherwise";
    // The test takes the renderer's place: it collects the capture request here and later writes
    // the file itself, which lets it choose when the picture appears.
    std::optional<std::filesystem::path> asked = eng::capture::Take();
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, picture);
    Wait(0.3f);
    EXPECT_TRUE(sheet.shared.empty()) << "nothing to share until the capture is written";
    ASSERT_TRUE(eng::files::WriteWholeFile(picture, "the new picture"));
    // The file now exists again, and a few more frames are enough for the waiting share to notice
    // it and go out once.
    Wait(0.1f);
    ASSERT_EQ(sheet.shared.size(), 1u);
    EXPECT_EQ(sheet.shared[0].file, picture);
    EXPECT_EQ(sheet.shared[0].mimeType, "image/png");
    EXPECT_EQ(sheet.shared[0].subject, "Check out Tarrowin");
    EXPECT_EQ(sheet.shared[0].text,
              "If you can beat my high score in Tarrowin, I'll buy you dinner. https://example.test/tarrowin");
    // The sheet and the folder are locals, so the global settings are taken off them before they
    // are destroyed. Time is set running again for the tests that follow.
    eng::ShareSheet::SetCurrent(nullptr);
    eng::DataFolder::Set({});
    eng::Time::SetTimeScale(1);
}

TEST_F(MenuActions, VolumesFromTheSlidersAreStoredRawAndPlayedCurved) {
    audio->PlayMainMenuMusic();
    auto* music = rt.Scene().CreateNode("music")->AddComponent<eng::UISlider>();
    auto* effects = rt.Scene().CreateNode("effects")->AddComponent<eng::UISlider>();
    // Only the effects volume is stored, so one slider has to show a stored value and the other
    // the default of 0.5.
    store.SetFloat("sfxVolume", 0.25f);
    auto* menu = rt.Scene().CreateNode("menu")->AddComponentWith<MenuController>([&](MenuController& m) {
        m.audioSlider = music;
        m.sfxSlider = effects;
    });
    menu->ConnectSliders();
    EXPECT_EQ(music->NormalizedValue(), 0.5f);
    EXPECT_EQ(effects->NormalizedValue(), 0.25f);
    // The expected gains match the slider value raised to the power 2.7: 0.5 gives 0.15389, 0.25
    // gives 0.02368 and 0.75 gives 0.45990, while 1 stays 1.
    EXPECT_NEAR(audio->MusicSource()->Volume(), 0.15389f, 5e-6f);
    // The music slider acts on the music source and the effects slider on the listener's volume,
    // so the two are checked in different places.
    EXPECT_NEAR(eng::AudioListener::Volume(), 0.02368f, 5e-6f);
    music->SetNormalizedValue(0.75f);  // as a drag ends
    effects->SetNormalizedValue(1.0f);
    // The store keeps the slider's own position. Storing the curved gain would move the slider at
    // the next start and bend the value a second time.
    EXPECT_EQ(store.GetFloat("audioVolume"), 0.75f);
    EXPECT_EQ(store.GetFloat("sfxVolume"), 1.0f);
    EXPECT_NEAR(audio->MusicSource()->Volume(), 0.45990f, 5e-6f);
    EXPECT_NEAR(eng::AudioListener::Volume(), 1.0f, 5e-6f);
}

}  // namespace
}  // namespace tarrowin::fronttest
