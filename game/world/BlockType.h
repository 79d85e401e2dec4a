#pragma once
// Every kind of object the world is built from. The value also indexes the
// catalogue's template and pool-size lists and its pools; the name is the
// kind's text form in log lines.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarrowin {

enum class BlockType : int32_t {
    Ground = 0,
    Elevated = 1,
    Water = 2,
    Slope = 3,
    SlopeCorner = 4,
    SlopeCornerInverse = 5,
    Tree = 6,
    Grass = 7,
    Pickup = 8,
    Enemy = 9,
    Enemy2 = 10,
    Enemy3 = 11,
    BigObstacle7x7 = 12,
    BigObstacle5x5 = 13,
    BigObstacle3x3 = 14,
    BigObstacle10x10 = 15,
    Medium2x2Obstacle = 16,
    Medium2x3Obstacle = 17,
    Extra1x1Props = 18,
    Quicksand = 19,
};

inline constexpr int kBlockTypeCount = 20;

std::string_view BlockTypeName(BlockType type);
std::optional<BlockType> BlockTypeFromName(std::string_view name);
inline int Index(BlockType t) { return static_cast<int>(t); }

}  // namespace tarrowin
