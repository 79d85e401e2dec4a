#pragma once
// The world's content: every template the world is built from (floors,
// trees, grass, pickups, enemies, obstacles, mountains, clouds), grouped in
// the bundles the session draws from, plus the chunk templates, pool sizes
// and pickup values read from data/world/ (see ContentData.h for the files).
//
// Everything is made once, on first use, as template nodes of the current
// scene graph; templates survive scene loads. A new scene graph (each test
// has its own runtime) gets a fresh build on its next use.
//
// The content does not place anything: scenes hand its lists to a
// SessionManager, a WorldObjects and a CloudManager, and the world's own
// code builds the level from them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/world/BlockType.h"
#include "game/world/Bundles.h"
#include "game/world/content/ContentData.h"

namespace eng {
class Node;
class SceneGraph;
}  // namespace eng

namespace tarrowin {

class SessionManager;
class WorldObjects;
class CloudManager;

class WorldContent {
public:
    static const WorldContent& Get();

    // Every bundle, water block, mountain and chunk template, and each
    // pickup as many times as its weight (the session draws uniformly).
    void FillSession(SessionManager& session) const;
    // The same with only the named chunk templates (unknown names are
    // warned about and left out; none left means all of them).
    void FillSession(SessionManager& session, const std::vector<std::string>& chunkTemplates) const;
    // The catalogue's own defaults, which the session's draw then replaces:
    // all 20 blocks from the first bundle of each kind, the first tree and
    // one-cell lists, every pickup, and the pool sizes.
    void FillCatalogue(WorldObjects& world) const;
    void FillClouds(CloudManager& clouds) const;

    // A level's look (data/world/palettes.json) and its grounds and waters:
    // the same surfaces in the same order as groundBundles and waterBlocks,
    // so a seed draws the same ones, in the look's colours. Made on first use.
    const content::WorldLook& Look(std::string_view name) const;
    const content::Palettes& PaletteData() const { return palettes_; }
    const std::vector<std::shared_ptr<const GroundBundleSO>>& GroundBundlesFor(std::string_view look) const;
    const std::vector<TemplateRef>& WaterBlocksFor(std::string_view look) const;

    // A template with `shape`'s colliders and `look`'s meshes (the session's
    // flora swap); made once per pair.
    TemplateRef Dress(const TemplateRef& shape, const TemplateRef& look) const;

    // The chunk template of that name, or null (with a warning).
    eng::Node* ChunkTemplate(std::string_view name) const;
    std::vector<std::string> ChunkTemplateNames() const;
    // Any template by its node name ("Meadow Ground", "Tree Oak", ...).
    eng::Node* Find(std::string_view templateName) const;

    // --- what was made (read-only through Get())
    std::vector<std::shared_ptr<const GroundBundleSO>> groundBundles;
    std::vector<std::shared_ptr<const TreesBundleSO>> treeBundles;
    std::vector<std::shared_ptr<const Extra1x1PropsBundleSO>> extra1x1PropsBundles;
    std::vector<std::shared_ptr<const MidSizePropsBundleSO>> midSizePropsBundles;
    std::vector<std::shared_ptr<const SmallerSizePropsBundleSO>> smallerSizePropsBundles;
    std::vector<TemplateRef> waterBlocks;
    std::vector<TemplateRef> pickups;  // one per model, in content.json's order of models
    std::vector<int> pickupWeights;    // aligned with pickups
    std::vector<TemplateRef> mountains;
    TemplateRef grass, quicksand;
    TemplateRef enemy, enemy2, enemy3;
    std::vector<content::ChunkTemplateEntry> chunkTemplates;
    std::vector<int> poolSize;  // by BlockType

    TemplateRef cloudTemplate;
    std::vector<eng::MeshRef> cloudMeshes;
    eng::MaterialRef cloudMaterial;
    std::vector<eng::MaterialRef> greyCloudMaterials;
    eng::MaterialRef opaqueMaterial, waterMaterial, tallMaterial;

    std::vector<TemplateRef> allTemplates;  // every template root made, chunk templates excluded

private:
    WorldContent() = default;
    void Build(eng::SceneGraph& graph);
    struct LookSet {
        std::string name;
        std::vector<std::shared_ptr<const GroundBundleSO>> grounds;
        std::vector<TemplateRef> waters;
    };
    const LookSet* LookSetFor(std::string_view look) const;
    eng::SceneGraph* graph_ = nullptr;
    content::Palettes palettes_;
    mutable std::vector<std::unique_ptr<LookSet>> lookSets_;
    struct Dressed {
        const eng::Node* shape;
        const eng::Node* look;
        TemplateRef made;
    };
    mutable std::vector<Dressed> dressed_;
};

}  // namespace tarrowin
