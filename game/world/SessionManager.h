#pragma once
// The session state: lives for the whole launch. Holds the content library
// (bundles of templates), draws the bundles, pickup, water and mountain a
// level is dressed with and keeps them across the loading pass, draws each
// level scene's chunk template, and carries the flags of the level flow.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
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
    // A restart's seed, drawn at the tap: the next world is drawn from it,
    // with or without a loading pass first (see WorldObjects).
    std::optional<uint32_t> restartSeed;
    std::optional<uint32_t> playSeed;  // the play pass's, once the loading pass drew the content
    // Drawn with the play pass's world; the countdown reseeds with it as the
    // run begins, so a longer or shorter way in does not change the run.
    std::optional<uint32_t> runSeed;
    // The next play pass follows a quick restart: no loading pass, a short "GO".
    bool quickStart = false;
    // The physics origin the session's first play pass began at; every later
    // one begins there too (see BuildLevelScene).
    std::optional<eng::Vec3> playOrigin;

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

    // A template that collides as `shape` and looks like `look`: a set that
    // does not suit the drawn ground is swapped for one that does in looks
    // only, so the level plays as the draw made it. Unset: swapped whole.
    std::function<TemplateRef(const TemplateRef& shape, const TemplateRef& look)> dress;

    void Awake() override;
    void UpdateWorldContents(WorldObjects& world);
    void PopulateWorldContents(WorldObjects& world);
    void UpdateChunkPreset(MapGenerator& generator);
};

}  // namespace tarrowin
