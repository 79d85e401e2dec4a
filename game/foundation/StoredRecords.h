#pragma once
// Everything the game remembers between launches, apart from the journal's
// save file: the key names, what a reader assumes when a key is absent, and
// small typed readers and writers over the current stored preferences. The
// store itself (file, flushing) belongs to eng::KeyValueStore.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarrowin {

struct StoredRecords {
    static constexpr std::string_view AUDIO_VOLUME = "audioVolume";
    static constexpr std::string_view SFX_VOLUME = "sfxVolume";
    static constexpr std::string_view CONTROLS = "controls";
    static constexpr std::string_view SNAKE_CURRENCY = "SnakeCurrency";
    static constexpr std::string_view SNAKE_LOOK = "SnakeLook";
    static constexpr std::string_view SNAKE_HAT = "SnakeHat";
    static constexpr std::string_view STORE_PREFIX = "store";  // + uniqueName
    static constexpr std::string_view LEVEL_PREFIX = "level";  // + level number
    static constexpr std::string_view TUTORIAL_SKIPPED = "tutorialSkipped";
    // The options of the settings' second page, each an int but the dead zone.
    static constexpr std::string_view QUICK_RESTART = "quickRestart";
    static constexpr std::string_view COLOUR_BLIND = "colourBlind";
    static constexpr std::string_view REDUCED_MOTION = "reducedMotion";
    static constexpr std::string_view LARGE_TEXT = "largeText";
    static constexpr std::string_view HAPTICS = "haptics";
    static constexpr std::string_view STICK_SIDE = "stickSide";
    static constexpr std::string_view STICK_DEAD_ZONE = "stickDeadZone";

    static constexpr float DEFAULT_VOLUME = 0.5f;
    static constexpr int32_t CONTROLS_TOUCH = 0;
    static constexpr int32_t CONTROLS_JOYSTICK = 1;
    static constexpr int32_t DEFAULT_CURRENCY = 0;
    static constexpr std::string_view DEFAULT_LOOK_NAME = "Classic";
    static constexpr std::string_view DEFAULT_HAT_NAME = "None";
    // Where the on-screen stick stands.
    enum class StickSide : int32_t { Centre = 0, Left = 1, Right = 2 };
    static constexpr float DEFAULT_DEAD_ZONE = 0.1f;
    static constexpr float MAX_DEAD_ZONE = 0.5f;
    // Text of every screen is this much larger with the large-text option.
    static constexpr float LARGE_TEXT_SCALE = 1.25f;

    // Slider positions, 0 to 1.
    static float AudioVolume();
    static void SetAudioVolume(float volume);
    static float SfxVolume();
    static void SetSfxVolume(float volume);

    // CONTROLS_JOYSTICK or CONTROLS_TOUCH.
    static int32_t Controls();
    static void SetControls(int32_t scheme);

    // Off unless stored otherwise, but haptics, which is on. A stored value
    // that is neither 0 nor 1 reads as the default.
    static bool QuickRestart() { return Flag(QUICK_RESTART, false); }
    static bool ColourBlind() { return Flag(COLOUR_BLIND, false); }
    static bool ReducedMotion() { return Flag(REDUCED_MOTION, false); }
    static bool LargeText() { return Flag(LARGE_TEXT, false); }
    static bool Haptics() { return Flag(HAPTICS, true); }
    static bool Flag(std::string_view key, bool defaultValue);
    static void SetFlag(std::string_view key, bool on);
    // A punch or pop of `amount` as the motion option allows: with reduced
    // motion no more than MINIMUM_PUNCH.
    static constexpr float MINIMUM_PUNCH = 0.04f;
    static float Punch(float amount) { return ReducedMotion() && amount > MINIMUM_PUNCH ? MINIMUM_PUNCH : amount; }
    // 1, or LARGE_TEXT_SCALE with the large-text option.
    static float TextScale() { return LargeText() ? LARGE_TEXT_SCALE : 1.0f; }
    static StickSide StickPlace();
    static void SetStickPlace(StickSide side);
    // Radius of the on-screen stick's centre that reads as no tilt, 0 to
    // MAX_DEAD_ZONE of its travel.
    static float StickDeadZone();
    static void SetStickDeadZone(float zone);

    static int32_t Currency();
    static void SetCurrency(int32_t balance);

    // The stored name under `key`, or `defaultName` when it is absent, empty
    // or white space only. The look collection keeps its own key fields.
    static std::string EquippedName(std::string_view key, std::string_view defaultName);
    static std::string CurrentLook() { return EquippedName(SNAKE_LOOK, DEFAULT_LOOK_NAME); }
    static std::string CurrentHat() { return EquippedName(SNAKE_HAT, DEFAULT_HAT_NAME); }
    static void SetEquippedName(std::string_view key, std::string_view uniqueName);

    // Presence alone means bought, whatever the stored value.
    static bool IsBought(std::string_view uniqueName);
    static void MarkBought(std::string_view uniqueName);

    // Best time in seconds under a level scene's name; nullopt when none, and
    // when the record is not a finite time (it could never be beaten).
    static std::optional<float> BestTime(std::string_view sceneName);
    // Stores `seconds` when there is no record or the record is strictly less;
    // true when it wrote. A time that is not finite is never stored.
    static bool RecordBestTime(std::string_view sceneName, float seconds);
    // The "level"+N record of level number N (from 1); nullopt when absent.
    static std::optional<float> LevelRecord(int levelNumber);

    // True once the tutorial pages were read to the end.
    static bool TutorialSkipped();
    static void MarkTutorialSkipped();

    // Saves what is unsaved at the end of this frame rather than with the
    // next coalesced save: game over, a purchase, pause, focus loss.
    static void SaveNow();

    // Deletes every record; every reader then gives its first-launch value.
    static void WipeAll();
};

}  // namespace tarrowin
