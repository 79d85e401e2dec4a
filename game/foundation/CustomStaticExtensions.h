#pragma once
// Small stateless helpers shared by every subsystem: band tests for the
// terrain, lower/higher picks for terrain following, the weighted variant
// draw of the pools, the clock's time texts and the two feedback pops.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace eng {
class Node;
class Camera;
}  // namespace eng

namespace tarrowin {

struct CustomStaticExtensions {
    // range.x <= value <= range.y, both ends included; false for NaN.
    static bool InRange(float value, eng::Vec2 range);
    // (x, y) when secondPart is true, (z, w) when it is false.
    static eng::Vec2 Part(eng::Vec4 vector, bool secondPart);
    static float AssignIfLower(float f, float newF);
    static float AssignIfHigher(float f, float newF);
    // One draw r in 0..S (S = sum of weights, upper end included); the first
    // index whose running total reaches r. 0 for an empty list.
    static int WeightedRandom(const std::vector<int32_t>& weights);
    static std::string FormatTime(float value);      // mm:ss
    static std::string FormatTimeFull(float value);  // mm:ss:hh
    static std::string FormatTimeLong(float value);  // whole milliseconds
    // Swells the node to 1.1 and back to 1 over 0.5 s, restarting from 1.
    static void Pop(eng::Node* text);
    // Blends the camera's background colour to newColor over 0.35 s.
    static void PopColor(eng::Camera* camera, eng::Color newColor);
};

}  // namespace tarrowin
