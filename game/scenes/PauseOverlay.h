#pragma once
// The pause screen drawn over everything, with Resume, Restart and Menu,
// and the small pause button shown during a run. Pausing itself (nothing
// ticks, sound holds) is the app's: this only shows the screen and tells
// the app when its buttons are pressed. Made once per launch on a node that
// survives scene loads.
#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace eng {
class AudioSystem;
class InputState;
class SceneGraph;
}

namespace tarrowin {

// A run is being played: a level's clock runs, the game is not over and the
// loading pass is done (pausing that pass would freeze the load).
bool RunInProgress();

class PauseOverlay final : public eng::ComponentOf<PauseOverlay> {
public:
    static eng::Ref<PauseOverlay> Instance;
    static PauseOverlay* Ensure(eng::SceneGraph& g);

    void Show(bool paused);
    bool Shown() const;
    // The pause button's effect where a scene has no menu controller.
    std::function<void()> onPauseButton;
    // Resume, Restart or Menu pressed on the pause screen.
    std::function<void(const std::string& action)> onChoice;

    void Awake() override;
    void LateUpdate() override;  // the pause button follows RunInProgress
    void RemapReferences(const eng::CloneMap& map) override;

    eng::Ref<eng::Node> screen;
    eng::Ref<eng::Node> button;
    eng::Ref<eng::Node> resume;  // takes the keys' focus when the screen shows
};

// When the game stops and when it goes on. Paused, the app stops ticking
// the runtime (nothing moves, no clock runs) and this holds every sound and
// shows the overlay. A run pauses on Escape, on the pause button, or when
// the window loses the focus it was given; Escape or Resume plays on.
// Restart and Menu leave through the level's menu actions with the game
// frozen, as the game-over screen does.
class PauseControl {
public:
    PauseControl(eng::SceneGraph& scene, eng::AudioSystem& audio);
    ~PauseControl();
    PauseControl(const PauseControl&) = delete;
    PauseControl& operator=(const PauseControl&) = delete;
    bool Paused() const { return paused_; }
    // Only while a run is in progress; false when it did not pause.
    bool Pause();
    void Resume();
    void OnFocus(bool focused);
    // Escape: pauses a run, or plays on when paused; false when there was
    // no run to pause (the app then treats it as "back").
    bool OnEscape();
    // While paused, once per frame after the frame's input is in: the
    // overlay's buttons take taps, clicks and keys.
    void PollPaused(eng::InputState& input);
    // A button of the pause screen: "Resume", "Restart" or "Menu".
    void Choose(const std::string& action);

private:
    eng::AudioSystem& audio_;
    bool paused_ = false;
    bool hadFocus_ = false;
};

}  // namespace tarrowin
