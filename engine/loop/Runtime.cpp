#include "engine/loop/Runtime.h"

#include <chrono>

#include "engine/storage/KeyValueStore.h"

namespace eng {
namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime(const TimeSettings& settings, std::unique_ptr<AudioBackend> audio)
    : clock_(settings), audio_(std::move(audio)), previous_(g_current) {
    g_current = this;
}

Runtime::~Runtime() {
    // Nodes go first, while the runner and the tweens they reach still exist.
    scene_.Clear();
    tweens_.KillAll(false);
    routines_.StopAll();
    if (g_current == this) g_current = previous_;
}

Runtime* Runtime::Current() { return g_current; }

void Runtime::Tick(float realSeconds) {
    routines_.BeginFrame();
    input_.BeginFrame(realSeconds);
    if (onFrameStart) onFrameStart();
    int steps = clock_.BeginFrame(realSeconds);
    stepsLastFrame_ = steps;
    scene_.RunStarts();
    for (int i = 0; i < steps; ++i) {
        clock_.BeginPhysicsStep();
        scene_.RunFixedUpdate();
        tweens_.Tick(UpdateMode::Physics, clock_.settings.fixedDeltaTime);
        clock_.EndPhysicsStep();
        scene_.RunStarts();
    }
    scene_.RunUpdate();
    routines_.Tick(clock_.deltaTime, clock_.unscaledDeltaTime);
    tweens_.Tick(UpdateMode::Scaled, clock_.deltaTime);
    tweens_.Tick(UpdateMode::Unscaled, clock_.unscaledDeltaTime);
    scene_.RunLateUpdate();
    if (onDraw) onDraw();
    routines_.TickEndOfFrame();
    KeyValueStore* store = KeyValueStore::IfOpen();
    // What the scene being left has won is saved before the next one starts.
    if (store && scene_.SceneLoadPending()) store->SaveNow();
    scene_.EndOfFrame();
    audio_.Update(clock_.unscaledDeltaTime);
    // Saves are coalesced by the wall clock (a headless run's frames are not
    // real seconds) and written off the frame's path.
    if (store)
        store->Update(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    if (onFrameEnd) onFrameEnd();
}

void Runtime::Run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Tick(dt);
}

}  // namespace eng
