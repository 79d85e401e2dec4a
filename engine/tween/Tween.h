#pragma once
// The tween facility: values animated over time toward a target — scale
// punches, moves, colours, alpha, opacity, shader parameters — with delays,
// loops (restart, yoyo), eases, real-time or physics-step updates, and
// completion callbacks. A tween is tied to a target object; when the target
// is removed the tween ends quietly. Kill(target) stops every tween on a
// target without completing it.
//
// Tween records live in a pool owned by the TweenManager, so running tweens
// allocate nothing per frame; a Tween handle is {slot, serial} and a handle
// to a finished tween reads as not alive. Handles act on the current manager.
// The pool holds its construction capacity for short-lived tweens (punches,
// popups, fades) plus whatever was reserved for long-lived ones (each pooled
// world object keeps its animation's tween while parked); reserving happens
// when those objects are made, at warm-up, so play never grows the pool.
//
// A tween reads its start value when it actually begins (after its delay),
// not when it is made. To-tweens ease with OutQuad unless SetEase says
// otherwise; punches follow their own swing shape on linear time.
// Callbacks may make, kill or restart tweens, the running one included.
//
//   eng::tween::PunchScale(node, {0.1f, 0.1f, 0.1f}, 0.5f, 1, 0.0f);
//   eng::tween::MoveY(node, node->LocalPosition().y + 2, 1.0f).OnComplete([]{ ... });
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/scene/Object.h"

namespace eng {

class Node;

enum class Ease : uint8_t {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InExpo, OutExpo, InOutExpo, InBack, OutBack, InOutBack,
    OutBounce, Count
};
// The pure easing functions, by Ease value: f(0) = 0, f(1) = 1.
float Evaluate(Ease ease, float t);

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };
enum class UpdateMode : uint8_t { Scaled, Unscaled, Physics };

// Up to four floats; a tween animates all lanes together.
struct TweenValue {
    float v[4] = {0, 0, 0, 0};
    TweenValue() = default;
    TweenValue(float a) : v{a, 0, 0, 0} {}
    TweenValue(Vec3 a) : v{a.x, a.y, a.z, 0} {}
    TweenValue(Vec4 a) : v{a.x, a.y, a.z, a.w} {}
    float F() const { return v[0]; }
    Vec3 V3() const { return {v[0], v[1], v[2]}; }
    Vec4 V4() const { return {v[0], v[1], v[2], v[3]}; }
};

// Reads and writes the animated property of the target. Plain function
// pointers plus a small context keep a running tween allocation-free.
struct TweenAccess {
    TweenValue (*get)(Object* target, intptr_t context) = nullptr;
    void (*set)(Object* target, intptr_t context, const TweenValue& value) = nullptr;
    intptr_t context = 0;   // e.g. a shader parameter id, or which lane
    bool rotation = false;  // the four lanes are a quaternion (x, y, z, w): blend along the arc
    // The target is a Node: while it is parked (out of the world, like a
    // pool's idle nodes) the tween waits, its time held, instead of moving
    // something no one sees or hits.
    bool node = false;
};

class Tween {
public:
    Tween() = default;
    bool IsAlive() const;
    bool IsPlaying() const;  // alive, started or in its delay, not paused
    // Chainable settings; each returns the same handle.
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: without end
    Tween& SetEase(Ease ease);  // OutQuad by default; on a punch it warps the time
    Tween& SetUpdate(UpdateMode mode);
    Tween& SetUpdate(bool ignoreTimeScale) { return SetUpdate(ignoreTimeScale ? UpdateMode::Unscaled : UpdateMode::Scaled); }
    Tween& SetRelative(bool relative = true);  // end value is an offset from the start
    Tween& SetAutoKill(bool autoKill);         // false: stays alive when done, can Restart
    // Only how something looks (a bob or a spin no collider rides on): held
    // while the manager holds looks, where nothing is drawn.
    Tween& SetLooksOnly(bool looksOnly = true);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);  // after every loop
    // complete: jump to the end value and call OnComplete first. Without it
    // the value stays where it is and no callback runs.
    void Kill(bool complete = false);
    void Pause();
    void Play();
    // From the beginning, delay included, playing even if paused. A target
    // still holding what this tween last wrote is put back to the start
    // value (a tween paused midway does not creep); one moved by something
    // else since keeps its new value. The start value is read again when the
    // tween begins.
    void Restart(bool includeDelay = true);
    // To the end value with OnComplete; killed unless auto-kill is off. With
    // endless loops the end is that of the current loop played forward.
    void Complete();
    float Elapsed() const;  // seconds into the current loop, delay excluded
    int CompletedLoops() const;
    uint32_t Slot() const { return slot_; }

private:
    friend class TweenManager;
    Tween(uint32_t slot, uint32_t serial) : slot_(slot), serial_(serial) {}
    uint32_t slot_ = 0;
    uint32_t serial_ = 0;
};

struct TweenStats {
    int alive = 0;
    int capacity = 0;
    int reserved = 0;  // room asked for long-lived tweens
    int grown = 0;     // times Create found the pool full and grew it
};

class TweenManager {
public:
    explicit TweenManager(int capacity = 512);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    static TweenManager* Current();

    // The general form every helper below is built on.
    Tween To(Object* target, const TweenAccess& access, const TweenValue& end, float duration, int lanes);
    // A punch: swings from the start value by `punch` and back to it, ending
    // exactly where it began. vibrato: how many swings, alternating and dying
    // away (0 or 1: one swell); elasticity 0..1: how far the swings go back
    // past the start (0: never).
    Tween Punch(Object* target, const TweenAccess& access, const TweenValue& punch, float duration, int lanes,
                int vibrato, float elasticity);

    // Room for `count` more long-lived tweens on top of what was reserved so
    // far (the animation of a pooled node, made with the node); the pool
    // grows here, quietly, instead of when a tween is made in play.
    // Unreserve gives room back (the records stay, for the next level).
    void Reserve(int count);
    void Unreserve(int count);

    // Advance the tweens of one update mode. Tweens made during the call
    // wait for the next one.
    void Tick(UpdateMode mode, float dt);
    // Where nothing is ever drawn (the headless loop), tweens marked looks
    // only wait, their time held, as those on a parked node do: the rules
    // play out the same without them.
    void HoldLooks(bool hold);
    bool HoldingLooks() const { return holdLooks_; }
    int Kill(const Object* target, bool complete = false);
    int KillAll(bool complete = false);
    // Tweens on the target that are alive.
    int CountOn(const Object* target) const;
    TweenStats Stats() const;

private:
    friend class Tween;
    struct Record;
    Record* Get(uint32_t slot, uint32_t serial);
    const Record* Get(uint32_t slot, uint32_t serial) const;
    static Record* Find(const Tween& t);  // in the current manager
    Tween Create(Object* target, const TweenAccess& access, const TweenValue& end, float duration, int lanes);
    void Advance(uint32_t slot, float dt);
    void Finish(uint32_t slot, bool kill);
    void Restart(uint32_t slot, bool includeDelay);
    void Release(uint32_t slot);
    bool Call(uint32_t slot, bool complete);
    void Mark(uint32_t slot, UpdateMode mode, bool on);
    // Sets the slot's bit by whether the tween runs now (alive, neither
    // paused nor at its end nor held): after any change to those.
    void Sync(uint32_t slot);
    void SetMode(uint32_t slot, UpdateMode mode);
    void FitBits();  // one bit for every record the pool has room for
    std::vector<Record> records_;
    // Which slots hold a running tween, one bit each, per update mode: a
    // tick walks only its own tweens, not the pool's free records nor the
    // paused animations of parked pool nodes.
    std::vector<uint64_t> modeBits_[3];
    std::vector<uint32_t> free_;
    uint64_t nextBorn_ = 1;  // creation order, so a tween made mid-operation sits it out
    int alive_ = 0;
    size_t transientRoom_;  // the construction capacity, kept for short-lived tweens
    int reserved_ = 0;
    int grown_ = 0;
    bool ticking_ = false;
    bool holdLooks_ = false;
    TweenManager* previous_;
};

// Room reserved in the current manager for long-lived tweens, given back
// when the holder goes: a level's object pools hold one, so a restarted
// level asks for the same room again and the pool does not grow.
class TweenReservation {
public:
    TweenReservation() = default;
    TweenReservation(TweenReservation&& o) noexcept : manager_(o.manager_), count_(std::exchange(o.count_, 0)) {}
    TweenReservation& operator=(TweenReservation&& o) noexcept {
        if (this != &o) {
            Release();
            manager_ = o.manager_;
            count_ = std::exchange(o.count_, 0);
        }
        return *this;
    }
    TweenReservation(const TweenReservation&) = delete;
    TweenReservation& operator=(const TweenReservation&) = delete;
    ~TweenReservation() { Release(); }

    // Reserves in the current manager (nothing without one).
    void Add(int count);
    int Count() const { return count_; }

private:
    void Release();
    TweenManager* manager_ = nullptr;
    int count_ = 0;
};

// Node tweens. Without a current TweenManager, or without a node, they return
// a dead handle. Punches move the local scale and local position. They wait
// while their node is parked.
namespace tween {
Tween PunchScale(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchPosition(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween Scale(Node* node, Vec3 end, float duration);
Tween Move(Node* node, Vec3 end, float duration);         // world position
Tween LocalMove(Node* node, Vec3 end, float duration);    // local position
Tween MoveY(Node* node, float endY, float duration);      // world y only
Tween LocalMoveY(Node* node, float endY, float duration);
Tween Rotate(Node* node, Quat end, float duration);       // world rotation
// A float on any object through a getter/setter pair of plain functions.
Tween Float(Object* target, float (*get)(Object*), void (*set)(Object*, float), float end, float duration);
int Kill(const Object* target, bool complete = false);
}  // namespace tween

}  // namespace eng
