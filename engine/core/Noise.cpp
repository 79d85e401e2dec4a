#include "engine/core/Noise.h"

namespace eng {
float PerlinNoise(float, float) { return 0.5f; }  // replaced by the real noise
}  // namespace eng
