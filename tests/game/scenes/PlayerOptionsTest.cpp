// The options for every player: each is stored, survives a restart of the
// game, and changes what it names (the stick's place, the text's size, the
// camera's shake, the vibrations).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/UIJoystick.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/scene/SceneGraph.h"
#include "engine/services/Haptics.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/HapticPulse.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/UIKit.h"
#include "game/snake/GameManager.h"
#include "tests/support/PlayingLevel.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

namespace {

// One frame at 60 frames a second, in seconds.
constexpr float kDt = 1.0f / 60;

// Stands in for the device's vibration and keeps each requested length in milliseconds, in order,
// so a test can look for one pulse or for none.
struct RecordingHaptics final : eng::Haptics {
    std::vector<int> pulses;
    void Vibrate(int ms) override { pulses.push_back(ms); }
};

// Every option through its control on the settings screen: the caption
// follows, the store holds it, and a new launch reads it back.
TEST(PlayerOptions, EachToggleIsStoredCaptionedAndSurvivesARestart) {
    tw_test::TempDir dir;
    const auto file = dir.Path() / "prefs.json";
    // Each row gives an action with its caption in an empty store and its caption after one press.
    // The first column doubles as the key for finding the control in the scene.
    struct Case {
        const char* action;
        const char* before;
        const char* after;
    } cases[] = {
        {"ToggleQuickRestart", "Quick restart: Off", "Quick restart: On"},
        {"ToggleColourBlind", "Colours: Standard", "Colours: Colour-blind safe"},
        {"ToggleReducedMotion", "Motion: Full", "Motion: Reduced"},
        {"ToggleLargeText", "Text: Normal", "Text: Large"},
        {"ToggleHaptics", "Vibration: On", "Vibration: Off"},
        {"ToggleStickSide", "Stick: Centre", "Stick: Left"},
        {"CycleDeadZone", "Stick dead zone: 10%", "Stick dead zone: 20%"},
    };
    {
        eng::KeyValueStore store(file);
        eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
        eng::Runtime rt;
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        rt.Tick(kDt);
        MenuController* menu = MenuController::Current();
        ASSERT_TRUE(menu);
        for (const Case& c : cases) {
            EXPECT_EQ(MenuController::OptionCaption(c.action), c.before);
            // No frame runs between these presses, so the flag is cleared by hand to let each
            // action start from an unpressed state.
            menu->buttonBeingPressed = false;
            menu->InvokeAction(c.action);
            EXPECT_EQ(MenuController::OptionCaption(c.action), c.after);
            // The control on the second page shows it.
            bool shown = false;
            std::vector<MenuAction*> actions;
            // More than one control may carry the action, so a single one showing the new caption
            // is enough.
            rt.Scene().FindObjectsOfType(actions, true);
            for (MenuAction* a : actions)
                if (a->action == c.action)
                    if (auto* t = a->GetNode()->GetComponentInChildren<eng::UIText>(true)) shown |= t->text == c.after;
            EXPECT_TRUE(shown) << c.action;
        }
        // The side goes round: centre, left, right, centre; the zone back to none after 30%.
        for (int i = 0; i < 2; ++i) {
            menu->buttonBeingPressed = false;
            menu->InvokeAction("CycleDeadZone");
        }
        EXPECT_EQ(MenuController::OptionCaption("CycleDeadZone"), "Stick dead zone: 0%");
        // The second store below opens the same file, so the values have to be written out before
        // it reads them.
        store.Flush();
        eng::KeyValueStore::SetCurrent(previous);
    }
    eng::KeyValueStore again(file);
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&again);
    EXPECT_TRUE(StoredRecords::QuickRestart());
    EXPECT_TRUE(StoredRecords::ColourBlind());
    EXPECT_TRUE(StoredRecords::ReducedMotion());
    EXPECT_TRUE(StoredRecords::LargeText());
    EXPECT_FALSE(StoredRecords::Haptics());
    EXPECT_EQ(StoredRecords::StickPlace(), StoredRecords::StickSide::Left);
    // Zero is a real choice here and must come back as 0, not be taken for a missing value.
    EXPECT_FLOAT_EQ(StoredRecords::StickDeadZone(), 0.0f);
    // Values no build writes read as the defaults.
    again.SetInt(StoredRecords::HAPTICS, 7);
    again.SetInt(StoredRecords::STICK_SIDE, -3);
    again.SetFloat(StoredRecords::STICK_DEAD_ZONE, 4.0f);
    EXPECT_TRUE(StoredRecords::Haptics());
    EXPECT_EQ(StoredRecords::StickPlace(), StoredRecords::StickSide::Centre);
    EXPECT_FLOAT_EQ(StoredRecords::StickDeadZone(), StoredRecords::DEFAULT_DEAD_ZONE);
    eng::KeyValueStore::SetCurrent(previous);
}

TEST(PlayerOptions, LargeTextGrowsTheLaidOutText) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    eng::Runtime rt;
    eng::Node* n = rt.Scene().CreateNode("label");
    n->AddComponent<eng::UIRect>();
    auto* text = n->AddComponent<eng::UIText>("Play");
    uikit::Place(n, {0.5f, 0.5f}, {400, 100}, {0, 0}, 0.5f, 60);
    // The size is the last two arguments multiplied: 0.5 * 60 = 30.
    EXPECT_EQ(text->fontSize, 30);
    StoredRecords::SetFlag(StoredRecords::LARGE_TEXT, true);
    // The label is placed a second time because the new flag is taken up when a text is placed.
    uikit::Place(n, {0.5f, 0.5f}, {400, 100}, {0, 0}, 0.5f, 60);
    // Adding 0.5 before the cast rounds to the nearest whole size, where the cast alone would cut
    // the fraction off.
    EXPECT_EQ(text->fontSize, int(30 * StoredRecords::LARGE_TEXT_SCALE + 0.5f));
    eng::KeyValueStore::SetCurrent(previous);
}

// The stick stands where the option puts it, in the run's own scene.
TEST(PlayerOptions, TheStickStandsOnTheChosenSide) {
    using Side = StoredRecords::StickSide;
    // Only the first entry spells out the pair; the type is deduced from it and the other two are
    // converted to it.
    for (auto [side, anchorX] : {std::pair{Side::Centre, 0.5f}, {Side::Left, 0.0f}, {Side::Right, 1.0f}}) {
        tw_test::TempDir dir;
        eng::KeyValueStore store(dir.Path() / "prefs.json");
        eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
        // The side is stored before the scene loads, so the stick is already built in its place.
        StoredRecords::SetStickPlace(side);
        {
            eng::Runtime rt;
            RegisterScenes(rt.Scene());
            rt.Scene().LoadSceneNow(2);
            rt.Tick(kDt);
            eng::UIJoystick* stick = rt.Scene().FindObjectOfType<eng::UIJoystick>(true);
            ASSERT_TRUE(stick);
            const auto* r = stick->GetNode()->GetComponent<eng::UIRect>();
            EXPECT_FLOAT_EQ(r->anchorMin.x, anchorX);
            // The factor turns the sign for each side. At the left it is 0.5, so x must be 0 or
            // more; at the right it is -0.5, so x must be 0 or less. Both push the stick inward.
            // At the centre the factor is 0 and any x passes.
            EXPECT_GE(r->anchoredPosition.x * (0.5f - anchorX), 0.0f) << "kept inside the screen";
        }
        eng::KeyValueStore::SetCurrent(previous);
    }
}

// Meshes drawn in one frame, by name, with their copies.
std::map<std::string, uint32_t> FrameByMesh(tw_test::PlayingLevel& level, bool colourBlind) {
    // The option is set before the two seconds of play, so the frame recorded afterwards comes
    // from a run that had it throughout.
    StoredRecords::SetFlag(StoredRecords::COLOUR_BLIND, colourBlind);
    level.PlayFor(2.0f);
    eng::RecordingRenderer renderer;
    renderer.Render({1280, 720});
    std::map<std::string, uint32_t> drawn;
    // A mesh may be drawn in several calls, so copies are added up per name; draws without a mesh
    // are gathered under the empty name.
    for (const auto& d : renderer.Draws()) drawn[d.mesh ? d.mesh->name : std::string()] += d.copies;
    return drawn;
}

// The same moment of the same run, drawn with and without the option: the
// marks of pickups and enemies are all that differs.
TEST(PlayerOptions, TheColourBlindOptionAddsOnlyTheMarksOfPickupsAndEnemies) {
    { tw_test::PlayingLevel warm(0, 3); }  // the menu's first build in a process draws its previews
    std::map<std::string, uint32_t> plain, marked;
    {
        tw_test::PlayingLevel level(0, 17);
        plain = FrameByMesh(level, false);
    }
    {
        // Level and run get the same arguments as before, so both frames show the same moment. The
        // first level has left its block by now, so the two never exist together.
        tw_test::PlayingLevel level(0, 17);
        marked = FrameByMesh(level, true);
    }
    uint32_t marks = 0;
    for (const auto& [name, copies] : marked) {
        if (name.rfind("Mark ", 0) == 0) {
            marks += copies;
            EXPECT_EQ(plain.count(name), 0u) << name << " is drawn only with the option";
        } else {
            // For a name that plain lacks, operator[] gives 0, so a mesh that appears only with
            // the option fails here unless it is a mark.
            EXPECT_EQ(plain[name], copies) << name;
        }
    }
    // The loop above goes through the marked frame only; this one catches a mesh that disappears
    // when the option is on.
    for (const auto& [name, copies] : plain) EXPECT_TRUE(marked.count(name)) << name;
    EXPECT_GT(marks, 0u) << "pickups or enemies in view carry their marks";
}

// A hit shakes the camera, unless motion is reduced.
TEST(PlayerOptions, ReducedMotionKeepsTheCameraStillOnACollision) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        tw_test::PlayingLevel level(1, 5);
        StoredRecords::SetFlag(StoredRecords::REDUCED_MOTION, reduced);
        level.PlayFor(0.5f);
        ASSERT_TRUE(GameManager::Instance);
        eng::Camera* camera = eng::Camera::Main();
        ASSERT_TRUE(camera);
        GameManager::Instance->LoseGame(GameManager::LostGameReason::ENEMY_COLLISION);
        // The position is read after LoseGame but before any tick, so the whole shake is measured
        // from the camera's resting place.
        const eng::Vec3 before = camera->GetNode()->Position();
        float moved = 0;
        for (int i = 0; i < 40; ++i) {
            level.Runtime().Tick(kDt);
            // The largest distance is kept, since the camera swings back and its last position
            // alone would hide the shake.
            moved = std::max(moved, glm::length(camera->GetNode()->Position() - before));
        }
        if (reduced) EXPECT_EQ(moved, 0.0f);
        else EXPECT_GT(moved, 0.05f);
        // Forty ticks are about 0.67 s, by which time the camera must be back exactly, not just
        // nearly, where it was.
        EXPECT_EQ(glm::length(camera->GetNode()->Position() - before), 0.0f) << "the shake ends where it began";
    }
}

// A pickup taken in play vibrates, unless vibration is off.
TEST(PlayerOptions, APickupVibratesOnlyWithVibrationOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "vibration on" : "vibration off");
        RecordingHaptics haptics;
        // The recorder is put in place before the level is built, so a pulse from any part of the
        // run is caught.
        eng::Haptics::SetCurrent(&haptics);
        tw_test::PlayingLevel level(1, 5);
        StoredRecords::SetFlag(StoredRecords::HAPTICS, on);
        level.PlayFor(0);
        const int coins = StoredRecords::Currency();
        // Stops at the first change of the coin count, or after 1800 ticks if the autopilot finds
        // nothing.
        for (int i = 0; i < 60 * 30 && StoredRecords::Currency() == coins; ++i) level.Tick();
        // Without this, the case with vibration off could pass simply because nothing was picked
        // up.
        ASSERT_GT(StoredRecords::Currency(), coins) << "the autopilot took a pickup";
        // With vibration on, other pulses may be present and only the pickup's length is looked
        // for; with it off, a single pulse of any length fails.
        if (on) EXPECT_NE(std::find(haptics.pulses.begin(), haptics.pulses.end(), haptic::kPickupMs), haptics.pulses.end());
        else EXPECT_TRUE(haptics.pulses.empty());
        // The recorder is local to this pass of the loop, so the shared pointer is cleared before
        // the object goes away.
        eng::Haptics::SetCurrent(nullptr);
    }
}

}  // namespace
