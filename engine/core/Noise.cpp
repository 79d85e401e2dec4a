#include "engine/core/Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {
namespace {

// Beyond this every float is a whole number anyway; inputs past it are
// clamped so the int conversion stays defined (NaN lands on the lower limit).
constexpr float kLimit = 1.0e9f;

// Raw 2D gradient noise with unit gradients peaks at sqrt(2) / 2, so this maps
// it onto 0..1 without clipping the field.
constexpr float kOutputScale = 0.70710678f;

// The broad octave of TerrainNoise; the shifts keep the two octaves unrelated.
constexpr float kBroadFrequency = 0.125f;
constexpr float kBroadShiftX = 7919.5f;
constexpr float kBroadShiftY = -3571.25f;
// 0.6 : 1.5, scaled to unit length so the sum spreads like one octave.
constexpr float kFineWeight = 0.37139068f;
constexpr float kBroadWeight = 0.92847669f;

// Odd multipliers make each axis a bijection of the 32-bit lattice index, so a
// row of cells never repeats; the mix below spreads the bits before use.
constexpr uint32_t kPrimeX = 0x8da6b343u;
constexpr uint32_t kPrimeY = 0xd8163841u;

// Sixteen unit gradients, 22.5 degrees apart.
constexpr float kGradX[16] = {1.0f,       0.9238795f,  0.7071068f,  0.3826834f,  0.0f,       -0.3826834f,
                              -0.7071068f, -0.9238795f, -1.0f,       -0.9238795f, -0.7071068f, -0.3826834f,
                              0.0f,        0.3826834f,  0.7071068f,  0.9238795f};
constexpr float kGradY[16] = {0.0f,       0.3826834f,  0.7071068f,  0.9238795f,  1.0f,       0.9238795f,
                              0.7071068f,  0.3826834f,  0.0f,       -0.3826834f, -0.7071068f, -0.9238795f,
                              -1.0f,       -0.9238795f, -0.7071068f, -0.3826834f};

inline uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

inline float CornerDot(uint32_t cornerHash, float dx, float dy) {
    uint32_t g = Mix(cornerHash) >> 28;
    return kGradX[g] * dx + kGradY[g] * dy;
}

inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Rounds negative values down, not toward zero. x minus this floor is exact,
// which matters at magnitudes like 4e4 where a float keeps eight fraction bits.
inline int32_t FloorCell(float v) {
    int32_t i = static_cast<int32_t>(v);
    return i - (v < static_cast<float>(i));
}

float RawNoise(float x, float y);

// Kept out of line: the terrain never goes near these magnitudes, and a
// branch it never takes is cheaper than clamping every sample.
[[gnu::noinline, gnu::cold]] float PerlinNoiseClamped(float x, float y) {
    x = x >= -kLimit ? x : -kLimit;
    y = y >= -kLimit ? y : -kLimit;
    return PerlinNoise(x <= kLimit ? x : kLimit, y <= kLimit ? y : kLimit);
}

float RawNoise(float x, float y) {

    int32_t ix = FloorCell(x);
    int32_t iy = FloorCell(y);
    float fx = x - static_cast<float>(ix);
    float fy = y - static_cast<float>(iy);

    uint32_t hx0 = static_cast<uint32_t>(ix) * kPrimeX;
    uint32_t hx1 = hx0 + kPrimeX;
    uint32_t hy0 = static_cast<uint32_t>(iy) * kPrimeY;
    uint32_t hy1 = hy0 + kPrimeY;

    float n00 = CornerDot(hx0 ^ hy0, fx, fy);
    float n10 = CornerDot(hx1 ^ hy0, fx - 1.0f, fy);
    float n01 = CornerDot(hx0 ^ hy1, fx, fy - 1.0f);
    float n11 = CornerDot(hx1 ^ hy1, fx - 1.0f, fy - 1.0f);

    float u = Fade(fx);
    float v = Fade(fy);
    float bottom = n00 + u * (n10 - n00);
    float top = n01 + u * (n11 - n01);
    return bottom + v * (top - bottom);
}

}  // namespace

inline float ToUnit(float raw) {
    const float out = 0.5f + kOutputScale * raw;
    return out < 0.0f ? 0.0f : (out > 1.0f ? 1.0f : out);
}

float PerlinNoise(float x, float y) {
    if (!(std::fabs(x) <= kLimit && std::fabs(y) <= kLimit)) [[unlikely]]
        return PerlinNoiseClamped(x, y);
    return ToUnit(RawNoise(x, y));
}

float TerrainNoise(float x, float y) {
    if (!(std::fabs(x) <= kLimit && std::fabs(y) <= kLimit)) [[unlikely]] {
        x = std::clamp(x, -kLimit, kLimit);  // NaN stays NaN and is caught below
        y = std::clamp(y, -kLimit, kLimit);
        if (!(x == x) || !(y == y)) return 0.5f;
    }
    const float fine = RawNoise(x, y);
    const float broad = RawNoise(x * kBroadFrequency + kBroadShiftX, y * kBroadFrequency + kBroadShiftY);
    return ToUnit(kFineWeight * fine + kBroadWeight * broad);
}

}  // namespace eng
