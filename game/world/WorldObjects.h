#pragma once
// The world object catalogue of a level scene: a template and a pool size for
// every block kind, one object pool per kind, the level's noise offset, and
// the single place through which the world takes and gives back nodes.
#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "game/world/BlockType.h"
#include "game/world/Bundles.h"
#include "game/world/ObjectPool.h"

namespace tarrowin {

class WorldObjects : public eng::ComponentOf<WorldObjects> {
public:
    static eng::Ref<WorldObjects> Instance;

    WorldObjects() = default;
    WorldObjects(const WorldObjects& o);  // settings only: pools belong to the live one

    bool LoadingInstance = false;
    int noiseOffset = 10000;
    std::vector<TemplateRef> blocks;  // by BlockType
    std::vector<int> poolSize;        // by BlockType
    std::vector<TemplateRef> trees;
    std::vector<TemplateRef> pickups;
    std::vector<TemplateRef> extra1x1Props;
    std::vector<TemplateRef> obstacles4x4;
    std::vector<int32_t> pickupWeights;
    std::vector<ObjectPool> objectPools;

    void Awake() override;
    void OnDestroy() override;

    eng::Node* Instantiate(BlockType type, eng::Vec3 position, eng::Node* parent);
    eng::Node* Instantiate(BlockType type, eng::Vec3 position, eng::Quat rotation, eng::Node* parent);
    // A node of that kind at a local position under `parent`; see
    // ObjectPool::InstantiateLocal. Falls back to the first pool as
    // Instantiate does.
    eng::Node* InstantiateLocal(BlockType type, eng::Vec3 localPosition, eng::Node* parent);
    void DestroyObject(eng::Node* gameObject);
    void PopulateWorldObjectList(int i, eng::Node* object);
    void PopulateTrees(const std::vector<TemplateRef>& list);
    void PopulatePickups(const std::vector<TemplateRef>& list);
    void PopulateExtra1x1Props(const std::vector<TemplateRef>& list);
    void DumpChunksInfo() const;

private:
    void BuildPools();
};

}  // namespace tarrowin
