#pragma once
// The snake's body: the head and the pieces behind it. This is the part the
// map streamer needs so far: moving the whole body back by whole chunks when
// the origin shifts. Steering and the path-following body come with the
// snake itself.
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace tarrowin {

class SnakeMovement : public eng::ComponentOf<SnakeMovement> {
public:
    std::vector<eng::Ref<eng::Node>> BodyParts;  // [0] is the head

    // Moves the head to newPosition's x and z (height kept) and every other
    // part by the same offset; passes the offset on to the clouds.
    void ResetOrigin(eng::Vec3 newPosition);
};

}  // namespace tarrowin
