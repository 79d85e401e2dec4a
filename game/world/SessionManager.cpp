#include "game/world/SessionManager.h"

#include "game/foundation/SingleInstance.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneGraph.h"
#include "game/world/MapGenerator.h"
#include "game/world/WorldObjects.h"

namespace tarrowin {

eng::Ref<SessionManager> SessionManager::Instance;

void SessionManager::Awake() {
    ClaimInstance(Instance, this, true);
}

namespace {
// A uniform pick; an empty list gives nothing (and says so, since every
// content list should hold at least one entry).
template <class T> T Draw(const std::vector<T>& list, const char* what) {
    if (list.empty()) {
        eng::Log::Warning("The session's list of ", what, " is empty; the level keeps the scene's own.");
        return T{};
    }
    return list[eng::Random::Range(0, static_cast<int>(list.size()))];
}
}  // namespace

void SessionManager::UpdateWorldContents(WorldObjects&) {
    groundBundle = Draw(groundBudles, "ground bundles");
    treeBundle = Draw(treeBundles, "tree bundles");
    extra1x1PropsBundle = Draw(extra1x1PropsBundles, "one-cell prop bundles");
    midSizePropsBundle = Draw(midSizePropsBundles, "big obstacle bundles");
    smallerSizePropsBundle = Draw(smallerSizePropsBundles, "medium obstacle bundles");
    pickup.clear();
    if (TemplateRef p = Draw(pickups, "pickups")) pickup.push_back(p);
    water = Draw(waterBlocks, "water blocks");
    hugeProp = Draw(hugeObjects10x10, "mountains");
}

void SessionManager::PopulateWorldContents(WorldObjects& world) {
    if (groundBundle) groundBundle->PopulateBlocksFromBundle(world);
    if (treeBundle) treeBundle->PopulateTreesFromBundle(world);
    if (extra1x1PropsBundle) extra1x1PropsBundle->PopulateExtra1x1PropsFromBundle(world);
    if (midSizePropsBundle) midSizePropsBundle->PopulatePropsFromBundle(world);
    if (smallerSizePropsBundle) smallerSizePropsBundle->PopulatePropsFromBundle(world);
    if (!pickup.empty()) world.PopulatePickups(pickup);
    world.PopulateWorldObjectList(2, water.Get());
    world.PopulateWorldObjectList(15, hugeProp.Get());
}

void SessionManager::UpdateChunkPreset(MapGenerator& generator) {
    if (TemplateRef t = Draw(chunkPresets, "chunk templates")) generator.SetChunkTemplate(t.Get());
}

}  // namespace tarrowin
