#pragma once
// The named actions every button of the game's screens runs through
// InvokeAction ("Play", "Restart", "Menu", ...), the press feedback they
// share, the steering setting and the two volume settings. One per scene
// (the menu and every level), living as long as its scene; Current() is the
// one of the scene now showing.
//
// Does not own the screens it opens (the level selector fades them), the
// music (the audio controller) or the look of any control.
#include <functional>
#include <string>
#include <string_view>

#include "engine/render/UISlider.h"
#include "engine/render/UIText.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

// The playback volume of a setting: setting ^ 2.7 in single precision.
float CurvedVolume(float setting);

class MenuController final : public eng::ComponentOf<MenuController> {
public:
    static constexpr float kVolumeExponent = 2.7f;
    static constexpr float kPunch = 0.25f;
    static constexpr float kPressDuration = 0.4f;
    static constexpr float kPressDelay = 0.4f;
    static constexpr float kFadeDelay = 0.6f;
    static constexpr float kMusicHandOver = 0.3f;
    static constexpr float kSharePoll = 0.05f;
    static constexpr int kTargetFrameRate = 60;
    static inline const std::string kQuitQuestion = "Leave Tarrowin?";
    static inline const std::string kWipeQuestion =
        "Wipe all data? Best times, blocks, looks and settings will be lost.";
    static inline const std::string kShareSubject = "Check out Tarrowin";
    static inline const std::string kShareMessage =
        "If you can beat my high score in Tarrowin, I'll buy you dinner.";

    // The controller of the scene now showing; null between scenes.
    static MenuController* Current();
    // Quitting is the app's: the window closes, a headless run ends.
    static inline std::function<void()> OnExit;
    // "Resume" on the pause screen goes back to the app, which paused, and
    // "Pause" (the run's pause button) asks it to pause.
    static inline std::function<void()> OnResume;
    static inline std::function<void()> OnPause;
    // "Daily" starts the day's shared run: it readies the world and gives the
    // level index to load (-1: nothing to start).
    static inline std::function<int()> OnDaily;

    bool blockControls = false;
    bool buttonBeingPressed = false;
    bool settings = false;
    bool credits = false;
    bool store = false;
    bool controls = true;  // true: the on-screen joystick; false: touch
    float audioVolume = 0.5f;
    float sfxVolume = 0.5f;
    eng::Ref<eng::UISlider> audioSlider;  // may be absent
    eng::Ref<eng::UISlider> sfxSlider;    // may be absent
    eng::Ref<eng::Node> controlsButtonText;  // may be absent; its first text is the label
    // The settings screen's two pages ("SettingsPage" turns between them);
    // either may be absent.
    eng::Ref<eng::Node> settingsPage1, settingsPage2;
    std::string ScreenshotName = "Tarrowin.png";
    // Appended to the share message after one space.
    std::string storeLink;

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const eng::CloneMap& map) override;

    // Feedback on the selected control, then the named action (unless a
    // launch is under way). Unknown names do nothing after the feedback.
    void InvokeAction(std::string_view action);
    void ShareScreenshotWithText(const std::string& text);
    // Deletes every stored preference and nothing else.
    void WipePreferences();
    std::string ShareText() const;

    void UpdateControlsButtonText();
    // Captions of the option toggles on screen ("Quick restart: Off" ...):
    // every control whose MenuAction is an option's.
    void UpdateOptionTexts();
    // The caption an option control shows now; empty for another action.
    static std::string OptionCaption(std::string_view action);
    // Shows page 1 or 2 of the settings.
    void ShowSettingsPage(int page);
    // Moves both sliders (those present) to the current settings.
    void UpdateAudioGUI();
    // Music: from the slider when present, else the current audioVolume;
    // stored raw, applied curved to the music source.
    void UpdateAudioVolumes();
    // Effects: likewise, applied curved to the listener volume.
    void UpdateSfxVolumes();
    // Connects the sliders' change notifications to the two routines above.
    void ConnectSliders();

    // The scene a launch is heading for; -1 when none.
    int LaunchingTo() const { return launchingTo_; }

private:
    eng::Routine LaunchSceneWithDelay(int scene);
    eng::Routine delayedShare(std::string path, std::string text);
    eng::Routine EndPress();
    void PressFeedback();
    void RunAction(std::string_view action);
    void LoadStoredSettings();
    // Opens the scene's dialogue with the question; without one, confirms.
    void Ask(const std::string& question, std::function<void()> onConfirm);
    // The settings screen's wipe, confirmed: every record and what the
    // running game holds of them, then the menu again.
    void WipeAllData();

    // Restart straight into the next run: no loading pass, a short "GO".
    eng::Routine QuickRestart(int scene);
    bool ToggleOption(std::string_view action);

    int launchingTo_ = -1;
};

// Names the action a control runs, so scripts and tests find the control.
class MenuAction final : public eng::ComponentOf<MenuAction> {
public:
    std::string action;
};

}  // namespace tarrowin
