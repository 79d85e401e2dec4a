#pragma once
// The runtime: one object that owns the frame clock, the routine runner, the
// scene graph and the tween manager, installs them as current, and runs a
// frame tick in a fixed order. The desktop window, the web page and the
// headless loop all drive the same Tick().
//
// Order of one frame tick:
//   frame start (input, routines' frame counter) -> clock -> Start of new
//   components -> physics steps (FixedUpdate, physics tweens) -> Update ->
//   routines -> tweens (scaled, unscaled) -> LateUpdate -> draw hook ->
//   end-of-frame routines -> removals and scene load -> frame end hooks.
#include <functional>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

namespace eng {

class Runtime {
public:
    explicit Runtime(const TimeSettings& settings = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    static Runtime* Current();

    // One frame tick that lasted `realSeconds` of wall time.
    void Tick(float realSeconds);
    // Ticks `frames` frames of `dt` seconds each.
    void Run(int frames, float dt);

    FrameClock& Clock() { return clock_; }
    RoutineRunner& Routines() { return routines_; }
    SceneGraph& Scene() { return scene_; }
    TweenManager& Tweens() { return tweens_; }

    // Extension points for the modules above the loop (input, audio, store,
    // renderer); each runs every frame at its place in the order.
    std::function<void()> onFrameStart;  // before the clock: input is read here
    std::function<void()> onDraw;        // after LateUpdate
    std::function<void()> onFrameEnd;    // after removals and scene loads

    int PhysicsStepsLastFrame() const { return stepsLastFrame_; }

private:
    FrameClock clock_;
    RoutineRunner routines_;
    TweenManager tweens_;
    SceneGraph scene_;
    int stepsLastFrame_ = 0;
    Runtime* previous_;
};

}  // namespace eng
