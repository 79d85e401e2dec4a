#pragma once
// Value types shared by the engine and the game: Vec2 Vec3 Vec4 Vec2i Quat
// (glm underneath), colours as Vec4 (r, g, b, a), and the handful of rotation
// helpers the game needs. Conventions: y is up, a node's forward axis is +z,
// and a positive turn about +y carries +z toward +x.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Vec2i = glm::ivec2;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline Quat QuatIdentity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

namespace math {

inline Vec3 Forward(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 Up(const Quat& q) { return q * Vec3(0, 1, 0); }
inline Vec3 Right(const Quat& q) { return q * Vec3(1, 0, 0); }

// Sines, arcs and powers worked out in double and rounded once to float.
// The C libraries' float versions differ in the last bit between the
// desktop and the web build, which is enough to make one seed play another
// game; the double ones agree. Everything that moves the game uses these.
float Sin(float radians);
float Cos(float radians);
float Atan2(float y, float x);
float Acos(float x);
float Pow(float base, float exponent);

// A turn of `degrees` about `axis` (normalised here).
Quat AngleAxis(float degrees, const Vec3& axis);
// Turns about z, then x, then y, in degrees.
Quat Euler(float xDeg, float yDeg, float zDeg);
inline Quat TurnY(float degrees) { return AngleAxis(degrees, Vec3(0, 1, 0)); }
// The rotation whose forward axis is `forward` and whose up axis is as close
// to `up` as possible. A zero or vertical-parallel forward gives identity
// (or keeps the best defined frame).
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Angle between two rotations in degrees, 0 to 180.
float Angle(const Quat& a, const Quat& b);
// Turns `from` toward `to` by at most `maxDegrees`, never overshooting.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Normalised linear blend, t clamped to [0, 1].
Quat NLerp(const Quat& a, const Quat& b, float t);
// Spherical interpolation, the short way round (glm's, with the sines above).
Quat Slerp(const Quat& a, const Quat& b, float t);
// The arc from a to b measured once, for many samples along it (a tween's
// loop): Slerp(arc, t) gives Slerp(a, b, t) bit for bit with two sines
// instead of two sines, an arc cosine and the sine of the whole arc.
struct SlerpArc {
    Quat a = QuatIdentity();
    Quat z = QuatIdentity();  // b, or -b when that is the short way
    float theta = 0;
    float sinTheta = 0;
    bool straight = true;  // too short an arc for sines: a plain blend
};
SlerpArc MeasureArc(const Quat& a, const Quat& b);
Quat Slerp(const SlerpArc& arc, float t);

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec4 Lerp(const Vec4& a, const Vec4& b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Moves `current` toward `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
// Floor division to an int, correct for negative values.
inline int FloorToInt(float v) { return static_cast<int>(glm::floor(v)); }

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);

}  // namespace math
}  // namespace eng
