#pragma once
// The node layers the world and the snake agree on, and the masks the
// snake's probes use. What goes where (set by the templates in
// game/world/content/):
//
//   ground    every floor the head rides on: ground, raised and slope blocks
//             (their top colliders, ramps as mesh colliders), water,
//             quicksand, and the thin collider of a grass tuft
//   obstacle  what blocks the head: the vertical sides of raised blocks (a
//             child of the raised block), tree trunks, one-cell props,
//             medium and big obstacles, mountains
//   pickup    pickups (on the pooled root, tagged "Pickup") and enemies (on
//             their moving child, tagged "Enemy")
//   player    the snake's own body pieces
//
// Nodes that carry only meshes stay on the default layer, which no probe
// looks at.
#include "engine/physics/LayerMask.h"

namespace tarrowin::layers {

inline constexpr int kDefault = 0;
inline constexpr int kGround = 8;
inline constexpr int kObstacle = 9;
inline constexpr int kPickup = 10;
inline constexpr int kPlayer = 11;

inline constexpr eng::LayerMask kGroundMask = eng::LayerMask::Of(kGround);
inline constexpr eng::LayerMask kObstacleMask = eng::LayerMask::Of(kObstacle);
inline constexpr eng::LayerMask kPickupMask = eng::LayerMask::Of(kPickup);
inline constexpr eng::LayerMask kPlayerMask = eng::LayerMask::Of(kPlayer);

}  // namespace tarrowin::layers
