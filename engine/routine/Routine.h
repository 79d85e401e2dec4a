#pragma once
// Timed routines: C++20 coroutines that suspend and resume on a later frame
// tick. A routine is started on behalf of an owner (a component) and stops
// with it. Starting runs the first step at once, inside the call; later
// steps run once per frame tick after the frame's regular updates.
//
//   eng::Routine Blink(Node* n) {
//       for (;;) { co_await eng::WaitSeconds(0.5f); n->SetActive(!n->ActiveSelf()); }
//   }
//
// Waits: NextFrame, WaitSeconds (scaled: stands still at time scale 0),
// WaitRealtime (unscaled), WaitUntil(pred), WaitWhile(pred), EndOfFrame.
// Coroutine frames come from a recycling pool, so steady streaming of
// routines allocates nothing once warmed up.
#include "engine/routine/Coroutine.h"
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

enum class WaitKind : uint8_t { None, NextFrame, ScaledSeconds, RealSeconds, Until, EndOfFrame };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    float remaining = 0;
    bool (*predicate)(void*) = nullptr;  // for Until: resume when it returns true
    void* context = nullptr;
    uint64_t setOnFrame = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_{};
};

// Coroutine frames taken from the system since start (not from the pool).
uint64_t RoutineFrameMallocs();

namespace detail {
uint64_t RoutineFrame();
inline void SetWait(Routine::Handle h, WaitKind kind, float seconds = 0) {
    auto& w = h.promise().wait;
    w.kind = kind;
    w.remaining = seconds;
    w.predicate = nullptr;
    w.context = nullptr;
    w.setOnFrame = RoutineFrame();
}
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SetWait(h, WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SetWait(h, WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SetWait(h, WaitKind::ScaledSeconds, seconds); }
    void await_resume() const noexcept {}
};

struct WaitRealtime {
    float seconds;
    explicit WaitRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SetWait(h, WaitKind::RealSeconds, seconds); }
    void await_resume() const noexcept {}
};

// Checked once per frame tick from the next one on; the predicate lives in
// the coroutine frame, so nothing is allocated.
template <class Pred, bool Invert = false> struct WaitUntilT {
    Pred pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        detail::SetWait(h, WaitKind::Until);
        h.promise().wait.predicate = [](void* self) {
            bool v = static_cast<WaitUntilT*>(self)->pred();
            return Invert ? !v : v;
        };
        h.promise().wait.context = this;
    }
    void await_resume() const noexcept {}
};
template <class Pred> WaitUntilT<Pred> WaitUntil(Pred p) { return {std::move(p)}; }
template <class Pred> WaitUntilT<Pred, true> WaitWhile(Pred p) { return {std::move(p)}; }

struct RoutineId {
    uint32_t slot = 0;
    uint32_t serial = 0;
    explicit operator bool() const { return serial != 0; }
};

// Runs every routine of the loop. One current runner; the loop owns it.
class RoutineRunner {
public:
    RoutineRunner();
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    static RoutineRunner* Current();

    // Runs the first step now; returns an empty id when the routine ended in it.
    RoutineId Start(Routine routine, uint64_t owner);
    void Stop(RoutineId id);
    void StopOwner(uint64_t owner);
    bool IsRunning(RoutineId id) const;
    int RunningCount() const { return live_; }
    int RunningCount(uint64_t owner) const;

    // Routines resume in slot order and a freed slot goes to the next routine
    // to start, so their order follows from every routine run before. After
    // this the free slots are taken lowest first, whatever order they were
    // freed in: routines started from here on order alike on every way in.
    void SortFreeSlots();

    // Called once at the start of every frame tick.
    void BeginFrame();
    // After the frame's updates: frame, seconds and condition waits.
    void Tick(float scaledDt, float unscaledDt);
    // At the very end of the frame: end-of-frame waits.
    void TickEndOfFrame();
    void StopAll();

    uint64_t Frame() const { return frame_; }

private:
    struct Slot {
        Routine::Handle handle{};
        uint64_t owner = 0;
        uint32_t serial = 0;
        bool running = false;
        bool stopRequested = false;
    };
    void Resume(uint32_t index);
    void Free(uint32_t index);

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint32_t nextSerial_ = 1;
    int live_ = 0;
    uint64_t frame_ = 1;
    RoutineRunner* previous_;
};

}  // namespace eng
