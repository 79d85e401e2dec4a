#pragma once
// Animations set up on a node the way a designer would: a tween of the node
// (a bob, a sway, a spin) and a path the node follows (a patrol). They play
// on their own once the node is in a scene, and can be paused, restarted
// from the beginning with their start delay, and switched to advance in
// physics steps, which is how pooled world objects drive them.
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace eng {

namespace detail {
// What both animations share: one tween that can be paused, restarted from
// the beginning (with the start delay) and moved between update modes.
struct AnimationPlayback {
    Tween tween;
    bool paused = false;
    AnimationPlayback() = default;
    AnimationPlayback(const AnimationPlayback& o) : paused(o.paused) {}  // a copy has no tween yet
    AnimationPlayback& operator=(const AnimationPlayback&) = delete;

    void Pause();
    template <class Create> void Play(Create create) {
        paused = false;
        if (!tween.IsAlive()) create();
        else tween.Play();
    }
    // A live tween restarts in place, so a node paused midway and still
    // where the tween left it goes back to the start instead of creeping; a
    // fresh tween reads its start from where the node stands now.
    template <class Create> void Restart(bool includeDelay, Create create) {
        paused = false;
        if (tween.IsAlive()) {
            tween.Restart(includeDelay);
            return;
        }
        create();
        if (!includeDelay) tween.SetDelay(0);
    }
    void SetDelay(float& field, float seconds);
    void SetPhysics(UpdateMode& field, bool physics);
};
}  // namespace detail

class TweenAnimation final : public ComponentOf<TweenAnimation> {
public:
    enum class Kind : uint8_t { LocalMove, Scale, SpinY, PunchScale };

    Kind kind = Kind::LocalMove;
    Vec3 value{0, 0.25f, 0};  // LocalMove: offset; Scale: end scale; SpinY: degrees; PunchScale: punch
    float duration = 1;
    int loops = -1;
    LoopType loopType = LoopType::Yoyo;
    Ease ease = Ease::InOutSine;
    float delay = 0;
    bool autoPlay = true;
    UpdateMode update = UpdateMode::Scaled;
    // It moves only what is drawn, nothing a collider or a rule reads: held
    // where nothing is drawn (see TweenManager::HoldLooks).
    bool looksOnly = false;

    void Start() override;
    void OnDestroy() override;
    void Pause() { playback_.Pause(); }
    void Play() { playback_.Play([this] { Create(); }); }
    void Restart(bool includeDelay = true) { playback_.Restart(includeDelay, [this] { Create(); }); }
    void SetDelay(float seconds) { playback_.SetDelay(delay, seconds); }
    void SetUpdateInPhysicsSteps(bool physics) { playback_.SetPhysics(update, physics); }
    bool IsPlaying() const { return playback_.tween.IsPlaying(); }
    const Tween& Handle() const { return playback_.tween; }

private:
    void Create();
    detail::AnimationPlayback playback_;
};

class PathAnimation final : public ComponentOf<PathAnimation> {
public:
    std::vector<Vec3> waypoints;  // offsets from where the node stands when the path starts
    float duration = 2;
    int loops = -1;
    LoopType loopType = LoopType::Yoyo;
    Ease ease = Ease::Linear;
    float delay = 0;
    bool closed = false;          // returns to the first waypoint
    bool orientToPath = true;     // faces the way it walks
    bool autoPlay = true;
    UpdateMode update = UpdateMode::Scaled;

    void Start() override;
    void OnDestroy() override;
    void Pause() { playback_.Pause(); }
    void Play() { playback_.Play([this] { Create(); }); }
    void Restart(bool includeDelay = true);
    void SetDelay(float seconds) { playback_.SetDelay(delay, seconds); }
    void SetUpdateInPhysicsSteps(bool physics) { playback_.SetPhysics(update, physics); }
    bool IsPlaying() const { return playback_.tween.IsPlaying(); }
    // The offset at progress t in [0, 1] along the path.
    Vec3 Sample(float t) const;
    float Progress() const { return progress_; }

private:
    static TweenValue Get(Object* self, intptr_t);
    static void Set(Object* self, intptr_t, const TweenValue& v);
    void Create();
    void Apply(float t);
    detail::AnimationPlayback playback_;
    Vec3 origin_{0, 0, 0};
    float progress_ = 0;
};

}  // namespace eng
