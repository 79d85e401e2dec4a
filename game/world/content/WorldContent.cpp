/*
 * Makes the world's templates once per scene graph and hands them out as lists. Get() finds or
 * starts the build for the current graph; Build runs the model makers in a fixed order, groups
 * their nodes into bundles, and the Fill methods later copy those lists into the session, the
 * catalogue and the cloud manager. Tinted grounds and waters and shape-and-look pairs come later,
 * on demand, from const methods that cache them in mutable lists. Those late makers reuse the
 * build's own graph pointer and materials, so they depend on that graph still being alive.
 */
#include "game/world/content/WorldContent.h"

#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneGraph.h"
#include "game/world/CloudManager.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "game/world/content/Models.h"

namespace tarrowin {

namespace {
// The bundle of `ground`'s surfaces, built in the colours (and template
// names) of `dressed`.
std::shared_ptr<GroundBundleSO> MakeGroundBundle(content::Kit& kit, const content::GroundPalette& ground,
                                                 const content::GroundPalette& dressed, uint32_t seed) {
    // The surfaces come from `dressed`, while the bundle keeps the name and flora of `ground`, so
    // a tinted bundle still goes by its built-in ground's name. Build passes one palette for both;
    // LookSetFor passes the built-in palette and its tinted copy.
    const content::GroundSet set = content::MakeGroundSet(kit, dressed, seed);
    auto bundle = std::make_shared<GroundBundleSO>();
    bundle->name = ground.name;
    bundle->ground = set.ground;
    bundle->elevated = set.elevated;
    bundle->slope = set.slope;
    bundle->slopeCorner = set.slopeCorner;
    bundle->slopeInverse = set.slopeInverse;
    bundle->flora = ground.flora;
    return bundle;
}
}  // namespace

const WorldContent& WorldContent::Get() {
    // One build per living scene graph, so a reference taken under one
    // runtime stays good while a nested runtime builds its own.
    static std::vector<std::unique_ptr<WorldContent>> builds;
    // Returned when there is no scene graph. Its lists are empty and its graph_ is null, which
    // LookSetFor and Dress test before they make anything.
    static const WorldContent empty;
    eng::SceneGraph* graph = eng::SceneGraph::Current();
    if (!graph) {
        eng::Log::Error("WorldContent needs a scene graph: create the Runtime before asking for the content.");
        return empty;
    }
    // A build whose templates read as absent belongs to a graph that has
    // gone, even if a new graph now sits at the same address.
    std::erase_if(builds, [](const std::unique_ptr<WorldContent>& b) { return !b->cloudTemplate; });
    for (const auto& b : builds)
        if (b->graph_ == graph) return *b;
    // The entry joins the list before Build runs and has no cloudTemplate until the end, so
    // nothing that Build calls may ask for Get(): the sweep above would delete the object being
    // built. If Build throws, the same sweep drops the half-made entry on the next call. The list
    // holds pointers, so references handed out earlier survive its growth.
    builds.push_back(std::unique_ptr<WorldContent>(new WorldContent()));
    builds.back()->Build(*graph);
    return *builds.back();
}

void WorldContent::Build(eng::SceneGraph& graph) {
    using namespace content;
    graph_ = &graph;
    palettes_ = LoadPalettes();
    const Palettes& palettes = palettes_;
    const ContentSettings settings = LoadContentSettings();

    opaqueMaterial = std::make_shared<eng::Material>("World", eng::Color(1, 1, 1, 1));
    waterMaterial = std::make_shared<eng::Material>("Water", eng::Color(1, 1, 1, 1));
    // One surface for every water block: the swell and its glint move in
    // the renderer's water program, one draw for all of them.
    waterMaterial->renderQueue = eng::kQueueSurface;
    // kWaterSurface is also the height at which MakeWater models the surface and ends the water's
    // box, so the drawn swell and the collider share one level.
    waterMaterial->SetFloat("_Waves", content::kWaterSwell);
    waterMaterial->SetFloat("_WaterLevel", content::kWaterSurface);
    // Trees, rocks and mountains open a window around the head when they
    // stand between it and the camera (the renderer's sight point).
    tallMaterial = std::make_shared<eng::Material>("World Tall", eng::Color(1, 1, 1, 1));
    tallMaterial->SetFloat("_Clear", 1.0f);
    Kit kit{graph, opaqueMaterial, waterMaterial, tallMaterial, {}};

    // The seed rises by 10 before each use: the first ground gets 21, the second 31, and the
    // waters carry on from the last ground. A ground set uses its seed up to seed + 4 and a water
    // its seed and seed + 7, so a step of 10 keeps the blocks' random streams apart. LookSetFor
    // repeats this count and must change with it.
    uint32_t seed = 11;
    for (const GroundPalette& p : palettes.grounds) groundBundles.push_back(MakeGroundBundle(kit, p, p, seed += 10));
    for (const WaterPalette& w : palettes.waters) waterBlocks.push_back(MakeWater(kit, w, seed += 10));
    quicksand = MakeQuicksand(kit);
    grass = MakeGrass(kit);

    for (TreeFamily& f : MakeTreeFamilies(kit)) {
        auto bundle = std::make_shared<TreesBundleSO>();
        bundle->name = f.name;
        for (eng::Node* t : f.trees) bundle->trees.push_back(t);
        treeBundles.push_back(bundle);
    }
    for (OneCellSet& s : MakeOneCellSets(kit)) {
        auto bundle = std::make_shared<Extra1x1PropsBundleSO>();
        bundle->name = s.name;
        for (eng::Node* t : s.props) bundle->extra1x1props.push_back(t);
        extra1x1PropsBundles.push_back(bundle);
    }
    for (MediumSet& s : MakeMediumSets(kit)) {
        auto bundle = std::make_shared<SmallerSizePropsBundleSO>();
        bundle->name = s.name;
        bundle->Prop2x2 = s.prop2x2;
        bundle->Prop2x3 = s.prop2x3;
        smallerSizePropsBundles.push_back(bundle);
    }
    for (BigSet& s : MakeBigSets(kit)) {
        auto bundle = std::make_shared<MidSizePropsBundleSO>();
        bundle->name = s.name;
        bundle->Prop5x5 = s.prop5x5;
        bundle->Prop4x4 = s.prop4x4;
        bundle->Prop3x3 = s.prop3x3;
        midSizePropsBundles.push_back(bundle);
    }
    for (eng::Node* m : MakeMountains(kit)) mountains.push_back(m);

    for (const PickupModel& p : MakePickups(kit, settings.pickups)) {
        pickups.push_back(p.node);
        // A model without an entry in the settings weighs 1; if a name is listed twice, the later
        // entry wins. One weight is pushed for each pickup, which keeps the two lists aligned for
        // FillSession.
        int weight = 1;
        for (const PickupSettings& s : settings.pickups)
            if (s.name == p.name) weight = s.weight;
        pickupWeights.push_back(weight);
    }
    enemy = MakeWaterEnemy(kit);
    enemy2 = MakePatrolEnemyX(kit);
    enemy3 = MakePatrolEnemyZ(kit);

    Sky sky = MakeSky(kit);
    cloudMeshes = sky.cloudMeshes;
    cloudMaterial = sky.white;
    greyCloudMaterials = sky.greys;

    // These are made from the graph and not through the kit, so they miss the copy of kit.made
    // below and Find does not see them. ChunkTemplate is the way to look them up.
    chunkTemplates = LoadChunkTemplates(graph);
    poolSize.assign(settings.poolSize.begin(), settings.poolSize.end());
    for (eng::Node* n : kit.made) allTemplates.push_back(n);
    cloudTemplate = sky.cloudTemplate;  // last: its presence marks a finished build
}

const content::WorldLook& WorldContent::Look(std::string_view name) const {
    return content::FindLook(palettes_, name);
}

const WorldContent::LookSet* WorldContent::LookSetFor(std::string_view name) const {
    using namespace content;
    const WorldLook& look = Look(name);
    // A look with no water tint and no ground tint gives null, which the callers read as "use the
    // built-in lists", so no duplicate templates are made for it. Null also covers a content
    // object without a graph or a finished build.
    bool tinted = look.waterAmount > 0;
    for (const GroundTint& t : look.grounds) tinted = tinted || t.amount > 0;
    if (!tinted || !graph_ || !cloudTemplate) return nullptr;  // the built-in colours
    // The key is the name of the look that was found, not the name asked for, so different
    // requests that resolve to one look share one set.
    for (const auto& set : lookSets_)
        if (set->name == look.name) return set.get();
    auto set = std::make_unique<LookSet>();
    set->name = look.name;
    // This kit's own list of made nodes is dropped at the end, so these templates never reach
    // allTemplates; Find searches lookSets_ for them instead.
    Kit kit{*graph_, opaqueMaterial, waterMaterial, tallMaterial, {}};
    // The seeds of the built-in sets, so every block keeps its shape.
    uint32_t seed = 11;
    // Grounds must come before waters here, as in Build, because the seed runs on from one loop to
    // the next. With two grounds, the first water gets 41 in both places.
    for (const GroundPalette& base : palettes_.grounds) {
        GroundPalette p = Tinted(base, look);
        p.name = look.name + " " + base.name;
        set->grounds.push_back(MakeGroundBundle(kit, base, p, seed += 10));
    }
    for (const WaterPalette& base : palettes_.waters) {
        WaterPalette w = Tinted(base, look);
        w.name = look.name + " " + base.name;
        set->waters.push_back(MakeWater(kit, w, seed += 10));
    }
    lookSets_.push_back(std::move(set));
    return lookSets_.back().get();
}

// Both possible lists live inside this build, so the reference lasts as long as the build does.
// The tinted list has the same length and order, so an index into one fits the other.
const std::vector<std::shared_ptr<const GroundBundleSO>>& WorldContent::GroundBundlesFor(std::string_view look) const {
    const LookSet* set = LookSetFor(look);
    return set ? set->grounds : groundBundles;
}

const std::vector<TemplateRef>& WorldContent::WaterBlocksFor(std::string_view look) const {
    const LookSet* set = LookSetFor(look);
    return set ? set->waters : waterBlocks;
}

namespace {
// The colliders of one node, copied onto another.
void CopyColliders(const eng::Node& from, eng::Node& to) {
    if (const auto* b = from.GetComponent<eng::BoxCollider>()) to.AddComponent<eng::BoxCollider>(b->Size(), b->Center());
    if (const auto* s = from.GetComponent<eng::SphereCollider>())
        to.AddComponent<eng::SphereCollider>(s->Radius(), s->Center());
    if (const auto* m = from.GetComponent<eng::MeshCollider>()) to.AddComponent<eng::MeshCollider>(m->Mesh());
}
bool HasCollider(const eng::Node& n) {
    return n.GetComponent<eng::BoxCollider>() || n.GetComponent<eng::SphereCollider>() || n.GetComponent<eng::MeshCollider>();
}
}  // namespace

// The node takes tag, layer, rotation, scale and colliders from `shape`, and mesh and material
// from `look`, so it collides as the one and is drawn as the other. If either is absent, or there
// is no graph, `look` comes back unchanged. Pairs are matched by node address, and an entry whose
// made template has gone is passed over and the pair made again.
TemplateRef WorldContent::Dress(const TemplateRef& shape, const TemplateRef& look) const {
    if (!shape || !look || !graph_) return look;
    for (const Dressed& d : dressed_)
        if (d.shape == shape.Get() && d.look == look.Get() && d.made) return d.made;
    content::Kit kit{*graph_, opaqueMaterial, waterMaterial, tallMaterial, {}};
    const eng::Node& s = *shape;
    const eng::Node& l = *look;
    eng::Node* n = kit.Template(l.name + " as " + s.name, s.tag.c_str(), s.layer);
    n->SetLocalRotation(s.LocalRotation());
    n->SetLocalScale(s.LocalScale());
    if (const auto* r = l.GetComponent<eng::MeshRenderer>())
        n->AddComponent<eng::MeshRenderer>(r->GetMesh(), r->SharedMaterial());
    CopyColliders(s, *n);
    for (const eng::Node* c : s.Children()) {
        // Only direct children are visited, and they give their colliders but not their meshes;
        // otherwise the old shape would show through the new look.
        if (!HasCollider(*c)) continue;
        eng::Node* copy = kit.Child(n, c->name, c->tag.c_str(), c->layer, c->LocalPosition());
        copy->SetLocalRotation(c->LocalRotation());
        copy->SetLocalScale(c->LocalScale());
        CopyColliders(*c, *copy);
    }
    // Pieces of the look's own that only show (none of the sets has any yet).
    for (const eng::Node* c : l.Children()) {
        const auto* r = c->GetComponent<eng::MeshRenderer>();
        // A child of the look that has a collider is left out whole, since collision must come
        // from `shape` alone.
        if (!r || HasCollider(*c)) continue;
        eng::Node* copy = kit.Child(n, c->name, c->tag.c_str(), c->layer, c->LocalPosition());
        copy->SetLocalRotation(c->LocalRotation());
        copy->SetLocalScale(c->LocalScale());
        copy->AddComponent<eng::MeshRenderer>(r->GetMesh(), r->SharedMaterial());
    }
    dressed_.push_back({shape.Get(), look.Get(), n});
    return n;
}

void WorldContent::FillSession(SessionManager& s) const { FillSession(s, {}); }

void WorldContent::FillSession(SessionManager& s, const std::vector<std::string>& names) const {
    s.groundBudles = groundBundles;
    s.treeBundles = treeBundles;
    s.extra1x1PropsBundles = extra1x1PropsBundles;
    s.midSizePropsBundles = midSizePropsBundles;
    s.smallerSizePropsBundles = smallerSizePropsBundles;
    s.waterBlocks = waterBlocks;
    s.hugeObjects10x10 = mountains;
    s.pickups.clear();
    // Repeating an entry turns a uniform draw into a weighted one: weights 3 and 1 give four
    // entries, three of them the first pickup. A weight of 0 keeps a pickup out of the session,
    // though FillCatalogue still lists it.
    for (size_t i = 0; i < pickups.size(); ++i)
        for (int k = 0; k < pickupWeights[i]; ++k) s.pickups.push_back(pickups[i]);
    // The callback holds a bare pointer to this build, so the session must not call it after the
    // build has been dropped from Get()'s list.
    s.dress = [this](const TemplateRef& shape, const TemplateRef& look) { return Dress(shape, look); };
    s.chunkPresets.clear();
    // A name given twice is added twice, which doubles its share of a uniform draw.
    for (const std::string& name : names)
        if (eng::Node* t = ChunkTemplate(name)) s.chunkPresets.push_back(t);
    if (s.chunkPresets.empty())
        for (const content::ChunkTemplateEntry& e : chunkTemplates) s.chunkPresets.push_back(e.node);
}

void WorldContent::FillCatalogue(WorldObjects& w) const {
    // Every slot is first emptied and sized by block type, so a kind whose bundle list is empty
    // stays an absent template and does not keep an older one.
    w.blocks.assign(kBlockTypeCount, TemplateRef{});
    auto set = [&](BlockType t, TemplateRef r) { w.blocks[Index(t)] = r; };
    if (!groundBundles.empty()) {
        const GroundBundleSO& g = *groundBundles.front();
        set(BlockType::Ground, g.ground);
        set(BlockType::Elevated, g.elevated);
        set(BlockType::Slope, g.slope);
        set(BlockType::SlopeCorner, g.slopeCorner);
        set(BlockType::SlopeCornerInverse, g.slopeInverse);
    }
    if (!waterBlocks.empty()) set(BlockType::Water, waterBlocks.front());
    if (!treeBundles.empty() && !treeBundles.front()->trees.empty()) {
        set(BlockType::Tree, treeBundles.front()->trees.front());
        w.trees = treeBundles.front()->trees;
    }
    set(BlockType::Grass, grass);
    if (!pickups.empty()) set(BlockType::Pickup, pickups.front());
    w.pickups = pickups;
    w.pickupWeights.clear();  // the session narrows the pickups to one a level
    set(BlockType::Enemy, enemy);
    set(BlockType::Enemy2, enemy2);
    set(BlockType::Enemy3, enemy3);
    if (!midSizePropsBundles.empty()) {
        // The props are matched in order of size, not by the numbers in their names: 7x7 takes
        // Prop5x5 and 5x5 takes Prop4x4.
        const MidSizePropsBundleSO& m = *midSizePropsBundles.front();
        set(BlockType::BigObstacle7x7, m.Prop5x5);
        set(BlockType::BigObstacle5x5, m.Prop4x4);
        set(BlockType::BigObstacle3x3, m.Prop3x3);
    }
    if (!mountains.empty()) set(BlockType::BigObstacle10x10, mountains.front());
    if (!smallerSizePropsBundles.empty()) {
        set(BlockType::Medium2x2Obstacle, smallerSizePropsBundles.front()->Prop2x2);
        set(BlockType::Medium2x3Obstacle, smallerSizePropsBundles.front()->Prop2x3);
    }
    if (!extra1x1PropsBundles.empty() && !extra1x1PropsBundles.front()->extra1x1props.empty()) {
        set(BlockType::Extra1x1Props, extra1x1PropsBundles.front()->extra1x1props.front());
        w.extra1x1Props = extra1x1PropsBundles.front()->extra1x1props;
    }
    set(BlockType::Quicksand, quicksand);
    w.obstacles4x4.clear();
    w.poolSize = poolSize;
}

void WorldContent::FillClouds(CloudManager& c) const {
    c.cloudTemplate = cloudTemplate;
    c.greyCloudMaterials = greyCloudMaterials;
}

eng::Node* WorldContent::ChunkTemplate(std::string_view name) const {
    for (const content::ChunkTemplateEntry& e : chunkTemplates)
        if (e.name == name) return e.node;
    eng::Log::Warning("No chunk template named \"", name, "\".");
    return nullptr;
}

std::vector<std::string> WorldContent::ChunkTemplateNames() const {
    std::vector<std::string> names;
    for (const content::ChunkTemplateEntry& e : chunkTemplates) names.push_back(e.name);
    return names;
}

// The first match wins, in the order built-in, dressed, tinted. Nothing is made by searching, so a
// look's templates are found only after that look has been asked for. No match gives null without
// a warning, unlike ChunkTemplate.
eng::Node* WorldContent::Find(std::string_view templateName) const {
    for (const TemplateRef& t : allTemplates)
        if (t && t->name == templateName) return t.Get();
    for (const Dressed& d : dressed_)
        if (d.made && d.made->name == templateName) return d.made.Get();
    for (const auto& set : lookSets_) {
        for (const auto& g : set->grounds)
            for (const TemplateRef& t : {g->ground, g->elevated, g->slope, g->slopeCorner, g->slopeInverse})
                if (t && t->name == templateName) return t.Get();
        for (const TemplateRef& t : set->waters)
            if (t && t->name == templateName) return t.Get();
    }
    return nullptr;
}

}  // namespace tarrowin
