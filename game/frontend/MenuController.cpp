/*
 * Dispatches the menu's named actions and keeps the settings behind them: volumes, control scheme
 * and options are read from stored records and written back as they change. InvokeAction is the
 * guarded way in: it drops presses made during a press, gives feedback, and calls RunAction unless
 * a scene is being launched; a confirmed question calls RunAction directly. Leaving a scene goes
 * through one of two coroutines that block further actions, hand the music over and load. The
 * timed waits run in real time because the game may be frozen.
 */
#include "game/frontend/MenuController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/CaptureRequest.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIFocus.h"
#include "engine/scene/SceneGraph.h"
#include "engine/services/ShareSheet.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/ConfirmationDialogue.h"
#include "game/frontend/LevelSelector.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/frontend/StoreItemController.h"
#include "game/services/Leaderboards.h"
#include "game/snake/FadeOut.h"
#include "game/world/SessionManager.h"

namespace tarrowin {
namespace {
eng::Ref<MenuController> g_current;
}

float CurvedVolume(float setting) { return std::pow(setting, MenuController::kVolumeExponent); }

MenuController* MenuController::Current() { return g_current.Get(); }

void MenuController::Awake() {
    g_current = this;
    eng::Time::SetTargetFrameRate(kTargetFrameRate);
    LoadStoredSettings();
    UpdateControlsButtonText();
    UpdateOptionTexts();
    ShowSettingsPage(1);
    // Both volumes hold from the first frame of every scene, sliders or not:
    // the effects volume in particular is never applied anywhere else.
    if (audioSlider && sfxSlider) UpdateAudioGUI();
    // After the sliders are set, since both updates read them back and store what they find.
    UpdateAudioVolumes();
    UpdateSfxVolumes();
}

void MenuController::OnDestroy() {
    // A later controller may already have taken the place in its Awake; only the holder clears it.
    if (g_current.Get() == this) g_current.Reset();
}

void MenuController::RemapReferences(const eng::CloneMap& map) {
    audioSlider = map.Map(audioSlider);
    sfxSlider = map.Map(sfxSlider);
    controlsButtonText = map.Map(controlsButtonText);
    settingsPage1 = map.Map(settingsPage1);
    settingsPage2 = map.Map(settingsPage2);
}

void MenuController::LoadStoredSettings() {
    eng::KeyValueStore& kv = eng::KeyValueStore::Current();
    if (kv.HasKey(StoredRecords::AUDIO_VOLUME)) audioVolume = StoredRecords::AudioVolume();
    if (kv.HasKey(StoredRecords::SFX_VOLUME)) sfxVolume = StoredRecords::SfxVolume();
    // A stored value other than the joystick one counts as touch; with no value at all the field
    // keeps its default.
    if (kv.HasKey(StoredRecords::CONTROLS)) controls = StoredRecords::Controls() == StoredRecords::CONTROLS_JOYSTICK;
}

void MenuController::UpdateControlsButtonText() {
    eng::Node* n = controlsButtonText.Get();
    if (!n) return;
    eng::UIText* text = n->GetComponent<eng::UIText>();
    if (!text) text = n->GetComponentInChildren<eng::UIText>(true);
    if (text) text->text = std::string("Input: ") + (controls ? "Joystick" : "Touch");
}

namespace {
using Side = StoredRecords::StickSide;
constexpr float kDeadZoneSteps[] = {0.0f, 0.1f, 0.2f, 0.3f};

const char* SideName(Side s) { return s == Side::Left ? "Left" : s == Side::Right ? "Right" : "Centre"; }
std::string OnOff(bool on) { return on ? "On" : "Off"; }
}  // namespace

// Builds the button text from the stored value. An empty result means the action is not an option,
// which UpdateOptionTexts relies on to leave other buttons' labels alone.
std::string MenuController::OptionCaption(std::string_view action) {
    if (action == "ToggleQuickRestart") return "Quick restart: " + OnOff(StoredRecords::QuickRestart());
    if (action == "ToggleColourBlind")
        return std::string("Colours: ") + (StoredRecords::ColourBlind() ? "Colour-blind safe" : "Standard");
    if (action == "ToggleReducedMotion")
        return std::string("Motion: ") + (StoredRecords::ReducedMotion() ? "Reduced" : "Full");
    if (action == "ToggleLargeText") return std::string("Text: ") + (StoredRecords::LargeText() ? "Large" : "Normal");
    if (action == "ToggleHaptics") return "Vibration: " + OnOff(StoredRecords::Haptics());
    if (action == "ToggleStickSide") return std::string("Stick: ") + SideName(StoredRecords::StickPlace());
    // Rounded, since a plain cast would turn a product just under 30 into 29.
    if (action == "CycleDeadZone")
        return "Stick dead zone: " + std::to_string(int(std::lround(StoredRecords::StickDeadZone() * 100))) + "%";
    return {};
}

// Returns false without touching anything when the name is no option, so RunAction can go on to
// its later cases. Flags are inverted from their stored value; the stick place steps through three
// values and wraps, (2 + 1) % 3 = 0.
bool MenuController::ToggleOption(std::string_view action) {
    auto flip = [](std::string_view key, bool now) { StoredRecords::SetFlag(key, !now); };
    if (action == "ToggleQuickRestart") flip(StoredRecords::QUICK_RESTART, StoredRecords::QuickRestart());
    else if (action == "ToggleColourBlind") flip(StoredRecords::COLOUR_BLIND, StoredRecords::ColourBlind());
    else if (action == "ToggleReducedMotion") flip(StoredRecords::REDUCED_MOTION, StoredRecords::ReducedMotion());
    else if (action == "ToggleLargeText") flip(StoredRecords::LARGE_TEXT, StoredRecords::LargeText());
    else if (action == "ToggleHaptics") flip(StoredRecords::HAPTICS, StoredRecords::Haptics());
    else if (action == "ToggleStickSide")
        StoredRecords::SetStickPlace(static_cast<Side>((static_cast<int>(StoredRecords::StickPlace()) + 1) % 3));
    else if (action == "CycleDeadZone") {
        // The next step up from the stored zone, round to none after the last.
        const float now = StoredRecords::StickDeadZone();
        // Stays at the first step if none is larger. The small margin keeps a zone read back
        // slightly under 0.1 from selecting 0.1 again: 0.1 leads to 0.2, and 0.3 back to 0.
        float next = kDeadZoneSteps[0];
        for (float step : kDeadZoneSteps)
            if (step > now + 1e-4f) {
                next = step;
                break;
            }
        StoredRecords::SetStickDeadZone(next);
    } else {
        return false;
    }
    UpdateOptionTexts();
    return true;
}

void MenuController::UpdateOptionTexts() {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (!scene) return;
    std::vector<MenuAction*> actions;
    // Refreshes the options across the scene, not only the one pressed, since the captions come
    // from the store.
    scene->FindObjectsOfType(actions, true);
    for (MenuAction* a : actions) {
        const std::string caption = OptionCaption(a->action);
        if (caption.empty()) continue;
        if (auto* t = a->GetNode()->GetComponentInChildren<eng::UIText>(true)) t->text = caption;
    }
}

void MenuController::ShowSettingsPage(int page) {
    // Page 2 alone selects the second page; any other number shows the first.
    if (eng::Node* n = settingsPage1.Get()) n->SetActive(page != 2);
    if (eng::Node* n = settingsPage2.Get()) n->SetActive(page == 2);
}

void MenuController::UpdateAudioGUI() {
    // Spreads the 0 to 1 setting over the slider's own range: on a slider from 0 to 10, 0.5 lands
    // on 5. Setting it silently keeps listeners from storing the value again while the menu is
    // only being filled in.
    if (eng::UISlider* s = sfxSlider.Get()) s->SetValueWithoutNotify(s->MinValue() + sfxVolume * (s->MaxValue() - s->MinValue()));
    if (eng::UISlider* s = audioSlider.Get()) s->SetValueWithoutNotify(s->MinValue() + audioVolume * (s->MaxValue() - s->MinValue()));
}

void MenuController::UpdateAudioVolumes() {
    if (eng::UISlider* s = audioSlider.Get()) audioVolume = s->NormalizedValue();
    StoredRecords::SetAudioVolume(audioVolume);
    if (AudioController* audio = AudioController::Instance.Get()) audio->SetBackgroundMusicVolume(CurvedVolume(audioVolume));
}

void MenuController::UpdateSfxVolumes() {
    if (eng::UISlider* s = sfxSlider.Get()) sfxVolume = s->NormalizedValue();
    StoredRecords::SetSfxVolume(sfxVolume);
    if (AudioController* audio = AudioController::Instance.Get()) audio->SetSoundEffectsVolume(CurvedVolume(sfxVolume));
}

void MenuController::ConnectSliders() {
    // Listeners hold a reference they can test, as a slider may still report a change after this
    // controller has gone. They ignore the value passed in, because the updates read the
    // normalised position themselves.
    eng::Ref<MenuController> self = this;
    if (eng::UISlider* s = audioSlider.Get())
        s->AddListener([self](float) {
            if (MenuController* m = self.Get()) m->UpdateAudioVolumes();
        });
    if (eng::UISlider* s = sfxSlider.Get())
        s->AddListener([self](float) {
            if (MenuController* m = self.Get()) m->UpdateSfxVolumes();
        });
}

void MenuController::PressFeedback() {
    eng::Node* selected = eng::ui::Selected();
    // With nothing selected there is no press to lock or sound; the action itself is not held up
    // by this.
    if (!selected) return;
    // An interrupted punch would leave the control at an odd size, and the next one would start
    // from there; hence the reset to full scale.
    eng::tween::Kill(selected, false);
    selected->SetLocalScale({1, 1, 1});
    eng::tween::PunchScale(selected, eng::Vec3(StoredRecords::Punch(kPunch)), kPressDuration, 0, 0.0f).SetUpdate(true);
    buttonBeingPressed = true;
    // The press ends with the punch's time, not its tween: a control that
    // hides itself (a dialogue's button) stops its tween short.
    StartRoutine(EndPress());
    if (AudioController* audio = AudioController::Instance.Get()) audio->PlayButtonClickSoundEffect();
}

void MenuController::InvokeAction(std::string_view action) {
    if (buttonBeingPressed) return;
    PressFeedback();
    // Checked after the feedback, so buttons still respond while a scene is being launched but
    // start nothing.
    if (blockControls) return;
    RunAction(action);
}

// Has no guards of its own. A confirmed question depends on that: its callback can run while the
// Confirm press is still under way, when InvokeAction would drop it. Unknown names do nothing.
void MenuController::RunAction(std::string_view action) {
    LevelSelector* selector = LevelSelector::Instance.Get();
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (action == "Play") {
        const int selected = selector ? selector->selectedId : 0;
        StartRoutine(LaunchSceneWithDelay(selected + 1));
        // LevelSelector reads this back when the menu returns, so the carousel reopens on the same
        // level.
        if (SessionManager* s = SessionManager::Instance.Get()) s->lastLevelPlayed = selected;
    } else if (action == "Daily") {
        // A missing hook or a negative answer starts nothing; level 4 would load scene 5.
        if (const int level = OnDaily ? OnDaily() : -1; level >= 0) StartRoutine(LaunchSceneWithDelay(level + 1));
    } else if (action == "Restart") {
        SessionManager* s = SessionManager::Instance.Get();
        // Drawn here, on either way in, so the next run's world is the same
        // whether a loading pass comes first or not.
        if (s) s->restartSeed = eng::Random::Next();
        const bool quick = s && s->levelPlayed && StoredRecords::QuickRestart();
        if (s) {
            // Stays set only for a quick restart; a full launch begins with it cleared, as does a
            // run started after a visit to the menu.
            s->levelPlayed = quick;
            s->quickStart = quick;
        }
        if (scene) StartRoutine(quick ? QuickRestart(scene->ActiveSceneIndex()) : LaunchSceneWithDelay(scene->ActiveSceneIndex()));
    } else if (action == "Menu") {
        StartRoutine(LaunchSceneWithDelay(0));
    } else if (action == "Exit") {
        if (OnExit) OnExit();
        else eng::Log::Info("Exit asked for; nothing here can close the game.");
    } else if (ToggleOption(action)) {
    } else if (action == "SettingsPage") {
        const eng::Node* second = settingsPage2.Get();
        const int page = second && second->ActiveSelf() ? 1 : 2;
        ShowSettingsPage(page);
        // The keys follow: onto the options, or back onto the button that led there.
        eng::Node* shown = page == 2 ? settingsPage2.Get() : settingsPage1.Get();
        eng::Node* to = page == 2 || !shown ? eng::ui::FirstControl(shown) : shown->FindChild("SettingsPage");
        if (to) eng::ui::SetSelected(to);
    } else if (action == "Settings" || action == "Credits" || action == "Store") {
        // Settings opens on its first page, wherever it was left.
        if (action == "Settings") ShowSettingsPage(1);
        // At most one of the three is open; the one pressed toggles.
        bool& flag = action == "Settings" ? settings : action == "Credits" ? credits : store;
        // Read before the reset, because flag refers to one of the three cleared on the next line.
        // With credits open, pressing Store gives open = true, clears credits and sets store;
        // pressing Store again closes it.
        const bool open = !flag;
        settings = credits = store = false;
        flag = open;
        if (selector) {
            if (&flag == &settings) selector->ToggleSettings(open);
            else if (&flag == &credits) selector->ToggleCredits(open);
            else selector->ToggleStore(open);
        }
    } else if (action == "LevelSelectPrevious") {
        if (selector) selector->ChangeSelection(-1);
    } else if (action == "LevelSelectNext") {
        if (selector) selector->ChangeSelection(1);
    } else if (action == "Leaderboards") {
        if (selector) selector->UpdateTotalLevel();
        if (Leaderboards* boards = Leaderboards::Instance.Get()) boards->OnShowLeaderBoard();
    } else if (action == "ToggleControls") {
        controls = !controls;
        StoredRecords::SetControls(controls ? StoredRecords::CONTROLS_JOYSTICK : StoredRecords::CONTROLS_TOUCH);
        UpdateControlsButtonText();
    } else if (action == "Share") {
        ShareScreenshotWithText(ShareText());
    } else if (action == "Resume") {
        if (OnResume) OnResume();
    } else if (action == "Pause") {
        if (OnPause) OnPause();
    } else if (action == "StoreItem") {
        // The tile just pressed is the selected control.
        if (eng::Node* n = eng::ui::Selected())
            if (StoreItemController* tile = n->GetComponent<StoreItemController>()) tile->OnItemClicked();
    } else if (action == "Confirm") {
        // A confirm control that cannot be pressed confirms nothing, however
        // the action arrives (a key, a script).
        ConfirmationDialogue* d = ConfirmationDialogue::Open();
        // A box without a confirm button is not held back; only a button that exists and is
        // switched off refuses.
        eng::UIButton* confirm = d ? d->confirmationButton.Get() : nullptr;
        if (d && (!confirm || confirm->interactable)) d->Confirm();
    } else if (action == "Cancel") {
        if (ConfirmationDialogue* d = ConfirmationDialogue::Open()) d->Cancel();
    } else if (action == "Quit") {
        // Both callbacks look the controller up again when they run, since the one that asked may
        // be gone by then.
        Ask(kQuitQuestion, [] {
            if (MenuController* m = Current()) m->RunAction("Exit");
        });
    } else if (action == "WipeData") {
        Ask(kWipeQuestion, [] {
            if (MenuController* m = Current()) m->WipeAllData();
        });
    }
}

void MenuController::Ask(const std::string& question, std::function<void()> onConfirm) {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    ConfirmationDialogue* d = scene ? scene->FindObjectOfType<ConfirmationDialogue>(true) : nullptr;
    // Without a box to ask in, the action runs at once.
    if (d) d->ShowDialogue(std::move(onConfirm), question, true);
    else onConfirm();
}

void MenuController::WipeAllData() {
    // The store goes first: the menu loaded at the end reads its settings from it.
    WipePreferences();
    // What the running game holds in memory goes too, or the next pickup
    // would save the old balance again; the menu comes back as on a first launch.
    if (SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get()) looks->SetCurrency(0);
    audioVolume = sfxVolume = StoredRecords::DEFAULT_VOLUME;
    controls = true;
    eng::Log::Info("Every stored record was wiped.");
    StartRoutine(LaunchSceneWithDelay(0));
}

// With no store link set, the message goes out alone, without a trailing space.
std::string MenuController::ShareText() const {
    return storeLink.empty() ? kShareMessage : kShareMessage + " " + storeLink;
}

void MenuController::WipePreferences() { StoredRecords::WipeAll(); }

eng::Routine MenuController::EndPress() {
    co_await eng::WaitRealtime(kPressDuration);
    buttonBeingPressed = false;
}

eng::Routine MenuController::QuickRestart(int scene) {
    // Nothing here clears this again: until the load, presses give feedback but run no action.
    blockControls = true;
    launchingTo_ = scene;
    // The same hand-over as a full restart; the next run's countdown waits
    // for it before its track starts.
    if (scene != 0)
        if (AudioController* audio = AudioController::Instance.Get()) audio->MuteAudioSource(kMusicHandOver, scene - 1);
    // The world is built once the hand-over has ended, so nothing of this run
    // is still running as the next one starts, as after a full restart.
    co_await eng::WaitUntil([] {
        // No controller counts as finished; otherwise the wait would never end.
        const AudioController* a = AudioController::Instance.Get();
        return !a || !a->HandingOver();
    });
    if (eng::SceneGraph* graph = eng::SceneGraph::Current()) graph->LoadScene(scene);
}

eng::Routine MenuController::LaunchSceneWithDelay(int scene) {
    blockControls = true;
    launchingTo_ = scene;
    co_await eng::WaitRealtime(kPressDelay);
    // The fade wait applies only if there is a fader, so a scene without one loads sooner.
    if (FadeOut* fade = FadeOut::Instance.Get()) {
        fade->Fade();
        co_await eng::WaitRealtime(kFadeDelay);
    }
    // Scene 3 passes level index 2; the menu, scene 0, has no level index, so no hand-over is
    // asked for.
    if (scene != 0)
        if (AudioController* audio = AudioController::Instance.Get()) audio->MuteAudioSource(kMusicHandOver, scene - 1);
    if (eng::SceneGraph* graph = eng::SceneGraph::Current()) graph->LoadScene(scene);
}

void MenuController::ShareScreenshotWithText(const std::string& text) {
    const std::filesystem::path path = eng::DataFolder::File(ScreenshotName);
    // A picture from an earlier share would be sent instead of this one.
    if (eng::files::FileExists(path)) eng::files::DeleteFile(path);
    eng::capture::Request(path);
    StartRoutine(delayedShare(path.string(), text));
}

// Both strings are taken by value because the routine can be resumed after its caller has
// returned, when references to the caller's locals would dangle.
eng::Routine MenuController::delayedShare(std::string path, std::string text) {
    // Real time: the game-over screen, where sharing is offered, has the
    // game frozen, and a game-time wait would never end there.
    while (!eng::files::FileExists(path)) co_await eng::WaitRealtime(kSharePoll);
    eng::ShareSheet::Current().Share({path, "image/png", kShareSubject, text});
}

}  // namespace tarrowin
