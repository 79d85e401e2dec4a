/*
 * Checks how a frame clock turns uneven frame durations into fixed physics steps of 0.02 s, and
 * what the static Time readings show meanwhile. BeginFrame returns the number of steps owed, and
 * the caller brackets a step with BeginPhysicsStep and EndPhysicsStep.
 */
#include <gtest/gtest.h>

#include "engine/time/Time.h"

using eng::FrameClock;

TEST(FrameClock, SixtyFramesGiveFiftyPhysicsSteps) {
    FrameClock clock;
    int total = 0;
    for (int i = 0; i < 60; ++i) {
        int steps = clock.BeginFrame(1.0f / 60.0f);
        // A frame of about 0.0167 s is shorter than a step and less than one step is ever left
        // over, so two can never be due.
        EXPECT_TRUE(steps == 0 || steps == 1) << "frame " << i;
        total += steps;
    }
    EXPECT_EQ(total, 50);
    EXPECT_NEAR(clock.time, 1.0f, 1e-4f);
}

TEST(FrameClock, StepsPerFrameFollowTheAccumulator) {
    struct Case { float dt; int expected; };
    const Case cases[] = {
        {0.01f, 0},   // less than one step owed
        {0.02f, 1},
        {0.05f, 2},   // 0.01 carried over
        {1.0f, 8},    // clamped to the maximum frame, then capped catch-up
    };
    for (const Case& c : cases) {
        FrameClock clock;
        EXPECT_EQ(clock.BeginFrame(c.dt), c.expected) << "dt " << c.dt;
    }
    // Two steps use 0.04 of the 0.05 s. The 0.01 left and the next 0.01 make one more step.
    FrameClock clock;
    EXPECT_EQ(clock.BeginFrame(0.05f), 2);
    EXPECT_EQ(clock.BeginFrame(0.01f), 1) << "the 0.01 s left over must carry into the next frame";
}

TEST(FrameClock, TimeScaleZeroFreezesScaledTimeOnly) {
    FrameClock clock;
    clock.BeginFrame(0.1f);
    eng::Time::SetTimeScale(0);
    float before = eng::Time::GameTime();
    for (int i = 0; i < 30; ++i) EXPECT_EQ(clock.BeginFrame(1.0f / 60.0f), 0);
    EXPECT_EQ(eng::Time::GameTime(), before);
    EXPECT_EQ(eng::Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(eng::Time::UnscaledDeltaTime(), 1.0f / 60.0f);
    // The first frame of 0.1 s and 30 frames of 1/60 s add up to 0.6 s, although scaled time stood
    // still.
    EXPECT_NEAR(eng::Time::UnscaledTime(), 0.6f, 1e-4f);
    eng::Time::SetTimeScale(2);
    clock.BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(eng::Time::DeltaTime(), 0.2f);
}

// Inside a step the readings give the fixed 0.02 s, and after it the frame's own 0.03 s again, so
// code can read DeltaTime in either place.
TEST(FrameClock, PhysicsStepReadsTheFixedClock) {
    FrameClock clock;
    clock.BeginFrame(0.03f);
    clock.BeginPhysicsStep();
    EXPECT_FLOAT_EQ(eng::Time::DeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(eng::Time::GameTime(), 0.02f);
    clock.EndPhysicsStep();
    EXPECT_FLOAT_EQ(eng::Time::DeltaTime(), 0.03f);
}

TEST(FrameClock, SmoothedDurationSettlesOnTheFrameDuration) {
    FrameClock clock;
    // Starts from long frames, so that the smoothed value has to move to reach the new duration.
    for (int i = 0; i < 10; ++i) clock.BeginFrame(0.05f);
    for (int i = 0; i < 60; ++i) clock.BeginFrame(1.0f / 60.0f);
    EXPECT_NEAR(eng::Time::SmoothDeltaTime(), 1.0f / 60.0f, 1e-4f);
    clock.BeginFrame(0.2f);  // one hitch moves it only part of the way
    EXPECT_LT(eng::Time::SmoothDeltaTime(), 0.1f);
}
