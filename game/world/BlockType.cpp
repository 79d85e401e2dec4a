/*
 * Converts block kinds to text and back through one table that serves both directions.
 */
#include "game/world/BlockType.h"

namespace tarrowin {
namespace {
// Entries stand in enum order because the value is the index, so 19 must stay Quicksand.
constexpr std::string_view kNames[kBlockTypeCount] = {
    "Ground", "Elevated", "Water", "Slope", "SlopeCorner", "SlopeCornerInverse", "Tree", "Grass", "Pickup", "Enemy",
    "Enemy2", "Enemy3", "BigObstacle7x7", "BigObstacle5x5", "BigObstacle3x3", "BigObstacle10x10",
    "Medium2x2Obstacle", "Medium2x3Obstacle", "Extra1x1Props", "Quicksand",
};
}  // namespace

std::string_view BlockTypeName(BlockType type) {
    int i = static_cast<int>(type);
    // An out-of-range value gives "Unknown", which does not convert back.
    return i >= 0 && i < kBlockTypeCount ? kNames[i] : std::string_view("Unknown");
}

std::optional<BlockType> BlockTypeFromName(std::string_view name) {
    for (int i = 0; i < kBlockTypeCount; ++i)
        if (kNames[i] == name) return static_cast<BlockType>(i);
    return std::nullopt;
}

}  // namespace tarrowin
