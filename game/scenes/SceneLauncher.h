#pragma once
// Leaving a screen for another the way the menu's buttons do: a short real
// time pause for the press to show, the full-screen fade when the scene has
// one, the music handed over to the level's track, then the load. Runs on
// real time, so it works after a run has frozen the game.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace tarrowin {

class SceneLauncher final : public eng::ComponentOf<SceneLauncher> {
public:
    static constexpr float kPressDelay = 0.4f;
    static constexpr float kFadeDelay = 0.6f;
    static constexpr float kMusicHandOver = 0.3f;

    // Starts a level from its loading pass; 0 goes to the menu. Ignored
    // while a launch is under way.
    void Launch(int buildIndex);
    // The level now showing again, from a fresh loading pass.
    void Restart();
    bool Launching() const { return launching_; }

private:
    eng::Routine LaunchWithDelay(int buildIndex);
    bool launching_ = false;
};

}  // namespace tarrowin
