#pragma once
// How a block of text sits on its anchor point (3D text) or in its rectangle
// (UI text), and how its lines line up with each other.
#include <cstdint>

namespace eng {

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class TextAlignment : uint8_t { Left, Center, Right };

// The anchor's fractions across the block: x 0 left .. 1 right, y 0 bottom .. 1 top.
inline float AnchorX(TextAnchor a) { return float(int(a) % 3) * 0.5f; }
inline float AnchorY(TextAnchor a) { return 1.0f - float(int(a) / 3) * 0.5f; }

}  // namespace eng
