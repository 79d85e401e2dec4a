#pragma once
// One sample of the path the snake's head has travelled, the record the body
// is laid along. The position is a global position (a scene position plus
// MapGenerator::GetRealOffset()), so an origin shift leaves it valid.
#include <glm/vec3.hpp>

#include "engine/core/MathTypes.h"

namespace tarrowin {

// Global positions are held in double: thousands of units from the start a
// float keeps only half a millimetre, enough to nudge when the next sample
// is recorded. Scene positions stay float.
using GlobalPosition = glm::dvec3;

struct SnakePosition {
    GlobalPosition position{0.0};
    eng::Quat rotation = eng::QuatIdentity();
    eng::Vec3 scale{1.0f};
    float speed = 1;  // the terrain speed factor under the head when recorded
};

inline SnakePosition SnakePositionInit(GlobalPosition position, eng::Quat rotation, eng::Vec3 scale, float speed) {
    return {position, rotation, scale, speed};
}

// Scene position + offset, and back. Every crossing between the two kinds of
// position goes through these two.
inline GlobalPosition ToGlobal(eng::Vec3 scene, eng::Vec3 offset) {
    return GlobalPosition(scene) + GlobalPosition(offset);
}
inline eng::Vec3 ToScene(const GlobalPosition& global, eng::Vec3 offset) {
    return eng::Vec3(global - GlobalPosition(offset));
}

}  // namespace tarrowin
