/*
 * Turns the wall length of each frame into scaled, smoothed and fixed-step time. The loop calls
 * BeginFrame, then runs as many physics steps as it returns, each between BeginPhysicsStep and
 * EndPhysicsStep. The Time functions read the clock in g_current, and two of them switch to
 * fixed-step values while a step is open.
 */
#include "engine/time/Time.h"

#include <algorithm>
#include <cassert>

namespace eng {
namespace {
FrameClock* g_current = nullptr;
FrameClock& Cur() {
    assert(g_current && "No frame clock. Create an eng::FrameClock (the loop's Runtime does) first.");
    return *g_current;
}
constexpr float kSmoothing = 0.2f;
}  // namespace

FrameClock::FrameClock(const TimeSettings& s) : settings(s), previous_(g_current) { g_current = this; }
// Clocks nest, so they must go in reverse order of construction: each holds a raw pointer to the
// one before it.
FrameClock::~FrameClock() {
    if (g_current == this) g_current = previous_;
}

FrameClock* FrameClock::Current() { return g_current; }

int FrameClock::BeginFrame(float realSeconds) {
    // Written as a negation so that NaN also becomes 0.
    if (!(realSeconds >= 0)) realSeconds = 0;
    ++frameCount;
    unscaledDeltaTime = realSeconds;
    unscaledTime += realSeconds;
    realtime += realSeconds;
    float clamped = std::min(realSeconds, settings.maximumDeltaTime);
    float scale = timeScale > 0 ? timeScale : 0.0f;
    deltaTime = clamped * scale;
    time += deltaTime;
    if (!smoothedOnce_) {
        smoothDeltaTime = deltaTime;
        // Stays false through frames of zero length, so a paused start does not pull the average
        // down.
        smoothedOnce_ = deltaTime > 0;
    } else {
        smoothDeltaTime += (deltaTime - smoothDeltaTime) * kSmoothing;
    }

    float step = settings.fixedDeltaTime;
    if (!(step > 0) || deltaTime <= 0) return 0;
    accumulator_ += deltaTime;
    // The small nudge counts a step that rounding left just short. With a 0.02 step, 0.05 gives 2
    // steps and keeps 0.01.
    int due = static_cast<int>(accumulator_ / step + 1e-4f);
    if (due > settings.maxPhysicsStepsPerFrame) {
        due = settings.maxPhysicsStepsPerFrame;
        accumulator_ = static_cast<float>(due) * step;
    }
    accumulator_ -= static_cast<float>(due) * step;
    if (accumulator_ < 0) accumulator_ = 0;
    return due;
}

void FrameClock::BeginPhysicsStep() {
    inPhysicsStep = true;
    fixedTime += settings.fixedDeltaTime;
}

void FrameClock::EndPhysicsStep() { inPhysicsStep = false; }

int FrameRateForDisplay(int refreshHz) {
    if (refreshHz <= 0) return 60;
    return std::clamp(refreshHz, 30, 240);
}

namespace Time {
float DeltaTime() {
    auto& c = Cur();
    return c.inPhysicsStep ? c.settings.fixedDeltaTime : c.deltaTime;
}
float UnscaledDeltaTime() { return Cur().unscaledDeltaTime; }
float SmoothDeltaTime() { return Cur().smoothDeltaTime; }
float FixedDeltaTime() { return Cur().settings.fixedDeltaTime; }
float GameTime() {
    auto& c = Cur();
    return c.inPhysicsStep ? c.fixedTime : c.time;
}
float FixedTime() { return Cur().fixedTime; }
float UnscaledTime() { return Cur().unscaledTime; }
double RealtimeSinceStartup() { return Cur().realtime; }
float TimeScale() { return Cur().timeScale; }
void SetTimeScale(float scale) { Cur().timeScale = scale < 0 ? 0 : scale; }
long FrameCount() { return Cur().frameCount; }
int TargetFrameRate() { return Cur().settings.targetFrameRate; }
void SetTargetFrameRate(int fps) { Cur().settings.targetFrameRate = fps; }
}  // namespace Time

}  // namespace eng
