#pragma once
// A scene, a clock and a tween manager ticked by hand, as the loop will tick
// them, plus a float gauge component to animate.
#include <gtest/gtest.h>

#include "engine/routine/Routine.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

namespace tw_test {

struct Gauge : eng::ComponentOf<Gauge> {
    float value = 0;
};
inline float GetGauge(eng::Object* o) { return static_cast<Gauge*>(o)->value; }
inline void SetGauge(eng::Object* o, float v) { static_cast<Gauge*>(o)->value = v; }

struct TweenFixture : ::testing::Test {
    eng::SceneGraph scene;
    eng::FrameClock clock;
    eng::RoutineRunner routines;
    eng::TweenManager manager{64};
    eng::Node* node = scene.CreateNode("target");
    Gauge* gauge = node->AddComponent<Gauge>();

    // The gauge from its present value to `end`, on linear time.
    eng::Tween GaugeTo(float end, float duration) {
        return eng::tween::Float(gauge, &GetGauge, &SetGauge, end, duration).SetEase(eng::Ease::Linear);
    }
    void Scaled(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) manager.Tick(eng::UpdateMode::Scaled, dt);
    }
    // One frame in the loop's order: the clock, its physics steps, then the
    // scaled and the real-time tweens.
    void Frame(float realSeconds) {
        int steps = clock.BeginFrame(realSeconds);
        for (int i = 0; i < steps; ++i) manager.Tick(eng::UpdateMode::Physics, clock.settings.fixedDeltaTime);
        manager.Tick(eng::UpdateMode::Scaled, clock.deltaTime);
        manager.Tick(eng::UpdateMode::Unscaled, clock.unscaledDeltaTime);
    }
};

}  // namespace tw_test
