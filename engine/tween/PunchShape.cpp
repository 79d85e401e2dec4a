#include "engine/tween/PunchShape.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathTypes.h"

namespace eng {

float PunchShape(float p, int vibrato, float elasticity) {
    // Exact zeros at the ends: a punch must finish on its start value.
    if (!(p > 0) || p >= 1) return 0;
    // Equal half-sine swings; each starts and ends at rest, so the joins are
    // continuous whatever the amplitudes.
    const int swings = std::max(1, vibrato);
    const float x = p * static_cast<float>(swings);
    const int k = std::min(static_cast<int>(x), swings - 1);
    float amplitude = static_cast<float>(swings - k) / static_cast<float>(swings);
    if (k % 2 == 1) amplitude *= -std::clamp(elasticity, 0.0f, 1.0f);
    return amplitude * eng::math::Sin(kPi * (x - static_cast<float>(k)));
}

}  // namespace eng
