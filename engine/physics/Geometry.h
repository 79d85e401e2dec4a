#pragma once
// Ray geometry shared by the broadphase and the shapes: axis-aligned boxes,
// affine transforms, and ray tests against a box, the unit cube and a sphere.
// Rays are o + t * d; t is in units of d, so a unit d gives distances.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/MathTypes.h"

namespace eng {

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Aabb {
    Vec3 min{kInfiniteDistance};
    Vec3 max{-kInfiniteDistance};

    static Aabb Empty() { return {}; }
    static Aabb FromCenterExtents(const Vec3& c, const Vec3& e) { return {c - e, c + e}; }
    bool IsEmpty() const { return !(min.x <= max.x && min.y <= max.y && min.z <= max.z); }
    void Expand(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Expand(const Aabb& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
};

// A ray with its reciprocal direction ready for slab tests. Zero components
// become a vanishing value of the same sign so that no 0 * inf appears.
struct Ray {
    Vec3 origin;
    Vec3 dir;
    Vec3 invDir;

    Ray(const Vec3& o, const Vec3& d) : origin(o), dir(d), invDir(SafeInverse(d)) {}

    static Vec3 SafeInverse(const Vec3& d) {
        auto inv = [](float v) {
            constexpr float kTiny = 1e-30f;
            if (std::fabs(v) < kTiny) v = std::signbit(v) ? -kTiny : kTiny;
            return 1.0f / v;
        };
        return {inv(d.x), inv(d.y), inv(d.z)};
    }
};

// Where the ray enters the box within [tMin, tMax]; a ray starting inside
// enters at tMin.
inline bool RayAabb(const Vec3& o, const Vec3& invDir, const Aabb& b, float tMin, float tMax, float* tEnter) {
    Vec3 t1 = (b.min - o) * invDir;
    Vec3 t2 = (b.max - o) * invDir;
    Vec3 lo = glm::min(t1, t2);
    Vec3 hi = glm::max(t1, t2);
    float enter = std::max(std::max(lo.x, lo.y), std::max(lo.z, tMin));
    float exit = std::min(std::min(hi.x, hi.y), std::min(hi.z, tMax));
    if (!(enter <= exit)) return false;
    *tEnter = enter;
    return true;
}

// x -> linear * x + translation.
struct Affine {
    glm::mat3 linear{1.0f};
    Vec3 translation{0.0f};

    static Affine FromMat4(const Mat4& m) { return {glm::mat3(m), Vec3(m[3])}; }
    Vec3 Point(const Vec3& p) const { return linear * p + translation; }
    Vec3 Direction(const Vec3& v) const { return linear * v; }
    // World extents of a local box of half extents e (any rotation, shear).
    Vec3 Extents(const Vec3& e) const {
        glm::mat3 a(glm::abs(linear[0]), glm::abs(linear[1]), glm::abs(linear[2]));
        return a * e;
    }
    // False when the map squashes space flat (a zero scale) or is not finite.
    bool Inverse(Affine* out) const {
        float det = glm::determinant(linear);
        if (!std::isfinite(det) || std::fabs(det) < 1e-30f) return false;
        out->linear = glm::inverse(linear);
        out->translation = -(out->linear * translation);
        return IsFinite(out->linear[0]) && IsFinite(out->linear[1]) && IsFinite(out->linear[2]) &&
               IsFinite(out->translation);
    }
};

// Entry of the ray into the cube [-1, 1]^3. A ray starting inside (or on the
// surface, leaving) is no hit; on the surface, entering, it hits at t = 0.
// `axis` and `sign` name the face entered: its outward normal is sign * e_axis.
inline bool RayUnitCube(const Vec3& o, const Vec3& d, float maxT, float* t, int* axis, float* sign) {
    float enter = -kInfiniteDistance, exit = kInfiniteDistance;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) {
            if (o[i] < -1.0f || o[i] > 1.0f) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float a = (-1.0f - o[i]) * inv;
        float b = (1.0f - o[i]) * inv;
        if (a > b) std::swap(a, b);
        if (a > enter) {
            enter = a;
            enterAxis = i;
        }
        if (b < exit) exit = b;
    }
    if (enterAxis < 0 || !(enter <= exit) || enter < 0.0f || enter > maxT) return false;
    *t = enter;
    *axis = enterAxis;
    *sign = d[enterAxis] > 0 ? -1.0f : 1.0f;
    return true;
}

// First crossing of a sphere by a ray with unit d. A ray starting inside is
// no hit, as for boxes.
inline bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& center, float radius, float maxT, float* t) {
    Vec3 m = o - center;
    float b = glm::dot(m, d);
    float c = glm::dot(m, m) - radius * radius;
    if (c < 0.0f) return false;  // inside
    if (b > 0.0f) return false;  // outside and heading away
    float disc = b * b - c;
    if (disc < 0.0f) return false;
    float hit = -b - std::sqrt(disc);
    if (hit < 0.0f) hit = 0.0f;
    if (hit > maxT) return false;
    *t = hit;
    return true;
}

}  // namespace eng
