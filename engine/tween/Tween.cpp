/*
 * Runs tweens: timed changes of a value reached through a getter and setter. The manager keeps
 * records in reusable slots, and a Tween handle is a slot plus a serial that must match. Tick
 * walks a bit set of the tweens running in one update mode and advances each, which waits out the
 * delay, reads the start value, writes samples and calls back at loop ends. Callbacks may create,
 * kill or restart tweens, so the code fetches records again after each call and compares serials
 * and versions. State that decides whether a tween runs must be followed by Sync.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/tween/PunchShape.h"

namespace eng {
namespace {
TweenManager* g_current = nullptr;
// Process-wide, so a handle from one manager never matches a record of another.
uint32_t g_nextSerial = 1;

// Skips 0 when the counter wraps, since 0 marks a free slot and an empty handle.
uint32_t NextSerial() {
    uint32_t s = g_nextSerial++;
    if (g_nextSerial == 0) g_nextSerial = 1;
    return s;
}

Quat ToQuat(const TweenValue& v) { return Quat(v.v[3], v.v[0], v.v[1], v.v[2]); }
TweenValue FromQuat(const Quat& q) { return TweenValue(Vec4(q.x, q.y, q.z, q.w)); }

TweenValue Add(const TweenValue& a, const TweenValue& b) {
    TweenValue r;
    for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + b.v[i];
    return r;
}
TweenValue Sub(const TweenValue& a, const TweenValue& b) {
    TweenValue r;
    for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] - b.v[i];
    return r;
}

// The tolerance grows with the value: 0.0001 up to a size of 1, 0.02 at 200. The negated test
// makes NaN count as different.
bool Close(const TweenValue& a, const TweenValue& b, int lanes) {
    for (int i = 0; i < lanes; ++i) {
        float tolerance = 1e-4f * std::max(1.0f, std::fabs(a.v[i]));
        if (!(std::fabs(a.v[i] - b.v[i]) <= tolerance)) return false;
    }
    return true;
}
}  // namespace

// One tween's settings and progress. It is created unbegun, begins when its delay has passed, is
// finished at its end, and then is released or, without autoKill, kept for a restart. A bit set
// mirrors serial, mode, paused, finished and looksOnly, so a change to one of them needs Sync, or
// SetMode for the mode.
struct TweenManager::Record {
    // What Tick looks at for every record comes first, in one cache line:
    // most records are parked objects' paused animations.
    uint32_t serial = 0;  // 0: a free slot
    UpdateMode mode = UpdateMode::Scaled;
    bool paused = false;
    bool finished = false;   // at its end: no more advancing
    bool looksOnly = false;
    // Creation order. A pass over the records skips those born after it began.
    uint64_t born = 0;
    // Bumped by Restart, Pause, Complete: a callback that did one of these
    // stops the advance that called it.
    uint32_t version = 0;
    ObjectId target;
    TweenAccess access;
    int lanes = 1;
    TweenValue end;     // the end value, the offset when relative, or the punch
    TweenValue start;   // read when the tween begins
    TweenValue from;    // this loop's ends; Incremental loops move them on
    TweenValue to;
    TweenValue change;  // to - from of one loop (the rotation between them for rotations)
    // The last value set on the target; Restart compares it with the current one to tell whether
    // something else moved the target.
    TweenValue written;
    float duration = 0;
    float delay = 0;
    float delayElapsed = 0;
    float elapsed = 0;
    // Negative runs endlessly; SetLoops keeps other values at 1 or more.
    int loops = 1;
    int completedLoops = 0;
    int vibrato = 0;
    float elasticity = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool punch = false;
    bool relative = false;
    bool autoKill = true;
    bool begun = false;
    bool completed = false;  // OnComplete has been called (or is running) for this play
    bool hasWritten = false;
    // A rotation's arc between this loop's ends, measured on the first
    // sample of the loop (the arc cosine and the whole arc's sine are the
    // same every step).
    mutable math::SlerpArc arc;
    // The ends the cached arc was measured for. They are mutable because sampling is const.
    mutable TweenValue arcFrom, arcTo;
    mutable bool arcReady = false;
    std::function<void()> onComplete;
    std::function<void()> onStepComplete;

    // Reads the start value now rather than at creation, so a target moved during the delay starts
    // from its new place. A punch ends where it starts and keeps its offset in change. For a
    // rotation, change is the turn that takes start to end when multiplied on the left, the same
    // side NextLoop uses.
    void Begin(Object* target) {
        start = access.get(target, access.context);
        from = start;
        if (punch) {
            change = end;
            to = start;
        } else if (access.rotation) {
            Quat s = ToQuat(start);
            Quat e = relative ? ToQuat(end) * s : ToQuat(end);
            to = FromQuat(e);
            change = FromQuat(e * glm::inverse(s));
        } else {
            to = relative ? Add(start, end) : end;
            change = Sub(to, from);
        }
        begun = true;
        elapsed = 0;
        completedLoops = 0;
    }

    TweenValue Blend(const TweenValue& a, const TweenValue& b, float e) const {
        // The ends are returned untouched, so no rounding enters the value a loop lands on.
        if (e == 0) return a;
        if (e == 1) return b;
        if (access.rotation) {
            // Bit for bit, so a loop that ends where it began measures anew.
            if (!arcReady || std::memcmp(&arcFrom, &a, sizeof a) != 0 || std::memcmp(&arcTo, &b, sizeof b) != 0) {
                arc = math::MeasureArc(ToQuat(a), ToQuat(b));
                arcFrom = a;
                arcTo = b;
                arcReady = true;
            }
            return FromQuat(math::Slerp(arc, e));
        }
        TweenValue r;
        for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * e;
        return r;
    }

    // The value at fraction p of the current loop.
    TweenValue Sample(float p) const {
        // Odd Yoyo loops run backward: 0.25 into the second loop samples 0.75. Mirroring before
        // the ease makes the way back retrace the way out.
        if (loopType == LoopType::Yoyo && completedLoops % 2 == 1) p = 1 - p;
        float e = Evaluate(ease, p);
        if (!punch) return Blend(from, to, e);
        float s = PunchShape(e, vibrato, elasticity);
        TweenValue r = from;
        // At zero swing the start value is returned exactly.
        if (s != 0)
            for (int i = 0; i < 4; ++i) r.v[i] += change.v[i] * s;
        return r;
    }

    // Only Incremental moves its ends: a loop from 0 to 2 is followed by one from 2 to 4.
    void NextLoop() {
        if (loopType != LoopType::Incremental || punch) return;
        from = to;
        to = access.rotation ? FromQuat(ToQuat(change) * ToQuat(to)) : Add(to, change);
    }

    // Where the whole tween ends; for endless loops, the end of this loop
    // played forward.
    TweenValue FinalValue() const {
        if (punch) return from;
        if (loops < 0) return to;
        switch (loopType) {
            case LoopType::Restart: return to;
            // An even number of Yoyo loops finishes back at the start.
            case LoopType::Yoyo: return loops % 2 == 0 ? start : to;
            case LoopType::Incremental: {
                TweenValue v = to;
                // Adds the loops still to come after the current one. In the first of 3 loops from
                // 0 to 2, two more changes give 6.
                for (int i = completedLoops + 1; i < loops; ++i)
                    v = access.rotation ? FromQuat(ToQuat(change) * ToQuat(v)) : Add(v, change);
                return v;
            }
        }
        return to;
    }

    void Write(Object* target, const TweenValue& value) {
        access.set(target, access.context, value);
        written = value;
        hasWritten = true;
    }
};

// Room is taken up front so that records seldom move. At least one slot is reserved, which lets
// Create grow by doubling. Managers nest like a stack, the newest being current.
TweenManager::TweenManager(int capacity)
    : transientRoom_(static_cast<size_t>(std::max(capacity, 1))), previous_(g_current) {
    records_.reserve(transientRoom_);
    free_.reserve(transientRoom_);
    FitBits();
    g_current = this;
}

// Adds lasting room on top of the transient capacity. With 100 slots, reserving 10 wants 110 but
// grows to 150, so the next small requests find room.
void TweenManager::Reserve(int count) {
    if (count <= 0) return;
    reserved_ += count;
    const size_t wanted = transientRoom_ + static_cast<size_t>(reserved_);
    if (records_.capacity() >= wanted) return;
    // In steps, so a pool that grows by a node now and then does not move
    // the records each time.
    const size_t grown = std::max(wanted, records_.capacity() + records_.capacity() / 2);
    records_.reserve(grown);
    free_.reserve(grown);
    FitBits();
}

// One bit per slot the capacity allows, rounded up to whole words: 65 slots need 2. It must follow
// each growth of records_, or Mark would index past the end.
void TweenManager::FitBits() {
    const size_t words = (records_.capacity() + 63) / 64;
    for (auto& bits : modeBits_)
        if (bits.size() < words) bits.resize(words, 0);
}

// Lowers only the count; the memory stays for later tweens.
void TweenManager::Unreserve(int count) {
    if (count > 0) reserved_ = std::max(0, reserved_ - count);
}

// Remembers how much room was taken and from which manager, so that Release gives back the same
// amount. Without a current manager nothing is counted.
void TweenReservation::Add(int count) {
    TweenManager* current = TweenManager::Current();
    if (count <= 0 || !current) return;
    if (current != manager_) {  // a new manager: what was held belongs to the old one
        Release();
        manager_ = current;
    }
    manager_->Reserve(count);
    count_ += count;
}

void TweenReservation::Release() {
    // Only to a manager still in use: one that went took its room with it.
    if (count_ > 0 && manager_ && manager_ == TweenManager::Current()) manager_->Unreserve(count_);
    count_ = 0;
}

TweenManager::~TweenManager() {
    records_.clear();
    if (g_current == this) g_current = previous_;
}

TweenManager* TweenManager::Current() { return g_current; }

// A reused slot has a new serial, so a handle to its former tween finds nothing. The pointer is
// good only until records_ grows.
TweenManager::Record* TweenManager::Get(uint32_t slot, uint32_t serial) {
    if (serial == 0 || slot >= records_.size() || records_[slot].serial != serial) return nullptr;
    return &records_[slot];
}

const TweenManager::Record* TweenManager::Get(uint32_t slot, uint32_t serial) const {
    if (serial == 0 || slot >= records_.size() || records_[slot].serial != serial) return nullptr;
    return &records_[slot];
}

// Searches the current manager only, so handles made by an outer manager look dead while an inner
// one is in use.
TweenManager::Record* TweenManager::Find(const Tween& t) {
    TweenManager* m = g_current;
    return m ? m->Get(t.slot_, t.serial_) : nullptr;
}

// Takes a freed slot before a new one. The start value is not read here, which leaves the caller
// time to set the delay, relative mode and other options before the first tick.
Tween TweenManager::Create(Object* target, const TweenAccess& access, const TweenValue& end, float duration,
                           int lanes) {
    if (!target || !access.get || !access.set) {
        Log::Error("Tween not made: it needs a target and both a getter and a setter");
        return {};
    }
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        if (records_.size() == records_.capacity()) {
            size_t grown = records_.capacity() * 2;
            ++grown_;
            Log::Warning("Tween pool full at ", records_.size(), " tweens; growing to ", grown,
                         ". Give the TweenManager a larger capacity.");
            // Growing moves the records, so references to them held across a call that may create
            // a tween become invalid.
            records_.reserve(grown);
            free_.reserve(grown);
            FitBits();
        }
        slot = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[slot];
    // Clears what the slot's former tween left behind, callbacks and settings included.
    r = Record{};
    r.serial = NextSerial();
    Sync(slot);
    r.born = nextBorn_++;
    r.target = target->Id();
    r.access = access;
    r.lanes = std::clamp(lanes, 1, 4);
    r.end = end;
    // A negative or non-finite duration becomes 0, a tween that reaches its end on the first step
    // after its delay.
    r.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    ++alive_;
    return Tween(slot, r.serial);
}

Tween TweenManager::To(Object* target, const TweenAccess& access, const TweenValue& end, float duration, int lanes) {
    return Create(target, access, end, duration, lanes);
}

Tween TweenManager::Punch(Object* target, const TweenAccess& access, const TweenValue& punch, float duration,
                          int lanes, int vibrato, float elasticity) {
    Tween t = Create(target, access, punch, duration, lanes);
    if (Record* r = Get(t.slot_, t.serial_)) {
        r->punch = true;
        // Linear, so the swing shape receives plain progress; an ease set afterwards would warp
        // its timing.
        r->ease = Ease::Linear;
        r->vibrato = vibrato;
        r->elasticity = elasticity;
    }
    return t;
}

// Slot 70 is bit 6 of word 1.
void TweenManager::Mark(uint32_t slot, UpdateMode mode, bool on) {
    uint64_t& word = modeBits_[static_cast<size_t>(mode)][slot / 64];
    const uint64_t bit = uint64_t(1) << (slot % 64);
    word = on ? word | bit : word & ~bit;
}

// Sets the bit exactly when the record may run. A destroyed target or parked node is not reflected
// here; Advance checks for those.
void TweenManager::Sync(uint32_t slot) {
    const Record& r = records_[slot];
    Mark(slot, r.mode, r.serial != 0 && !r.paused && !r.finished && !(r.looksOnly && holdLooks_));
}

// Held tweens keep their progress and go on from there once the hold ends.
void TweenManager::HoldLooks(bool hold) {
    holdLooks_ = hold;
    for (uint32_t i = 0; i < records_.size(); ++i)
        if (records_[i].looksOnly) Sync(i);
}

void TweenManager::SetMode(uint32_t slot, UpdateMode mode) {
    Record& r = records_[slot];
    // The old mode's bit must be cleared before mode changes, or it would stay set in a set that
    // Sync no longer touches.
    Mark(slot, r.mode, false);
    r.mode = mode;
    Sync(slot);
}

void TweenManager::Release(uint32_t slot) {
    Record& r = records_[slot];
    // A second release must do nothing: the slot would otherwise enter the free list twice and be
    // given to two tweens.
    if (r.serial == 0) return;
    Mark(slot, r.mode, false);
    r.serial = 0;
    r.onComplete = nullptr;
    r.onStepComplete = nullptr;
    free_.push_back(slot);
    --alive_;
}

// The callback is moved out of the pool while it runs: it may grow the pool
// or reuse this very slot. False when the tween was killed, restarted,
// paused or completed meanwhile, so the caller must stop advancing it.
bool TweenManager::Call(uint32_t slot, bool complete) {
    Record& r = records_[slot];
    std::function<void()>& stored = complete ? r.onComplete : r.onStepComplete;
    // Copied before the call, because the reference to the record may not survive it.
    const uint32_t serial = r.serial;
    const uint32_t version = r.version;
    if (!stored) return true;
    std::function<void()> callback = std::move(stored);
    stored = nullptr;
    callback();
    // Fetched by index again, since the callback may have moved the records. A different serial
    // means the slot was freed or now holds another tween, whose callbacks must not be touched.
    Record& after = records_[slot];
    if (after.serial != serial) return false;
    std::function<void()>& slotNow = complete ? after.onComplete : after.onStepComplete;
    if (!slotNow) slotNow = std::move(callback);  // unless the callback set a new one
    return after.version == version && !after.paused;
}

// Moves one tween on by dt: a vanished target frees it, a parked node holds it, and otherwise time
// goes first to the delay and then to the loops. It may call back several times, and after each
// call it continues only if the tween is still the same one and still running.
void TweenManager::Advance(uint32_t slot, float dt) {
    Record* r = &records_[slot];
    Object* target = objects::Resolve(r->target);
    if (!target) {
        Release(slot);
        return;
    }
    if (r->access.node && static_cast<const Node*>(target)->Parked()) return;
    if (!r->begun) {
        r->delayElapsed += dt;
        if (r->delayElapsed < r->delay) return;
        // With a delay of 0.5 and steps of 0.3, the second step reaches 0.6 and the tween starts
        // 0.1 in.
        dt = r->delayElapsed - r->delay;  // the rest of the step goes into the tween
        r->delayElapsed = r->delay;
        r->Begin(target);
    }
    r->elapsed += dt;
    // One step can finish several loops: 2.5 seconds into 1 second loops completes two, each with
    // its step callback, and leaves 0.5.
    while (r->elapsed >= r->duration) {
        const bool instant = r->duration <= 0;
        // The loop's end is written before the callback, which therefore sees the target there.
        // Sampling comes before the count goes up because the count's parity sets the Yoyo
        // direction.
        r->Write(target, r->Sample(1));
        ++r->completedLoops;
        const bool last = r->loops >= 0 && r->completedLoops >= r->loops;
        if (last) {
            r->elapsed = r->duration;
            // Marked finished before the callbacks, so that IsPlaying is already false inside them
            // and a restart from there can be recognised by the cleared flag.
            r->finished = true;
            Sync(slot);
        } else {
            // Leftover time carries into the next loop, so loops keep their beat.
            r->elapsed = instant ? 0 : r->elapsed - r->duration;
            r->NextLoop();
        }
        const uint32_t serial = r->serial;
        const bool carryOn = Call(slot, false);
        r = &records_[slot];
        if (last) {
            // Only a kill or a restart from the step callback stops the
            // ending; a completion from there has already called OnComplete.
            if (r->serial != serial || !r->finished || r->completed) return;
            // Set before the call, so a Complete from inside the callback does not run the ending
            // again.
            r->completed = true;
            Call(slot, true);
            r = &records_[slot];
            // A callback that restarted the tween has cleared finished, and the record then stays.
            if (r->serial == serial && r->finished && r->autoKill) Release(slot);
            return;
        }
        if (!carryOn) return;
        // The step callback may have destroyed the target.
        target = objects::Resolve(r->target);
        if (!target) {
            Release(slot);
            return;
        }
        if (instant) return;  // endless zero-length loops: one per step
    }
    // Reached only with elapsed below duration, so the division is never by zero.
    r->Write(target, r->Sample(r->elapsed / r->duration));
}

// Jumps to the end value and calls OnComplete, without step callbacks for the loops skipped. With
// kill false, autoKill decides whether the record stays.
void TweenManager::Finish(uint32_t slot, bool kill) {
    Record* r = &records_[slot];
    Object* target = objects::Resolve(r->target);
    if (!target) {
        Release(slot);
        return;
    }
    if (r->completed) {  // never twice
        if (kill) Release(slot);
        return;
    }
    // A tween still in its delay must read its start first, since a relative, Yoyo or punch ending
    // depends on it.
    if (!r->begun) r->Begin(target);
    r->Write(target, r->FinalValue());
    r->finished = true;
    Sync(slot);
    r->completed = true;
    // Stops an Advance whose step callback led here.
    ++r->version;
    const uint32_t serial = r->serial;
    Call(slot, true);
    r = &records_[slot];
    if (r->serial == serial && (kill || (r->finished && r->autoKill))) Release(slot);
}

// Rewinds in place, keeping settings and callbacks. The start value is put back only if the target
// still holds the last value written; one placed elsewhere since then is left there. Either way
// the start is read again when the tween next begins.
void TweenManager::Restart(uint32_t slot, bool includeDelay) {
    Record& r = records_[slot];
    if (r.begun && r.hasWritten)
        if (Object* target = objects::Resolve(r.target))
            if (Close(r.access.get(target, r.access.context), r.written, r.lanes))
                r.access.set(target, r.access.context, r.start);
    r.begun = false;
    r.finished = false;
    r.completed = false;
    r.paused = false;
    r.hasWritten = false;
    r.elapsed = 0;
    r.completedLoops = 0;
    // Without the delay, the wait counts as already served and the next step begins the tween.
    r.delayElapsed = includeDelay ? 0 : r.delay;
    ++r.version;
    Sync(slot);
}

// Advances each running tween of one mode once. A nested call is refused, as it would advance
// tweens in the middle of the outer walk.
void TweenManager::Tick(UpdateMode mode, float dt) {
    if (ticking_) {
        Log::Warning("TweenManager::Tick called from inside a tween callback; ignored");
        return;
    }
    // Negative and NaN steps become 0. Such a tick still begins tweens whose delay has passed and
    // writes their values.
    if (!(dt > 0)) dt = 0;
    ticking_ = true;
    // Tweens made by callbacks during this tick have a birth number of at least mark, so they wait
    // for the next one.
    const uint64_t mark = nextBorn_;
    // Only the running tweens of this mode, in slot order; the word is read
    // again after each advance, so what a callback changed is seen as a
    // walk over every record would see it.
    const std::vector<uint64_t>& bits = modeBits_[static_cast<size_t>(mode)];
    for (size_t w = 0; w < bits.size(); ++w) {
        uint64_t todo = bits[w];
        while (todo) {
            const int b = std::countr_zero(todo);
            const uint32_t i = static_cast<uint32_t>(w * 64 + size_t(b));
            const Record& r = records_[i];
            if (r.serial != 0 && r.born < mark && r.mode == mode && !r.paused && !r.finished &&
                !(r.looksOnly && holdLooks_))
                Advance(i, dt);
            // Keeps only the bits above b. Bit 63 is handled apart because shifting a 64-bit value
            // by 64 is undefined.
            todo = b == 63 ? 0 : bits[w] & (~uint64_t(0) << (b + 1));
        }
    }
    ticking_ = false;
}

// Ends the tweens on one target and returns how many. The id is taken first, so target is not read
// again if a completion callback destroys it.
int TweenManager::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    const ObjectId id = target->Id();
    // Tweens that completion callbacks create are spared, which also keeps the loop from chasing a
    // callback that makes a new tween each time.
    const uint64_t mark = nextBorn_;
    int killed = 0;
    for (uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.serial == 0 || r.born >= mark || !(r.target == id)) continue;
        if (complete) Finish(i, true);
        else Release(i);
        ++killed;
    }
    return killed;
}

// Walks by index because completion callbacks may grow the pool.
int TweenManager::KillAll(bool complete) {
    const uint64_t mark = nextBorn_;
    int killed = 0;
    for (uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.serial == 0 || r.born >= mark) continue;
        if (complete) Finish(i, true);
        else Release(i);
        ++killed;
    }
    return killed;
}

// Paused and finished tweens count too, as long as they hold a slot.
int TweenManager::CountOn(const Object* target) const {
    if (!target) return 0;
    const ObjectId id = target->Id();
    int n = 0;
    for (const Record& r : records_)
        if (r.serial != 0 && r.target == id) ++n;
    return n;
}

TweenStats TweenManager::Stats() const { return {alive_, static_cast<int>(records_.capacity()), reserved_, grown_}; }

// --- the handle

bool Tween::IsAlive() const { return TweenManager::Find(*this) != nullptr; }

// True during the start delay as well, and while a parked node or HoldLooks keeps the tween still.
bool Tween::IsPlaying() const {
    const auto* r = TweenManager::Find(*this);
    return r && !r->paused && !r->finished;
}

// The delay is consulted only before the tween begins; set later, it matters from the next restart
// that includes it.
Tween& Tween::SetDelay(float seconds) {
    if (auto* r = TweenManager::Find(*this)) r->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    return *this;
}

// Any negative count means endless, and 0 becomes 1.
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* r = TweenManager::Find(*this)) {
        r->loops = loops < 0 ? -1 : std::max(loops, 1);
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* r = TweenManager::Find(*this)) r->ease = ease < Ease::Count ? ease : Ease::Linear;
    return *this;
}

Tween& Tween::SetUpdate(UpdateMode mode) {
    // Through SetMode, since the running bit has to move to the other mode's set.
    if (TweenManager::Find(*this)) TweenManager::Current()->SetMode(slot_, mode);
    return *this;
}

// Read when the tween begins, so a later change waits for a restart. Punches ignore it.
Tween& Tween::SetRelative(bool relative) {
    if (auto* r = TweenManager::Find(*this)) r->relative = relative;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (auto* r = TweenManager::Find(*this)) r->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetLooksOnly(bool looksOnly) {
    if (auto* r = TweenManager::Find(*this)) {
        r->looksOnly = looksOnly;
        // The flag may put the tween under a hold already in force, or take it out of one.
        TweenManager::Current()->Sync(slot_);
    }
    return *this;
}

// Replaces the callback set before; it stays in place after it has run, so a restarted tween calls
// it again.
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* r = TweenManager::Find(*this)) r->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (auto* r = TweenManager::Find(*this)) r->onStepComplete = std::move(callback);
    return *this;
}

// With complete, the target jumps to its end and OnComplete runs; otherwise the target stays where
// it is and nothing is called.
void Tween::Kill(bool complete) {
    if (!TweenManager::Find(*this)) return;
    TweenManager* m = TweenManager::Current();
    if (complete) m->Finish(slot_, true);
    else m->Release(slot_);
}

void Tween::Pause() {
    if (auto* r = TweenManager::Find(*this)) {
        r->paused = true;
        // Lets an Advance that called back into here stop, even if Play follows in the same
        // callback.
        ++r->version;
        TweenManager::Current()->Sync(slot_);
    }
}

// Resumes from where it paused. A finished tween stays finished and needs Restart.
void Tween::Play() {
    if (auto* r = TweenManager::Find(*this)) {
        r->paused = false;
        TweenManager::Current()->Sync(slot_);
    }
}

void Tween::Restart(bool includeDelay) {
    if (TweenManager::Find(*this)) TweenManager::Current()->Restart(slot_, includeDelay);
}

// Unlike Kill(true), leaves the tween alive at its end when autoKill is off.
void Tween::Complete() {
    if (TweenManager::Find(*this)) TweenManager::Current()->Finish(slot_, false);
}

// Time within the current loop, not the whole run; 0 until the delay has passed.
float Tween::Elapsed() const {
    const auto* r = TweenManager::Find(*this);
    return r && r->begun ? r->elapsed : 0.0f;
}

int Tween::CompletedLoops() const {
    const auto* r = TweenManager::Find(*this);
    return r ? r->completedLoops : 0;
}

}  // namespace eng
