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

class TweenAnimation : public ComponentOf<TweenAnimation> {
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

    TweenAnimation() = default;
    TweenAnimation(const TweenAnimation& o);  // the copy has its own tween

    void Start() override;
    void OnDestroy() override;
    void Pause();
    void Play();
    // From the beginning, with the start delay; the start is where the node
    // stands now.
    void Restart(bool includeDelay = true);
    void SetDelay(float seconds);
    void SetUpdateInPhysicsSteps(bool physics);
    bool IsPlaying() const { return tween_.IsPlaying(); }
    const Tween& Handle() const { return tween_; }

private:
    void Create();
    Tween tween_;
    bool paused_ = false;
};

class PathAnimation : public ComponentOf<PathAnimation> {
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

    PathAnimation() = default;
    PathAnimation(const PathAnimation& o);

    void Start() override;
    void OnDestroy() override;
    void Pause();
    void Play();
    void Restart(bool includeDelay = true);
    void SetDelay(float seconds);
    void SetUpdateInPhysicsSteps(bool physics);
    bool IsPlaying() const { return tween_.IsPlaying(); }
    // The offset at progress t in [0, 1] along the path.
    Vec3 Sample(float t) const;
    float Progress() const { return progress_; }

private:
    static TweenValue Get(Object* self, intptr_t);
    static void Set(Object* self, intptr_t, const TweenValue& v);
    void Create();
    void Apply(float t);
    Tween tween_;
    Vec3 origin_{0, 0, 0};
    Quat originRotation_ = QuatIdentity();
    float progress_ = 0;
    bool paused_ = false;
};

}  // namespace eng
