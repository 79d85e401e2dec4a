#include "engine/tween/Animations.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

void detail::AnimationPlayback::Pause() {
    paused = true;
    tween.Pause();
}

void detail::AnimationPlayback::SetDelay(float& field, float seconds) {
    field = seconds;
    if (tween.IsAlive()) tween.SetDelay(seconds);
}

void detail::AnimationPlayback::SetPhysics(UpdateMode& field, bool physics) {
    field = physics ? UpdateMode::Physics : UpdateMode::Scaled;
    if (tween.IsAlive()) tween.SetUpdate(field);
}

// ---------------------------------------------------------------- TweenAnimation

void TweenAnimation::Start() {
    if (autoPlay && !playback_.paused && !playback_.tween.IsAlive()) Create();
}

void TweenAnimation::OnDestroy() { playback_.tween.Kill(false); }

void TweenAnimation::Create() {
    if (!TweenManager::Current() || !GetNode()) return;
    Tween& t = playback_.tween;
    t.Kill(false);
    Node* n = GetNode();
    switch (kind) {
        case Kind::LocalMove:
            // Relative, so the start is read when the tween starts: a pooled
            // node is placed after it is restarted.
            t = tween::LocalMove(n, value, duration);
            t.SetRelative(true);
            break;
        case Kind::Scale: t = tween::Scale(n, value, duration); break;
        case Kind::SpinY: t = tween::Rotate(n, n->Rotation() * math::TurnY(value.y), duration); break;
        case Kind::PunchScale: t = tween::PunchScale(n, value, duration, 1, 0); break;
    }
    t.SetLoops(loops, loopType).SetDelay(delay).SetUpdate(update).SetAutoKill(false).SetLooksOnly(looksOnly);
    if (kind != Kind::PunchScale) t.SetEase(ease);
}

// ---------------------------------------------------------------- PathAnimation

void PathAnimation::Start() {
    if (autoPlay && !playback_.paused && !playback_.tween.IsAlive()) Create();
}

void PathAnimation::OnDestroy() { playback_.tween.Kill(false); }

void PathAnimation::Restart(bool includeDelay) {
    // The path's progress is what the tween animates, not the node, so the
    // node is put back here: one still where the path left it returns to
    // the path's start; one moved since (a pooled node placed anew) stays.
    Node* n = GetNode();
    if (n && playback_.tween.IsAlive() && n->LocalPosition() == origin_ + Sample(progress_)) n->SetLocalPosition(origin_);
    playback_.Restart(includeDelay, [this] { Create(); });
}

TweenValue PathAnimation::Get(Object* self, intptr_t) {
    // Read when the tween starts (after its delay): the path begins where the
    // node stands then, which for a pooled node is its new place.
    auto* p = static_cast<PathAnimation*>(self);
    if (Node* n = p->GetNode()) p->origin_ = n->LocalPosition();
    return 0.0f;
}

void PathAnimation::Set(Object* self, intptr_t, const TweenValue& v) { static_cast<PathAnimation*>(self)->Apply(v.F()); }
Vec3 PathAnimation::Sample(float t) const {
    if (waypoints.empty()) return Vec3(0);
    // The path starts where the node stands: an implicit first point at 0.
    const size_t points = waypoints.size() + 1 + (closed ? 1 : 0);
    auto point = [&](size_t i) -> Vec3 {
        if (i == 0 || (i == points - 1 && closed)) return Vec3(0);
        return waypoints[i - 1];
    };
    float lengths[64];
    size_t segments = std::min<size_t>(points - 1, 64);
    float total = 0;
    for (size_t i = 0; i < segments; ++i) {
        lengths[i] = glm::length(point(i + 1) - point(i));
        total += lengths[i];
    }
    if (total <= 0) return point(0);
    float d = std::clamp(t, 0.0f, 1.0f) * total;
    for (size_t i = 0; i < segments; ++i) {
        if (d <= lengths[i] || i + 1 == segments) {
            float f = lengths[i] > 0 ? d / lengths[i] : 0;
            return point(i) + (point(i + 1) - point(i)) * std::clamp(f, 0.0f, 1.0f);
        }
        d -= lengths[i];
    }
    return point(segments);
}

void PathAnimation::Apply(float t) {
    Node* n = GetNode();
    if (!n) return;
    Vec3 before = n->LocalPosition();
    progress_ = t;
    Vec3 at = origin_ + Sample(t);
    n->SetLocalPosition(at);
    Vec3 step = at - before;
    step.y = 0;
    if (orientToPath && glm::length(step) > 1e-5f) n->SetLocalRotation(math::LookRotation(step));
}

void PathAnimation::Create() {
    if (!TweenManager::Current() || !GetNode()) return;
    Tween& t = playback_.tween;
    t.Kill(false);
    origin_ = GetNode()->LocalPosition();
    progress_ = 0;
    TweenAccess access{&PathAnimation::Get, &PathAnimation::Set, 0};
    t = TweenManager::Current()->To(this, access, TweenValue(1.0f), duration, 1);
    t.SetLoops(loops, loopType).SetDelay(delay).SetUpdate(update).SetAutoKill(false).SetEase(ease);
}

}  // namespace eng
