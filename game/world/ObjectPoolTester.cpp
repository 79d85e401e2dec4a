/*
 * Takes one node of the chosen kind from the live catalogue at the test location, and gives null
 * while no catalogue exists.
 */
#include "game/world/ObjectPoolTester.h"

#include "game/world/WorldObjects.h"

namespace tarrowin {

eng::Node* ObjectPoolTester::SpawnObjectHere() {
    WorldObjects* w = WorldObjects::Instance.Get();
    return w ? w->Instantiate(blockType, testLocation, GetNode()) : nullptr;
}

eng::Node* ObjectPoolTester::SpawnObject() {
    WorldObjects* w = WorldObjects::Instance.Get();
    return w ? w->Instantiate(blockType, testLocation, nullptr) : nullptr;
}

}  // namespace tarrowin
