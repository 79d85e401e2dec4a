#pragma once
// The pause screen drawn over everything, and the small pause button shown
// during a run. Pausing itself (nothing ticks, sound holds) is the app's:
// this only shows the screen and tells the app when its button is pressed.
// Made once per launch on a node that survives scene loads.
#include <functional>

#include "engine/scene/Component.h"

namespace eng {
class AudioSystem;
class InputState;
class SceneGraph;
}

namespace tarrowin {

// A run is being played: a level's clock runs and the game is not over.
bool RunInProgress();

class PauseOverlay final : public eng::ComponentOf<PauseOverlay> {
public:
    static eng::Ref<PauseOverlay> Instance;
    static PauseOverlay* Ensure(eng::SceneGraph& g);

    void Show(bool paused);
    bool Shown() const;
    std::function<void()> onPauseButton;

    void Awake() override;
    void LateUpdate() override;  // the pause button follows RunInProgress
    void RemapReferences(const eng::CloneMap& map) override;

    eng::Ref<eng::Node> screen;
    eng::Ref<eng::Node> button;
};

// When the game stops and when it goes on. Paused, the app stops ticking
// the runtime (nothing moves, no clock runs) and this holds every sound and
// shows the overlay; the game's own time scale is never touched. A run
// pauses on Escape, on the pause button, or when the window loses the
// focus it was given; any key, click or new touch plays on.
class PauseControl {
public:
    PauseControl(eng::SceneGraph& scene, eng::AudioSystem& audio);
    bool Paused() const { return paused_; }
    // Only while a run is in progress; false when it did not pause.
    bool Pause();
    void Resume();
    void OnFocus(bool focused);
    // Escape: pauses a run; false when there was no run to pause (the app
    // then treats it as "back").
    bool OnEscape();
    // While paused, once per frame after the frame's input is in.
    void PollResume(const eng::InputState& input);

private:
    eng::AudioSystem& audio_;
    bool paused_ = false;
    bool hadFocus_ = false;
};

}  // namespace tarrowin
