/*
 * Picks the content a level is dressed with and hands it to the scene's catalogue. A random pick
 * is made from each list first, then sets that do not suit the picked ground give way to ones that
 * do, without any further random draw. The picks stay in the session's members, so a later pass
 * can hand the same ones over again without redrawing. Drawing therefore has to come before
 * handing over, and handing over before the catalogue builds its pools.
 */
#include "game/world/SessionManager.h"

#include <algorithm>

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
    // An empty list returns before the random source is touched, so it takes no number from the
    // stream and the draws after it shift by one.
    if (list.empty()) {
        eng::Log::Warning("The session's list of ", what, " is empty; the level keeps the scene's own.");
        return T{};
    }
    return list[eng::Random::Range(0, static_cast<int>(list.size()))];
}

// A ground that names no flora accepts every set; otherwise the name has to match an entry
// exactly.
bool Suits(const std::vector<std::string>& flora, const std::string& name) {
    return flora.empty() || std::find(flora.begin(), flora.end(), name) != flora.end();
}
std::string NameOf(const std::shared_ptr<const TreesBundleSO>& b) { return b ? b->name : std::string(); }
std::string NameOf(const std::shared_ptr<const Extra1x1PropsBundleSO>& b) { return b ? b->name : std::string(); }
std::string NameOf(const std::shared_ptr<const MidSizePropsBundleSO>& b) { return b ? b->name : std::string(); }
std::string NameOf(const std::shared_ptr<const SmallerSizePropsBundleSO>& b) { return b ? b->name : std::string(); }
std::string NameOf(const TemplateRef& t) { return t ? t->name : std::string(); }

// The drawn entry when it suits the ground, else the next one in the list
// that does (the draw itself is untouched, so the random stream and with it
// everything else about the level stay as they were).
template <class T> T Suited(const std::vector<T>& list, const T& drawn, const std::vector<std::string>& flora) {
    if (!drawn || Suits(flora, NameOf(drawn))) return drawn;
    const auto at = std::find(list.begin(), list.end(), drawn);
    const size_t start = at == list.end() ? 0 : size_t(at - list.begin());
    // With four entries and the drawn one at index 2, the order tried is 3, 0, 1, 2. The modulo
    // wraps the search, and the last step lands on the starting entry again.
    for (size_t k = 1; k <= list.size(); ++k) {
        const T& next = list[(start + k) % list.size()];
        if (next && Suits(flora, NameOf(next))) return next;
    }
    return drawn;  // nothing suits: the ground's list names no set we have
}
}  // namespace

void SessionManager::UpdateWorldContents(WorldObjects&) {
    // The order of these draws is part of what a seed means: swapping two lines gives the same
    // seed a different level.
    groundBundle = Draw(groundBudles, "ground bundles");
    treeBundle = Draw(treeBundles, "tree bundles");
    extra1x1PropsBundle = Draw(extra1x1PropsBundles, "one-cell prop bundles");
    midSizePropsBundle = Draw(midSizePropsBundles, "big obstacle bundles");
    smallerSizePropsBundle = Draw(smallerSizePropsBundles, "medium obstacle bundles");
    // Cleared first, so an empty list leaves no pickup from an earlier draw and the catalogue's
    // own list stays in use.
    pickup.clear();
    if (TemplateRef p = Draw(pickups, "pickups")) pickup.push_back(p);
    water = Draw(waterBlocks, "water blocks");
    hugeProp = Draw(hugeObjects10x10, "mountains");
    // Without a ground there is no flora list to test against, so the other picks stay as drawn.
    if (!groundBundle) return;
    const std::vector<std::string>& flora = groundBundle->flora;
    auto dressed = [&](const TemplateRef& shape, const TemplateRef& look) {
        // Falls back to the look as it is when there is no dress function, when either side is
        // empty, or when both are the same template.
        return dress && shape && look && shape != look ? dress(shape, look) : look;
    };
    // Keeps the number and order of the shapes and repeats the looks as needed: five shapes with
    // two looks get looks 0, 1, 0, 1, 0.
    auto dressedList = [&](const std::vector<TemplateRef>& shapes, const std::vector<TemplateRef>& looks) {
        std::vector<TemplateRef> out;
        for (size_t i = 0; i < shapes.size(); ++i)
            out.push_back(looks.empty() ? shapes[i] : dressed(shapes[i], looks[i % looks.size()]));
        return out;
    };
    // Suited returns the drawn pointer itself when nothing has to change, so a differing pointer
    // means a swap.
    if (auto look = Suited(treeBundles, treeBundle, flora); look != treeBundle) {
        // The library's bundles are const and shared, so the swap edits a copy.
        auto b = std::make_shared<TreesBundleSO>(*look);
        // Without the check, dressedList would still cut or repeat the look's trees to the drawn
        // count; unset, the suiting bundle keeps its own list whole.
        if (dress) b->trees = dressedList(treeBundle->trees, look->trees);
        treeBundle = b;
    }
    if (auto look = Suited(extra1x1PropsBundles, extra1x1PropsBundle, flora); look != extra1x1PropsBundle) {
        auto b = std::make_shared<Extra1x1PropsBundleSO>(*look);
        if (dress) b->extra1x1props = dressedList(extra1x1PropsBundle->extra1x1props, look->extra1x1props);
        extra1x1PropsBundle = b;
    }
    if (auto look = Suited(midSizePropsBundles, midSizePropsBundle, flora); look != midSizePropsBundle) {
        auto b = std::make_shared<MidSizePropsBundleSO>(*look);
        // Each size is dressed against the same size, so the footprint stays the drawn one. No
        // check for dress is needed, since dressed then returns the look's prop.
        b->Prop5x5 = dressed(midSizePropsBundle->Prop5x5, look->Prop5x5);
        b->Prop4x4 = dressed(midSizePropsBundle->Prop4x4, look->Prop4x4);
        b->Prop3x3 = dressed(midSizePropsBundle->Prop3x3, look->Prop3x3);
        midSizePropsBundle = b;
    }
    if (auto look = Suited(smallerSizePropsBundles, smallerSizePropsBundle, flora); look != smallerSizePropsBundle) {
        auto b = std::make_shared<SmallerSizePropsBundleSO>(*look);
        b->Prop2x2 = dressed(smallerSizePropsBundle->Prop2x2, look->Prop2x2);
        b->Prop2x3 = dressed(smallerSizePropsBundle->Prop2x3, look->Prop2x3);
        smallerSizePropsBundle = b;
    }
    hugeProp = dressed(hugeProp, Suited(hugeObjects10x10, hugeProp, flora));
}

// Runs on every pass with a session, also when nothing was redrawn, because each scene has a new
// catalogue to fill. Empty picks are skipped or ignored there, which leaves that catalogue's own
// templates.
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
