/*
 * Runs coroutines as cooperative routines, one step at a time. RoutineRunner keeps each handle in
 * a slot; Start runs the first step at once, and Tick or TickEndOfFrame resumes a routine when its
 * wait is due. BeginFrame has to advance the frame number between ticks, or waits stamped with the
 * current frame stay skipped. The free lists and the current runner are plain globals without
 * locks, so all of this belongs on one thread.
 */
#include "engine/routine/Routine.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <functional>
#include <new>

#include "engine/core/Log.h"

namespace eng {
namespace {
RoutineRunner* g_current = nullptr;

// Size-class free lists for coroutine frames (64-byte classes up to 4 KiB).
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 64;
struct FreeBlock { FreeBlock* next; };
FreeBlock* g_free[kClasses] = {};

uint64_t g_mallocs = 0;

// Rounds up: 64 bytes give class 1, 65 give 2. The largest pooled class is 63, so frames above
// 4032 bytes go straight to malloc.
std::size_t ClassOf(std::size_t size) { return (size + kClass - 1) / kClass; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c < kClasses) {
        if (FreeBlock* b = g_free[c]) {
            g_free[c] = b->next;
            return b;
        }
        ++g_mallocs;
        if (void* p = std::malloc(c * kClass)) return p;
        throw std::bad_alloc();
    }
    ++g_mallocs;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

// Pooled blocks go back on their list and are never returned to the system. The size must yield
// the same class as in operator new.
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    std::size_t c = ClassOf(size);
    if (c < kClasses) {
        auto* b = static_cast<FreeBlock*>(p);
        b->next = g_free[c];
        g_free[c] = b;
        return;
    }
    std::free(p);
}

// Clearing the wait makes Resume treat the routine as finished and free its slot.
void Routine::promise_type::unhandled_exception() noexcept {
    Log::Error("A routine ended with an exception; the routine is stopped.");
    wait.kind = WaitKind::None;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

uint64_t RoutineFrameMallocs() { return g_mallocs; }

uint64_t detail::RoutineFrame() { return g_current ? g_current->Frame() : 0; }

// Runners nest: the newest becomes current, and its destructor puts the previous one back.
RoutineRunner::RoutineRunner() : previous_(g_current) {
    g_current = this;
    slots_.reserve(256);
    free_.reserve(256);
    slots_.push_back({});  // slot 0 is never used, so an id of {0, 0} is null
}

RoutineRunner::~RoutineRunner() {
    StopAll();
    if (g_current == this) g_current = previous_;
}

RoutineRunner* RoutineRunner::Current() { return g_current; }

// The first step runs before this returns, so a routine that ends within it yields the null id.
RoutineId RoutineRunner::Start(Routine routine, uint64_t owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.handle = h;
    s.owner = owner;
    s.serial = nextSerial_++;
    // Serial 0 marks a null id, so the counter skips it when it wraps.
    if (nextSerial_ == 0) nextSerial_ = 1;
    s.running = false;
    s.stopRequested = false;
    ++live_;
    RoutineId id{index, s.serial};
    Resume(index);
    return IsRunning(id) ? id : RoutineId{};
}

void RoutineRunner::Resume(uint32_t index) {
    Routine::Handle h = slots_[index].handle;
    // Cleared before the step: if it is still None afterwards, the routine set no new wait and is
    // over.
    h.promise().wait.kind = WaitKind::None;
    slots_[index].running = true;
    h.resume();
    // The step may have started routines, so the slot vector may have moved.
    Slot& s = slots_[index];
    s.running = false;
    if (s.stopRequested || h.done() || h.promise().wait.kind == WaitKind::None) Free(index);
}

void RoutineRunner::Free(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.handle) return;
    Routine::Handle h = s.handle;
    // The slot is emptied before the frame is destroyed, because destructors of the routine's
    // locals may call back into the runner.
    s = Slot{};
    free_.push_back(index);
    --live_;
    h.destroy();
}

void RoutineRunner::Stop(RoutineId id) {
    if (!IsRunning(id)) return;
    Slot& s = slots_[id.slot];
    // A routine cannot have its frame destroyed while it executes; Resume frees it once the step
    // returns.
    if (s.running) s.stopRequested = true;
    else Free(id.slot);
}

void RoutineRunner::StopOwner(uint64_t owner) {
    if (owner == 0) return;
    for (uint32_t i = 1; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.handle || s.owner != owner) continue;
        if (s.running) s.stopRequested = true;
        else Free(i);
    }
}

// The serial tells a reused slot from the routine the id was given for.
bool RoutineRunner::IsRunning(RoutineId id) const {
    return id.serial != 0 && id.slot < slots_.size() && slots_[id.slot].serial == id.serial &&
           slots_[id.slot].handle && !slots_[id.slot].stopRequested;
}

int RoutineRunner::RunningCount(uint64_t owner) const {
    int n = 0;
    for (const Slot& s : slots_) n += s.handle && s.owner == owner && !s.stopRequested;
    return n;
}

// Descending order makes Start, which takes from the back, reuse the lowest slot first.
void RoutineRunner::SortFreeSlots() { std::sort(free_.begin(), free_.end(), std::greater<>()); }

void RoutineRunner::BeginFrame() { ++frame_; }

void RoutineRunner::Tick(float scaledDt, float unscaledDt) {
    // The count is fixed up front, so slots added by routines during this pass wait for the next
    // tick.
    const uint32_t count = static_cast<uint32_t>(slots_.size());
    for (uint32_t i = 1; i < count; ++i) {
        if (!slots_[i].handle || slots_[i].running || slots_[i].stopRequested) continue;
        RoutineWait& w = slots_[i].handle.promise().wait;
        if (w.setOnFrame >= frame_) continue;  // set during this frame: from the next tick on
        bool go = false;
        switch (w.kind) {
            case WaitKind::NextFrame: go = true; break;
            case WaitKind::ScaledSeconds:
                w.remaining -= scaledDt;
                // The small tolerance keeps a rounding remainder from costing an extra frame.
                go = w.remaining <= 1e-6f;
                break;
            case WaitKind::RealSeconds:
                w.remaining -= unscaledDt;
                go = w.remaining <= 1e-6f;
                break;
            case WaitKind::Until: go = w.predicate(w.context); break;
            // EndOfFrame waits land here and are left for TickEndOfFrame.
            default: break;
        }
        if (go) Resume(i);
    }
}

void RoutineRunner::TickEndOfFrame() {
    const uint32_t count = static_cast<uint32_t>(slots_.size());
    for (uint32_t i = 1; i < count; ++i) {
        if (!slots_[i].handle || slots_[i].running || slots_[i].stopRequested) continue;
        if (slots_[i].handle.promise().wait.kind != WaitKind::EndOfFrame) continue;
        Resume(i);
    }
}

void RoutineRunner::StopAll() {
    for (uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].handle && !slots_[i].running) Free(i);
}

}  // namespace eng
