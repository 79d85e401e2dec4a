/*
 * Keeps a trail as a ring of points stamped with the component's own clock. Update feeds the frame
 * time to Tick, which expires points from the oldest end and then may lay one through AddPosition.
 * Indexed access goes through InRange and Slot, so callers count from the oldest point wherever
 * the ring starts.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace eng {

TrailRenderer::TrailRenderer(int capacity) : ring_(size_t(std::max(capacity, 2))) {}

TrailRenderer::~TrailRenderer() { RenderRegistry::Get().trails_.Remove(slot_); }
void TrailRenderer::Awake() { RenderRegistry::Get().trails_.Add(this, slot_); }
void TrailRenderer::Update() { Tick(Time::DeltaTime()); }

Color TrailRenderer::ColorAt(float f) const {
    // With fadeShare 0.5, f = 0.25 is halfway between the colours; a share of zero or less blends
    // over the whole trail.
    const float share = fadeShare > 0 ? fadeShare : 1.0f;
    return math::Lerp(endColor, startColor, std::clamp(f / share, 0.0f, 1.0f));
}

void TrailRenderer::Tick(float dt) {
    if (dt > 0) clock_ += dt;
    // The clock never runs back, so the loop can stop at the first point young enough.
    while (count_ > 0 && clock_ - ring_[head_].time > time) {
        head_ = (head_ + 1) % ring_.size();
        --count_;
    }
    if (!emitting || !GetNode()) return;
    const Vec3 here = GetNode()->Position();
    if (count_ == 0 || math::Distance(here, ring_[Slot(count_ - 1)].position) > minVertexDistance) AddPosition(here);
}

void TrailRenderer::AddPosition(const Vec3& world) {
    if (count_ == Capacity()) {
        head_ = (head_ + 1) % ring_.size();
        --count_;
    }
    // The slot after the newest point: head 3, count 2 and capacity 4 give (3 + 2) % 4 = 1.
    ring_[Slot(count_)] = {world, clock_};
    ++count_;
}

void TrailRenderer::Clear() {
    head_ = 0;
    count_ = 0;
}

bool TrailRenderer::InRange(int i, const char* what) const {
    if (i >= 0 && i < count_) return true;
    Log::Warning("TrailRenderer.", what, ": index ", i, " is outside the ", count_, " trail points.");
    return false;
}

Vec3 TrailRenderer::GetPosition(int i) const { return InRange(i, "GetPosition") ? ring_[Slot(i)].position : Vec3(0); }

void TrailRenderer::SetPosition(int i, const Vec3& world) {
    if (InRange(i, "SetPosition")) ring_[Slot(i)].position = world;
}

const TrailPoint& TrailRenderer::GetPoint(int i) const {
    static const TrailPoint none;
    return InRange(i, "GetPoint") ? ring_[Slot(i)] : none;
}

void TrailRenderer::SetCapacity(int capacity) {
    ring_.assign(size_t(std::max(capacity, 2)), TrailPoint{});
    Clear();
}

}  // namespace eng
