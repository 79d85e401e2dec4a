#pragma once
// Frame timing: the frame tick's scaled, unscaled and smoothed durations, the
// fixed 50 Hz physics step fed from an accumulator with capped catch-up, the
// global time scale, the game clock and the target frame rate.
//
// The game reads time through the static facade (Time::DeltaTime() ...); the
// loop owns a FrameClock and installs it as the current one.

namespace eng {

struct TimeSettings {
    float fixedDeltaTime = 0.02f;      // 50 physics steps per second
    float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is counted as this long
    int maxPhysicsStepsPerFrame = 8;   // catch-up cap; the rest of the backlog is dropped
    int targetFrameRate = 60;
};

class FrameClock {
public:
    explicit FrameClock(const TimeSettings& settings = {});
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    static FrameClock* Current();

    // Starts a frame that lasted `realSeconds` of wall time; returns how many
    // physics steps are due in it.
    int BeginFrame(float realSeconds);
    // Brackets one physics step (the game clock reads the fixed clock inside).
    void BeginPhysicsStep();
    void EndPhysicsStep();
    // Drops the part of a physics step left over from earlier frames, so
    // what follows steps the same whatever ran before (a run's start).
    void ResetStepPhase() { accumulator_ = 0; }

    float deltaTime = 0;           // scaled, clamped duration of this frame
    float unscaledDeltaTime = 0;   // wall duration of this frame
    float smoothDeltaTime = 0;     // running smoothing of deltaTime
    float timeScale = 1;
    float time = 0;                // scaled seconds since start (frame clock)
    float fixedTime = 0;           // scaled seconds of physics steps run
    float unscaledTime = 0;
    double realtime = 0;
    long frameCount = 0;
    bool inPhysicsStep = false;
    TimeSettings settings;

private:
    float accumulator_ = 0;
    FrameClock* previous_;
    bool smoothedOnce_ = false;
};

// The frame cap for a display refreshing `refreshHz` times a second: its own
// rate, kept within 30..240; 60 when the display does not say (0).
int FrameRateForDisplay(int refreshHz);

// Static facade over the current clock, named as the game uses it.
namespace Time {
float DeltaTime();            // inside a physics step: the fixed step
float UnscaledDeltaTime();
float SmoothDeltaTime();
float FixedDeltaTime();
float GameTime();             // scaled seconds; the fixed clock inside a physics step
// The fixed clock wherever it is read: the time of the last physics step.
// A deadline set in a frame tick for physics steps to test is set on it, since
// the two clocks part after a frame longer than the catch-up cap.
float FixedTime();
float UnscaledTime();
double RealtimeSinceStartup();
float TimeScale();
void SetTimeScale(float scale);
long FrameCount();
int TargetFrameRate();
void SetTargetFrameRate(int fps);
}  // namespace Time

}  // namespace eng
