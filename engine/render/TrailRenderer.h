#pragma once
// A ribbon through the recent positions of its node. Points are kept oldest
// first in a ring of fixed capacity (full: the oldest point is overwritten),
// so a moving trail allocates nothing per frame. Each frame tick, points
// older than `time` scaled seconds are dropped, and a new point is laid when
// the node has moved more than `minVertexDistance` from the newest one.
// Points are in world space: an origin shift must move them (SetPosition).
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"

namespace eng {

struct TrailPoint {
    Vec3 position{0, 0, 0};
    float time = 0;  // the trail's own clock when the point was laid
};

class TrailRenderer final : public ComponentOf<TrailRenderer> {
public:
    static constexpr int kDefaultCapacity = 256;

    explicit TrailRenderer(int capacity = kDefaultCapacity);
    TrailRenderer(const TrailRenderer&) = default;
    TrailRenderer& operator=(const TrailRenderer&) = delete;
    ~TrailRenderer() override;
    void Awake() override;
    void Update() override;

    float time = 5.0f;  // lifetime of a point, scaled seconds
    float minVertexDistance = 0.1f;
    float startWidth = 1.0f;  // at the newest point
    float endWidth = 0.0f;    // at the oldest
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    // The share of the trail, from its oldest end, over which the colour
    // blends from endColor to startColor; the newer rest is startColor.
    float fadeShare = 1.0f;
    // Lies flat across the world's up axis (a track on the ground) instead
    // of turning its face to the camera.
    bool flat = false;
    MaterialRef material;
    bool emitting = true;  // lays new points; aging goes on regardless

    // Ages the points by dt and lays a point at the node when it moved far
    // enough. Update() calls it with the scaled frame duration.
    void Tick(float dt);

    void AddPosition(const Vec3& world);
    void Clear();
    // The colour at f, 0 the oldest point .. 1 the newest.
    Color ColorAt(float f) const;
    int PositionCount() const { return count_; }
    // Index 0 is the oldest point. Out of range: a warning, and the origin.
    Vec3 GetPosition(int i) const;
    void SetPosition(int i, const Vec3& world);
    const TrailPoint& GetPoint(int i) const;
    float Age(int i) const { return clock_ - GetPoint(i).time; }
    int Capacity() const { return static_cast<int>(ring_.size()); }
    // Changes the capacity; drops every point.
    void SetCapacity(int capacity);

private:
    bool InRange(int i, const char* what) const;
    size_t Slot(int i) const { return (head_ + size_t(i)) % ring_.size(); }

    std::vector<TrailPoint> ring_;
    size_t head_ = 0;  // oldest point
    int count_ = 0;
    float clock_ = 0;
    ListSlot slot_;
};

}  // namespace eng
