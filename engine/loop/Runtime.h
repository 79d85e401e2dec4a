#pragma once
// The runtime: one object that owns the whole engine — frame clock, routine
// runner, scene graph, tween manager, physics world, input state and audio
// system — installs each as current, and runs a frame tick in a fixed order.
// The desktop window, the web page and the headless loop all drive the same
// Tick(). The stored preferences are not owned here (the app opens them in
// its data folder) but the store in use is flushed at the end of every frame
// that changed it.
//
// Order of one frame tick:
//   frame start (routines' frame counter, input) -> clock -> Start of new
//   components -> physics steps (FixedUpdate, physics tweens) -> Update ->
//   routines -> tweens (scaled, unscaled) -> LateUpdate -> draw hook ->
//   end-of-frame routines -> removals and scene load -> audio -> store flush
//   -> frame end hook.
#include <functional>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/input/InputState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

namespace eng {

class Runtime {
public:
    // A null audio backend means the silent one.
    explicit Runtime(const TimeSettings& settings = {}, std::unique_ptr<AudioBackend> audio = nullptr);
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
    PhysicsWorld& Physics() { return physics_; }
    InputState& Input() { return input_; }
    AudioSystem& Audio() { return audio_; }

    // Extension points for the modules above the loop (input, audio, store,
    // renderer); each runs every frame at its place in the order.
    std::function<void()> onFrameStart;  // before the clock, after input
    std::function<void()> onDraw;        // after LateUpdate
    std::function<void()> onFrameEnd;    // after removals and scene loads

    int PhysicsStepsLastFrame() const { return stepsLastFrame_; }

private:
    FrameClock clock_;
    RoutineRunner routines_;
    TweenManager tweens_;
    InputState input_;
    AudioSystem audio_;
    PhysicsWorld physics_;
    SceneGraph scene_;
    int stepsLastFrame_ = 0;
    Runtime* previous_;
};

}  // namespace eng
