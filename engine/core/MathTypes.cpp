/*
 * Rotations, interpolation and transform matrices on top of glm. The scalar functions compute in
 * double and round to float, and the rotation code takes its sines and angles from them. Slerp has
 * two stages: MeasureArc does the work that depends on the end points alone, so one arc can be
 * sampled at many t.
 */
#include "engine/core/MathTypes.h"

#include <cmath>
#include <limits>
#include <glm/gtc/matrix_transform.hpp>

namespace eng::math {

float Sin(float radians) { return float(std::sin(double(radians))); }
float Cos(float radians) { return float(std::cos(double(radians))); }
float Atan2(float y, float x) { return float(std::atan2(double(y), double(x))); }
float Acos(float x) { return float(std::acos(double(x))); }
float Pow(float base, float exponent) { return float(std::pow(double(base), double(exponent))); }

Quat AngleAxis(float degrees, const Vec3& axis) {
    float len = glm::length(axis);
    if (len <= 0.0f) return QuatIdentity();
    const float half = degrees * kDegToRad * 0.5f;
    const Vec3 v = axis / len * Sin(half);
    return Quat(Cos(half), v.x, v.y, v.z);
}

Quat Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first: a vector turns about z, then x, then y.
    return AngleAxis(yDeg, Vec3(0, 1, 0)) * AngleAxis(xDeg, Vec3(1, 0, 0)) * AngleAxis(zDeg, Vec3(0, 0, 1));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    // Written as a negated test so that a NaN length also yields the identity.
    if (!(len > 1e-9f)) return QuatIdentity();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    float rl = glm::length(r);
    if (rl < 1e-6f) {
        // Forward parallel to up: pick any right axis perpendicular to forward.
        r = glm::cross(Vec3(0, 0, 1), f);
        if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
        rl = glm::length(r);
    }
    r /= rl;
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
    // atan2 of the relative rotation stays exact near 0, where acos of a dot
    // product loses everything below a few hundredths of a degree.
    Quat r = glm::conjugate(a) * b;
    float s = glm::length(Vec3(r.x, r.y, r.z));
    // The absolute w picks the shorter way round, since q and -q are the same rotation. For a
    // quarter turn s and w are both about 0.707, so atan2 gives 45 degrees, doubled to 90.
    return 2.0f * Atan2(s, std::fabs(r.w)) * kRadToDeg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Returning the target here prevents overshoot and keeps a zero angle out of the division
    // below.
    if (angle <= 1e-4f || maxDegrees >= angle) return to;
    if (maxDegrees <= 0.0f) return from;
    return glm::normalize(Slerp(from, to, maxDegrees / angle));
}

SlerpArc MeasureArc(const Quat& a, const Quat& b) {
    // As glm's, the short way round, with this file's sines.
    SlerpArc arc;
    arc.a = a;
    float cosTheta = glm::dot(a, b);
    arc.z = cosTheta < 0 ? -b : b;
    cosTheta = std::fabs(cosTheta);
    // Nearly equal rotations have a sine close to zero, which Slerp would divide by; they are
    // mixed linearly instead.
    arc.straight = cosTheta > 1.0f - std::numeric_limits<float>::epsilon();
    if (!arc.straight) {
        arc.theta = Acos(cosTheta);
        arc.sinTheta = Sin(arc.theta);
    }
    return arc;
}

Quat Slerp(const SlerpArc& arc, float t) {
    const Quat& a = arc.a;
    const Quat& z = arc.z;
    if (arc.straight)
        return Quat(glm::mix(a.w, z.w, t), glm::mix(a.x, z.x, t), glm::mix(a.y, z.y, t), glm::mix(a.z, z.z, t));
    return (a * Sin((1.0f - t) * arc.theta) + z * Sin(t * arc.theta)) / arc.sinTheta;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return Slerp(MeasureArc(a, b), t); }

Quat NLerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat q(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    float len = glm::length(q);
    return len > 0 ? q / len : QuatIdentity();
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters when maxDelta is negative, where equal points would otherwise divide
    // by zero.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the rotation's columns applies scale before rotation; the translation comes last.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

}  // namespace eng::math
