#pragma once
// The session state: lives for the whole launch. Holds the content library
// (bundles of templates), draws the bundles, pickup, water and mountain a
// level is dressed with and keeps them across the loading pass, draws each
// level scene's chunk template, and carries the flags of the level flow.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "game/world/Bundles.h"

namespace tarrowin {

class MapGenerator;
class WorldObjects;

class SessionManager : public eng::ComponentOf<SessionManager> {
public:
    static eng::Ref<SessionManager> Instance;

    // A world every player shares (the daily run). While set, each level
    // scene's catalogue seeds the random source from it before drawing, so
    // the content, the chunk template and the noise offset follow from the
    // seed alone; the run's time goes to the world's own board, not the level's.
    struct SharedWorld {
        uint64_t seed = 0;
        std::string name;  // the day it belongs to: "2026-12-25"
    };
    static inline std::optional<SharedWorld> sharedWorld;

    int lastLevelPlayed = -1;
    bool levelPlayed = false;
    bool levelFullyLoaded = false;
    bool ScreenshotMode = false;

    std::vector<TemplateRef> chunkPresets;
    std::vector<std::shared_ptr<const GroundBundleSO>> groundBudles;
    std::vector<std::shared_ptr<const TreesBundleSO>> treeBundles;
    std::vector<std::shared_ptr<const Extra1x1PropsBundleSO>> extra1x1PropsBundles;
    std::vector<std::shared_ptr<const MidSizePropsBundleSO>> midSizePropsBundles;
    std::vector<std::shared_ptr<const SmallerSizePropsBundleSO>> smallerSizePropsBundles;
    std::vector<TemplateRef> waterBlocks;
    std::vector<TemplateRef> pickups;
    std::vector<TemplateRef> hugeObjects10x10;

    std::shared_ptr<const GroundBundleSO> groundBundle;
    std::shared_ptr<const TreesBundleSO> treeBundle;
    std::shared_ptr<const Extra1x1PropsBundleSO> extra1x1PropsBundle;
    std::shared_ptr<const MidSizePropsBundleSO> midSizePropsBundle;
    std::shared_ptr<const SmallerSizePropsBundleSO> smallerSizePropsBundle;
    std::vector<TemplateRef> pickup;
    TemplateRef water;
    TemplateRef hugeProp;

    void Awake() override;
    void UpdateWorldContents(WorldObjects& world);
    void PopulateWorldContents(WorldObjects& world);
    void UpdateChunkPreset(MapGenerator& generator);
};

}  // namespace tarrowin
