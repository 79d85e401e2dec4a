/*
 * Maps a tween's progress to eased progress. Evaluate pins both ends, then picks a curve from a
 * table indexed by the Ease value. The curves are plain functions without state, and the Back ones
 * leave the 0 to 1 range on purpose.
 */
#include <cmath>
#include <iterator>

#include "engine/tween/Tween.h"

namespace eng {
namespace {

constexpr float kBack = 1.70158f;
// The in-out curve halves the height of each side, so it needs a larger constant to pass the ends
// by the same amount, about 0.1.
constexpr float kBackInOut = kBack * 1.525f;

float Linear(float t) { return t; }
float InSine(float t) { return 1 - eng::math::Cos(t * kPi / 2); }
float OutSine(float t) { return eng::math::Sin(t * kPi / 2); }
float InOutSine(float t) { return -(eng::math::Cos(kPi * t) - 1) / 2; }
float InQuad(float t) { return t * t; }
float OutQuad(float t) { return t * (2 - t); }
// Two mirrored halves that meet at 0.5: both formulas give 0.5 at t = 0.5.
float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2; }
float InCubic(float t) { return t * t * t; }
float OutCubic(float t) { return 1 - eng::math::Pow(1 - t, 3.0f); }
float InOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : 1 - eng::math::Pow(2 - 2 * t, 3.0f) / 2; }
float InQuart(float t) { return t * t * t * t; }
float OutQuart(float t) { return 1 - eng::math::Pow(1 - t, 4.0f); }
float InOutQuart(float t) { return t < 0.5f ? 8 * t * t * t * t : 1 - eng::math::Pow(2 - 2 * t, 4.0f) / 2; }
// Begins at 2^-10, about 0.001, so the 0 at t = 0 comes from Evaluate.
float InExpo(float t) { return eng::math::Pow(2.0f, 10 * t - 10); }
float OutExpo(float t) { return 1 - eng::math::Pow(2.0f, -10 * t); }
float InOutExpo(float t) {
    return t < 0.5f ? eng::math::Pow(2.0f, 20 * t - 10) / 2 : (2 - eng::math::Pow(2.0f, 10 - 20 * t)) / 2;
}
float InBack(float t) { return (kBack + 1) * t * t * t - kBack * t * t; }
float OutBack(float t) {
    float u = t - 1;
    return 1 + (kBack + 1) * u * u * u + kBack * u * u;
}
float InOutBack(float t) {
    float u = 2 * t;
    if (u < 1) return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
    u -= 2;
    return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
}
// A rise to 1, then three ever smaller bounces that touch 1 again.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    // A parabola whose lowest point is floor at t = centre. The first one falls to 0.75 and is
    // back at 1 when t = 2 / d.
    auto bounce = [&](float centre, float floor) { return n * (t - centre) * (t - centre) + floor; };
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return bounce(1.5f / d, 0.75f);
    if (t < 2.5f / d) return bounce(2.25f / d, 0.9375f);
    return bounce(2.625f / d, 0.984375f);
}

using EaseFn = float (*)(float);
// The order must follow the Ease enum; the assert below checks only the count.
constexpr EaseFn kEases[] = {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InExpo, OutExpo, InOutExpo, InBack, OutBack, InOutBack, OutBounce,
};
static_assert(std::size(kEases) == static_cast<size_t>(Ease::Count), "one function per Ease value");

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are exact so that a finished tween lands on its end value; the
    // formulas alone are off by an ulp for some eases.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    auto i = static_cast<size_t>(ease);
    // A value outside the enum falls back to linear.
    return i < std::size(kEases) ? kEases[i](t) : t;
}

}  // namespace eng
