#pragma once
// A debugging aid: takes a node of one kind from the catalogue at a set place.
#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "game/world/BlockType.h"

namespace eng {
class Node;
}

namespace tarrowin {

class ObjectPoolTester : public eng::ComponentOf<ObjectPoolTester> {
public:
    BlockType blockType = BlockType::Ground;
    eng::Vec3 testLocation{0, 0, 0};
    eng::Node* SpawnObjectHere();  // as a child of the tester's node
    eng::Node* SpawnObject();      // with no parent
};

}  // namespace tarrowin
