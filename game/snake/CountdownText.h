#pragma once
// The two-pass start of a level, run when the countdown's text node is
// created. A start from the menu first runs a loading pass (the session's
// levelPlayed is still false): a loading screen covers the level, the world
// is built at once, the snake races through it at 40 times its speed with
// collisions off, and after the loading time the same scene loads again.
// That second load, or a level scene opened without a session, is the play
// pass: the game stands still (time scale 0), the cover fades, the start
// sound plays and 3, 2, 1, "GO" are counted on real time; then time runs.
// A quick restart (the session's quickStart) comes straight to a play pass
// whose count is a short "GO".
//
// Everything happens on creation, so the level builder creates this node
// after the world catalogue, the snake (with its PlayerController), the
// menu controller and the audio controller, and before the
// map streamer.
#include "engine/render/UIImage.h"
#include "engine/render/UIText.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class CountdownText : public eng::ComponentOf<CountdownText> {
public:
    static inline float LOADING_TIME = 4;                // seconds of a loading pass
    static inline float firstLoadingTimeMultiplier = 2;  // until the session's first finished countdown
    static constexpr float kCoverFadeDelay = 1.0f;
    static constexpr float kCoverFadeDuration = 0.6f;
    static constexpr float kCountdownDelay = 1.6f;
    static constexpr float kCountdownStep = 1.0f;
    static constexpr int kCountdownSteps = 4;
    static constexpr float kLoadingSpeedFactor = 40.0f;
    // A quick restart's start: the cover clears and "GO" fades, then time runs.
    static constexpr float kQuickCoverFade = 0.2f;
    static constexpr float kQuickGo = 0.6f;

    eng::Ref<eng::Node> countdownHost;  // removed when the countdown ends
    eng::Ref<eng::UIImage> fade;        // the cover over the level
    eng::Ref<eng::Node> loadingText;    // inactive; carries a UIText
    eng::Ref<eng::UIText> text;         // empty: the one on this node; shows "3" at first
    int left = 3;                       // the count shown next

    void Awake() override;
    void RemapReferences(const eng::CloneMap& map) override;

    // LOADING_TIME, times the first-load multiplier until the session has
    // finished a countdown.
    static float LoadingDuration();
    // Waits `delay` real seconds, then loads the scene of that build index.
    static eng::Routine LaunchSceneWithDelaySimple(int scene, float delay);

private:
    void PlayPass();
    // After a quick restart: the world stands built, a short "GO" and on.
    void QuickPlayPass();
    eng::Routine MusicAfterHandOver(int track);
    void StartCount();                  // the cover fades, then 3, 2, 1, "GO"
    void ShowCount(bool shown);
    eng::Routine StartWhenHelpIsRead();
    void LoadingPass();
    void CountdownStep();
    void CountdownDone();
    eng::Routine CountdownOnRealTime();
};

}  // namespace tarrowin
