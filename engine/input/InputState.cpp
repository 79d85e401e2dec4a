/*
 * Turns device reports into input that holds still for a frame. Presses, moves and touches are
 * queued as they arrive; BeginFrame clears the last frame's edges, polls the attached sources and
 * then applies the queue, and the getters read the result. A report that would hide an edge from
 * the game, such as a release in the same frame as its press, stays queued for the next frame.
 * Axis values skip the queue and count as soon as they are set. States nest through a current
 * pointer, and sources and states unlink from each other when either is destroyed.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {
namespace {

InputState* g_current = nullptr;

constexpr std::string_view kHorizontal = "Horizontal";
constexpr std::string_view kVertical = "Vertical";

// Lives as long as the program because GetTouch hands out a reference to it for a bad index.
const Touch kIdleTouch{0, TouchPhase::Stationary, {0.0f, 0.0f}, {0.0f, 0.0f}};

// Keeps None and values past the table out of the key arrays. Queued key events have passed this
// check, so the code applying them indexes without another.
bool ValidKey(Key key) { return key != Key::None && static_cast<int>(key) < kKeyCount; }
int KeyIndex(Key key) { return static_cast<int>(key); }

// A touch that is over keeps its slot until the next BeginFrame, so the game gets one frame to see
// how it finished.
bool IsOver(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

}  // namespace

InputSource::~InputSource() {
    if (attachedTo_) attachedTo_->Detach(*this);
}

// A new state shadows the one before it, and its destructor puts that one back.
InputState::InputState() : previous_(g_current) { g_current = this; }

InputState::~InputState() {
    // Clears the back pointers so that a source outliving this state does not call Detach on it.
    for (int i = 0; i < sourceCount_; ++i) sources_[i]->attachedTo_ = nullptr;
    if (g_current == this) g_current = previous_;
}

InputState* InputState::Current() { return g_current; }

void InputState::BeginFrame(float deltaSeconds) {
    keyWentDown_.fill(false);
    keyWentUp_.fill(false);
    mouseWentDown_ = false;
    mouseWentUp_ = false;

    int kept = 0;
    for (int i = 0; i < touchCount_; ++i) {
        // Copied before writing, since live touches slide down over the slots of finished ones.
        // Their order is kept, so indices shift only when an earlier touch goes.
        Touch t = touches_[i];
        if (IsOver(t.phase)) continue;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f, 0.0f);
        touches_[kept] = t;
        // Deltas are measured from here. This array runs parallel to touches_ and must be
        // compacted with it.
        frameStartPosition_[kept] = t.position;
        ++kept;
    }
    touchCount_ = kept;
    warnedQueueFull_ = false;

    // A source may detach or destroy itself or another while polled: poll a
    // snapshot, skipping whoever is no longer in the list (without touching it).
    std::array<InputSource*, kMaxSources> polling = sources_;
    int pollingCount = sourceCount_;
    for (int i = 0; i < pollingCount; ++i) {
        bool stillAttached = false;
        // Compares addresses only, so a source destroyed by an earlier Poll is never dereferenced.
        for (int j = 0; j < sourceCount_ && !stillAttached; ++j) stillAttached = sources_[j] == polling[i];
        if (stillAttached) polling[i]->Poll(*this, deltaSeconds);
    }

    // Runs after polling so that what the sources have just reported already counts in this frame.
    ApplyQueue();
}

bool InputState::GetKey(Key key) const { return ValidKey(key) && keyHeld_[KeyIndex(key)]; }
bool InputState::GetKeyDown(Key key) const { return ValidKey(key) && keyWentDown_[KeyIndex(key)]; }
bool InputState::GetKeyUp(Key key) const { return ValidKey(key) && keyWentUp_[KeyIndex(key)]; }

const Touch& InputState::GetTouch(int index) const {
    if (index >= 0 && index < touchCount_) return touches_[index];
    Log::Warning("Input touch index ", index, " is out of range; ", touchCount_, " touches are down");
    return kIdleTouch;
}

float InputState::GetAxis(std::string_view name) const {
    if (name == kHorizontal) return GetAxis(Axis::Horizontal);
    if (name == kVertical) return GetAxis(Axis::Vertical);
    WarnUnknownAxis(name);
    return 0.0f;
}

// The strongest input wins instead of being summed. Opposite keys cancel to 0, which leaves the
// other sources to decide; on equal strength the keys win, then the earlier source.
float InputState::GetAxis(Axis axis) const {
    if (axis != Axis::Horizontal && axis != Axis::Vertical) return 0.0f;
    auto held = [this](Key a, Key b) { return keyHeld_[KeyIndex(a)] || keyHeld_[KeyIndex(b)]; };
    float best = axis == Axis::Horizontal
                     ? static_cast<float>(held(Key::Right, Key::D)) - static_cast<float>(held(Key::Left, Key::A))
                     : static_cast<float>(held(Key::Up, Key::W)) - static_cast<float>(held(Key::Down, Key::S));
    const int a = static_cast<int>(axis);
    for (int s = 0; s < static_cast<int>(AxisSource::Count); ++s) {
        float v = axisSources_[a][s];
        if (s == static_cast<int>(AxisSource::OnScreenJoystick) && stickDeadZone_ > 0) {
            // Radial: the tilt's length decides, so a diagonal push is not cut short.
            const float x = axisSources_[static_cast<int>(Axis::Horizontal)][s];
            const float y = axisSources_[static_cast<int>(Axis::Vertical)][s];
            const float length = std::sqrt(x * x + y * y);
            // Rescales so the output starts from 0 at the rim of the dead zone and reaches full
            // length at 1. With a zone of 0.2 and a tilt of (0.36, 0.48), the length 0.6 becomes
            // 0.5 and the axes read 0.3 and 0.4. The first test also keeps a zero length out of
            // the division.
            v = length <= stickDeadZone_
                    ? 0.0f
                    : v * ((std::min(length, 1.0f) - stickDeadZone_) / (1.0f - stickDeadZone_)) / length;
        }
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

void InputState::SetStickDeadZone(float radius) {
    // The 0.9 cap keeps the divisor 1 - radius in GetAxis well above zero. A radius that is not
    // finite turns the zone off.
    stickDeadZone_ = std::isfinite(radius) ? std::clamp(radius, 0.0f, 0.9f) : 0.0f;
}

void InputState::WarnUnknownAxis(std::string_view name) const {
    // Each unknown name is remembered, so a game asking for it every frame logs it once.
    for (const std::string& warned : warnedAxisNames_)
        if (warned == name) return;
    warnedAxisNames_.emplace_back(name);
    Log::Warning("Input axis \"", name, "\" is not set up; it reads 0");
}

void InputState::SetAxisSource(Axis axis, AxisSource source, float value) {
    int a = static_cast<int>(axis), s = static_cast<int>(source);
    if (a < 0 || a >= static_cast<int>(Axis::Count) || s < 0 || s >= static_cast<int>(AxisSource::Count)) return;
    // Must come before the clamp: both comparisons are false for NaN, which would pass through and
    // be stored.
    if (std::isnan(value)) value = 0.0f;
    axisSources_[a][s] = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

float InputState::AxisSourceValue(Axis axis, AxisSource source) const {
    int a = static_cast<int>(axis), s = static_cast<int>(source);
    if (a < 0 || a >= static_cast<int>(Axis::Count) || s < 0 || s >= static_cast<int>(AxisSource::Count)) return 0.0f;
    return axisSources_[a][s];
}

void InputState::Attach(InputSource& source) {
    if (source.attachedTo_ == this) return;
    // Checked before the source leaves its old state, so a refused source stays attached where it
    // was.
    if (sourceCount_ == kMaxSources) {
        Log::Warning("Input ignores a source: all ", kMaxSources, " source slots are in use");
        return;
    }
    if (source.attachedTo_) source.attachedTo_->Detach(source);
    sources_[sourceCount_++] = &source;
    source.attachedTo_ = this;
}

void InputState::Detach(InputSource& source) {
    for (int i = 0; i < sourceCount_; ++i) {
        if (sources_[i] != &source) continue;
        // Closes the gap by shifting, which keeps the remaining sources polled in the order they
        // were attached.
        for (int j = i + 1; j < sourceCount_; ++j) sources_[j - 1] = sources_[j];
        sources_[--sourceCount_] = nullptr;
        source.attachedTo_ = nullptr;
        return;
    }
}

// ---- reports ----

InputState::Target InputState::TargetOf(EventType type) {
    switch (type) {
    case EventType::KeyDown:
    case EventType::KeyUp: return Target::Key;
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseMove:
    // Turning touch emulation on or off shares the mouse target, so it keeps its place among the
    // presses and moves around it.
    case EventType::MouseAsTouch: return Target::Mouse;
    default: return Target::Touch;
    }
}

void InputState::Queue(const Event& e) {
    // Moves are positions, not edges: a newer one replaces an older one still
    // waiting for the same pointer, so dragging cannot fill the queue.
    if (e.type == EventType::MouseMove || e.type == EventType::TouchMove) {
        Target target = TargetOf(e.type);
        // Searches from the newest report back and stops at the first one for the same pointer.
        // With a move to 10 and a press waiting, a move to 50 meets the press and is appended;
        // merging it into the older move would make the press land at 50.
        for (int i = queued_ - 1; i >= 0; --i) {
            Event& older = queue_[i];
            bool sameTarget = TargetOf(older.type) == target &&
                              (target == Target::Mouse || older.fingerId == e.fingerId);
            if (!sameTarget) continue;
            if (older.type == e.type) {
                older.position = e.position;
                return;
            }
            break;
        }
    }
    // Tested after the merge, so a move can still update a waiting one when the queue is full.
    if (queued_ == kMaxQueuedEvents) {
        if (!warnedQueueFull_) Log::Warning("Input queue is full; reports are dropped until the next frame");
        warnedQueueFull_ = true;
        return;
    }
    queue_[queued_++] = e;
}

void InputState::PressKey(Key key) {
    if (ValidKey(key)) Queue({EventType::KeyDown, key, false, 0, {}});
}
void InputState::ReleaseKey(Key key) {
    if (ValidKey(key)) Queue({EventType::KeyUp, key, false, 0, {}});
}
void InputState::PressMouse() { Queue({EventType::MouseDown, Key::None, false, 0, {}}); }
void InputState::ReleaseMouse() { Queue({EventType::MouseUp, Key::None, false, 0, {}}); }
void InputState::MoveMouse(Vec2 position) { Queue({EventType::MouseMove, Key::None, false, 0, position}); }
// For this event the flag carries on or off; for touch events it says whether a position was
// given.
void InputState::SetMouseAsTouch(bool on) { Queue({EventType::MouseAsTouch, Key::None, on, 0, {}}); }
void InputState::BeginTouch(int fingerId, Vec2 position) {
    Queue({EventType::TouchBegin, Key::None, true, fingerId, position});
}
void InputState::MoveTouch(int fingerId, Vec2 position) {
    Queue({EventType::TouchMove, Key::None, true, fingerId, position});
}
void InputState::EndTouch(int fingerId, Vec2 position) {
    Queue({EventType::TouchEnd, Key::None, true, fingerId, position});
}
// Without a position the touch finishes where it was last seen.
void InputState::EndTouch(int fingerId) { Queue({EventType::TouchEnd, Key::None, false, fingerId, {}}); }
void InputState::CancelTouch(int fingerId) { Queue({EventType::TouchCancel, Key::None, false, fingerId, {}}); }

// ---- applying reports ----

void InputState::ApplyQueue() {
    // Once a report waits, every later report for the same key, pointer or
    // finger waits behind it, so each one's reports keep their order.
    std::array<bool, kKeyCount> keyWaits{};
    bool mouseWaits = false;
    std::array<int, 2 * kMaxTouches> fingersWaiting{};
    int fingersWaitingCount = 0;
    bool allTouchesWait = false;

    int kept = 0;
    for (int i = 0; i < queued_; ++i) {
        const Event e = queue_[i];
        const Target target = TargetOf(e.type);
        bool waits;
        switch (target) {
        case Target::Key: waits = keyWaits[KeyIndex(e.key)]; break;
        case Target::Mouse: waits = mouseWaits; break;
        default:
            waits = allTouchesWait;
            for (int f = 0; f < fingersWaitingCount && !waits; ++f) waits = fingersWaiting[f] == e.fingerId;
            break;
        }
        // Press, release and press of one key in a single frame take three frames: the first press
        // applies, the release is deferred, and the second press waits behind it without being
        // tried.
        if (!waits && Apply(e) == Outcome::Applied) continue;

        // Waiting reports are packed to the front in order; kept never passes i, so no unread
        // report is overwritten.
        queue_[kept++] = e;
        if (waits) continue;
        switch (target) {
        case Target::Key: keyWaits[KeyIndex(e.key)] = true; break;
        case Target::Mouse: mouseWaits = true; break;
        default:
            // When the finger list is full, all later touch reports wait. That may delay unrelated
            // fingers but cannot reorder any.
            if (fingersWaitingCount < static_cast<int>(fingersWaiting.size()))
                fingersWaiting[fingersWaitingCount++] = e.fingerId;
            else
                allTouchesWait = true;
            break;
        }
    }
    queued_ = kept;
}

InputState::Outcome InputState::Apply(const Event& e) {
    switch (TargetOf(e.type)) {
    case Target::Key: return ApplyKey(e);
    case Target::Mouse: return ApplyMouse(e);
    default: return ApplyTouch(e.type, e.fingerId, e.position, e.flag);
    }
}

InputState::Outcome InputState::ApplyKey(const Event& e) {
    int k = KeyIndex(e.key);
    if (e.type == EventType::KeyDown) {
        if (keyHeld_[k]) return Outcome::Applied;  // auto-repeat or a lost release
        // A key shows at most one edge per frame, so a release and a new press are never both
        // reported at once.
        if (keyWentUp_[k]) return Outcome::Deferred;
        keyHeld_[k] = true;
        keyWentDown_[k] = true;
    } else {
        // A release with no press before it is used up without producing an edge.
        if (!keyHeld_[k]) return Outcome::Applied;
        if (keyWentDown_[k]) return Outcome::Deferred;
        keyHeld_[k] = false;
        keyWentUp_[k] = true;
    }
    return Outcome::Applied;
}

InputState::Outcome InputState::ApplyMouse(const Event& e) {
    Touch* mouseTouch = FindTouch(kMouseFingerId);
    bool touchLive = mouseTouch && !IsOver(mouseTouch->phase);
    switch (e.type) {
    case EventType::MouseDown:
        if (mouseHeld_) return Outcome::Applied;
        // The emulated touch needs its own check: a finished one still holds the mouse's finger id
        // until the next BeginFrame, and a new touch could not begin under it.
        if (mouseWentUp_ || (mouseAsTouch_ && mouseTouch && !touchLive)) return Outcome::Deferred;
        mouseHeld_ = true;
        mouseWentDown_ = true;
        if (mouseAsTouch_) ApplyTouch(EventType::TouchBegin, kMouseFingerId, mousePosition_, true);
        return Outcome::Applied;
    case EventType::MouseUp:
        if (!mouseHeld_) return Outcome::Applied;
        // Holding the release back a frame also lets the touch begun by the press leave Began
        // before it has to end.
        if (mouseWentDown_) return Outcome::Deferred;
        mouseHeld_ = false;
        mouseWentUp_ = true;
        if (touchLive) ApplyTouch(EventType::TouchEnd, kMouseFingerId, mousePosition_, true);
        return Outcome::Applied;
    case EventType::MouseMove:
        mousePosition_ = e.position;
        if (touchLive) ApplyTouch(EventType::TouchMove, kMouseFingerId, mousePosition_, true);
        return Outcome::Applied;
    default:  // MouseAsTouch
        if (!e.flag && touchLive) {
            // A touch that began this frame must be seen before it is cancelled, so the switch
            // waits and emulation stays on until then.
            if (mouseTouch->phase == TouchPhase::Began) return Outcome::Deferred;
            ApplyTouch(EventType::TouchCancel, kMouseFingerId, mousePosition_, false);
        }
        mouseAsTouch_ = e.flag;
        return Outcome::Applied;
    }
}

InputState::Outcome InputState::ApplyTouch(EventType type, int fingerId, Vec2 position, bool hasPosition) {
    Touch* t = FindTouch(fingerId);
    bool over = t && IsOver(t->phase);
    if (type == EventType::TouchBegin) {
        // The finger's previous touch is still showing its end; its slot is free next frame.
        if (over) return Outcome::Deferred;
        if (!t) {
            if (touchCount_ == kMaxTouches) {
                Log::Warning("Input ignores finger ", fingerId, ": all ", kMaxTouches, " touches are in use");
                // Counted as applied, so the begin is dropped and not retried. Later moves and
                // ends for that finger find no touch and are ignored.
                return Outcome::Applied;
            }
            touches_[touchCount_] = Touch{fingerId, TouchPhase::Began, position, {0.0f, 0.0f}};
            frameStartPosition_[touchCount_] = position;
            ++touchCount_;
            return Outcome::Applied;
        }
        type = EventType::TouchMove;  // a begin for a finger already down: its end was lost
    }
    if (!t || over) return Outcome::Applied;  // nothing down under that finger
    Vec2 start = frameStartPosition_[t - touches_.data()];
    if (type == EventType::TouchMove) {
        t->position = position;
        // A touch in its first frame keeps Began and a zero delta even if it moves. The next frame
        // starts from the new position, so that movement never appears in a delta.
        if (t->phase != TouchPhase::Began) {
            t->deltaPosition = position - start;
            t->phase = t->deltaPosition == Vec2(0.0f, 0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        return Outcome::Applied;
    }
    if (t->phase == TouchPhase::Began) return Outcome::Deferred;
    if (hasPosition) t->position = position;
    // Measured from the start of the frame, not from the last report: a touch that starts at 10,
    // moves to 14 and ends at 17 in one frame has a delta of 7.
    t->deltaPosition = t->position - start;
    t->phase = type == EventType::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
    return Outcome::Applied;
}

Touch* InputState::FindTouch(int fingerId) {
    for (int i = 0; i < touchCount_; ++i)
        if (touches_[i].fingerId == fingerId) return &touches_[i];
    return nullptr;
}

}  // namespace eng
