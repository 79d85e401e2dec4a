/*
 * Fills a level's catalogue of templates, builds one pool for each entry of the block list, and
 * routes every request for a node to the right pool. On waking it seeds the random source, draws
 * or reuses the session's content, copies that into its lists and only then builds the pools,
 * which read those lists. A pool's place in the vector equals its block kind's index, and lookups
 * rely on that. Nodes come back through the mark their pool put on them, not through their kind.
 */
#include "game/world/WorldObjects.h"

#include "game/foundation/SingleInstance.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneGraph.h"
#include "game/world/SessionManager.h"

namespace tarrowin {

eng::Ref<WorldObjects> WorldObjects::Instance;

WorldObjects::WorldObjects(const WorldObjects& o)
    : ComponentOf(o),
      LoadingInstance(o.LoadingInstance),
      noiseOffset(o.noiseOffset),
      blocks(o.blocks),
      poolSize(o.poolSize),
      trees(o.trees),
      pickups(o.pickups),
      extra1x1Props(o.extra1x1Props),
      obstacles4x4(o.obstacles4x4),
      pickupWeights(o.pickupWeights) {}

void WorldObjects::Awake() {
    // Without the claim nothing is drawn, so the session's one-use seeds are still there for the
    // instance that holds it.
    if (!ClaimInstance(Instance, this, false)) return;
    if (SessionManager* session = SessionManager::Instance.Get()) {
        // After a restart the content and the play pass's world come from the
        // seed drawn at the tap, so a quick restart (no loading pass) builds
        // the very world a full one would.
        if (session->restartSeed) {
            eng::Random::Seed(*session->restartSeed);
            // Taken before the content draws, so it is the first number after the seed however
            // many lists are drawn next. A full restart carries it to the later play pass; a quick
            // one uses it further down in this same call.
            session->playSeed = eng::Random::Next();
            session->restartSeed.reset();
        }
        // A shared world (the daily run) draws each pass from its own seed,
        // however many draws came before it, on every way in.
        const auto& shared = SessionManager::sharedWorld;
        if (shared) eng::Random::Seed(shared->seed);
        // Content is drawn on the loading pass or on a quick start. A play pass after a loading
        // pass keeps what that pass drew.
        if (!session->levelPlayed || session->quickStart) session->UpdateWorldContents(*this);
        if (session->levelPlayed && shared) {
            // The play pass gets its own stream: with seed 100 the content comes from 100 and the
            // play pass from 101, whether or not the content was drawn in this call.
            eng::Random::Seed(shared->seed + 1);
            // Dropped so that a seed left from a restart cannot reach a later pass outside the
            // shared world.
            session->playSeed.reset();
            session->runSeed = eng::Random::Next();
        } else if (session->levelPlayed && session->playSeed) {
            eng::Random::Seed(*session->playSeed);
            session->playSeed.reset();
            session->runSeed = eng::Random::Next();
        }
        // Has to precede BuildPools, which takes its templates from the lists filled here.
        session->PopulateWorldContents(*this);
    }
    // Drawn after any reseeding above, so with a play seed or a shared world the offset follows
    // from the seed too.
    noiseOffset = eng::Random::Range(5000, 50000);
    eng::Log::Info("Noise offset: ", noiseOffset);
    if (blocks.size() != poolSize.size()) eng::Log::Error("number of game objects doesnt match number of pools");
    BuildPools();
}

void WorldObjects::OnDestroy() {
    // Another instance going away must not clear the reference to the live one.
    if (Instance.Get() == this) Instance.Reset();
}

namespace {
std::vector<eng::Node*> Nodes(const std::vector<TemplateRef>& refs) {
    std::vector<eng::Node*> out;
    // An empty reference becomes null instead of being dropped, so the positions still line up
    // with the weights.
    for (const TemplateRef& r : refs) out.push_back(r.Get());
    return out;
}
}  // namespace

void WorldObjects::BuildPools() {
    objectPools.clear();
    objectPools.reserve(blocks.size());
    eng::Node* root = GetNode();
    root->SetChildOrderKept(false);  // the parked nodes' shelf: pools keep their own order
    // Every case adds exactly one pool, which keeps pool index and block kind equal. Kinds fed
    // from a list of their own still need an entry in blocks, since without one the loop never
    // reaches them.
    for (size_t i = 0; i < blocks.size(); ++i) {
        // A kind past the end of poolSize starts with size 0 and depends on the pool growing on
        // demand.
        int size = i < poolSize.size() ? poolSize[i] : 0;
        switch (static_cast<BlockType>(i)) {
            case BlockType::Tree: objectPools.emplace_back(Nodes(trees), size, root); break;
            case BlockType::Pickup: objectPools.emplace_back(Nodes(pickups), size, root, &pickupWeights); break;
            case BlockType::BigObstacle5x5:
                if (!obstacles4x4.empty()) objectPools.emplace_back(Nodes(obstacles4x4), size, root);
                else objectPools.emplace_back(blocks[i].Get(), size, root);
                break;
            case BlockType::Extra1x1Props: objectPools.emplace_back(Nodes(extra1x1Props), size, root); break;
            default: objectPools.emplace_back(blocks[i].Get(), size, root); break;
        }
    }
}

namespace {
// A node from the kind's pool, else (logging the kind) from the first pool.
template <class Take> eng::Node* FromPoolOrFirst(std::vector<ObjectPool>& pools, BlockType type, Take take) {
    const int i = Index(type);
    eng::Node* node = nullptr;
    if (i >= 0 && i < static_cast<int>(pools.size()) && pools[i].Usable()) node = take(pools[i]);
    if (node) return node;
    eng::Log::Info(BlockTypeName(type));
    if (pools.empty()) return nullptr;
    // The first pool is asked without the Usable check, so the result can still be null.
    return take(pools[0]);
}
}  // namespace

eng::Node* WorldObjects::Instantiate(BlockType type, eng::Vec3 position, eng::Node* parent) {
    return FromPoolOrFirst(objectPools, type, [&](ObjectPool& p) { return p.Instantiate(position, parent); });
}

eng::Node* WorldObjects::InstantiateLocal(BlockType type, eng::Vec3 localPosition, eng::Node* parent) {
    return FromPoolOrFirst(objectPools, type, [&](ObjectPool& p) { return p.InstantiateLocal(localPosition, parent); });
}

// Has no fallback to the first pool: a kind without a pool gives null.
eng::Node* WorldObjects::Instantiate(BlockType type, eng::Vec3 position, eng::Quat rotation, eng::Node* parent) {
    int i = Index(type);
    if (i < 0 || i >= static_cast<int>(objectPools.size())) return nullptr;
    return objectPools[i].Instantiate(position, rotation, parent);
}

void WorldObjects::DestroyObject(eng::Node* gameObject) {
    // Only the node's own pool can take it back.
    PoolMember* member = gameObject ? gameObject->GetComponent<PoolMember>() : nullptr;
    // A node that no pool made is left as it is; it is not deleted here.
    if (!member) return;
    for (ObjectPool& pool : objectPools)
        if (pool.Id() == member->poolId) {
            pool.Destroy(gameObject, *member);
            return;
        }
}

// A null object is ignored, so the template already in that slot stays. An index past the end
// grows the list with empty entries: from size 3, index 12 gives 13 entries, and 3 to 11 are
// empty.
void WorldObjects::PopulateWorldObjectList(int i, eng::Node* object) {
    if (!object || i < 0) return;
    if (i >= static_cast<int>(blocks.size())) blocks.resize(i + 1);
    blocks[i] = object;
}

void WorldObjects::PopulateTrees(const std::vector<TemplateRef>& list) { trees = list; }
void WorldObjects::PopulatePickups(const std::vector<TemplateRef>& list) { pickups = list; }
void WorldObjects::PopulateExtra1x1Props(const std::vector<TemplateRef>& list) { extra1x1Props = list; }

void WorldObjects::DumpChunksInfo() const {
    for (const ObjectPool& pool : objectPools) pool.DumpChunkInfo();
}

// The numbers are positions in the catalogue's blocks and have to agree with BlockType. A part the
// bundle lacks leaves its slot unchanged.
void GroundBundleSO::PopulateBlocksFromBundle(WorldObjects& w) const {
    w.PopulateWorldObjectList(1, elevated.Get());
    w.PopulateWorldObjectList(3, slope.Get());
    w.PopulateWorldObjectList(4, slopeCorner.Get());
    w.PopulateWorldObjectList(5, slopeInverse.Get());
    w.PopulateWorldObjectList(0, ground.Get());
}

void TreesBundleSO::PopulateTreesFromBundle(WorldObjects& wo) const { wo.PopulateTrees(trees); }

void Extra1x1PropsBundleSO::PopulateExtra1x1PropsFromBundle(WorldObjects& w) const {
    w.PopulateExtra1x1Props(extra1x1props);
}

void MidSizePropsBundleSO::PopulatePropsFromBundle(WorldObjects& w) const {
    w.PopulateWorldObjectList(12, Prop5x5.Get());
    w.PopulateWorldObjectList(13, Prop4x4.Get());
    w.PopulateWorldObjectList(14, Prop3x3.Get());
}

void SmallerSizePropsBundleSO::PopulatePropsFromBundle(WorldObjects& w) const {
    w.PopulateWorldObjectList(16, Prop2x2.Get());
    w.PopulateWorldObjectList(17, Prop2x3.Get());
}

}  // namespace tarrowin
