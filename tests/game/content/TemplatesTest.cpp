// The content's templates: one for every block kind in every bundle, the
// tags and layers the snake's probes rely on, the data they carry, and the
// entry point's life across scene graphs.
#include <map>
#include <set>

#include "ContentFixture.h"
#include "engine/core/Log.h"
#include "engine/tween/Animations.h"
#include "game/snake/Pickup.h"
#include "game/world/CloudManager.h"

namespace tarrowin::contenttest {
namespace {

// One renderer with a valid, non-empty mesh and a material is enough. The null check on the mesh
// has to come first, as the later terms dereference it.
bool HasVisibleMesh(const eng::Node& n) {
    bool found = false;
    ForEachRenderer(n, [&](const eng::Node&, eng::MeshRenderer& r) {
        found |= r.GetMesh() && r.GetMesh()->TriangleCount() > 0 && r.GetMesh()->IsValid() && r.SharedMaterial();
    });
    return found;
}

template <class T> size_t Count(const std::vector<T>& v) { return v.size(); }

// Each round narrows the session to one entry per list, so the template behind nearly every block
// kind is known in advance and can be compared with what the catalogue instantiates.
TEST_F(ContentTest, EveryKindHasATemplateInEveryBundle) {
    // The longest list sets the number of rounds and the shorter ones wrap round, so every entry
    // is used at least once. With lists of 4 and 3, round 3 takes entries 3 and 0.
    const size_t rounds = std::max({Count(content.groundBundles), Count(content.treeBundles),
                                    Count(content.extra1x1PropsBundles), Count(content.midSizePropsBundles),
                                    Count(content.smallerSizePropsBundles), Count(content.waterBlocks),
                                    Count(content.pickups), Count(content.mountains)});
    for (size_t round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The remainder needs a non-empty list; an empty one would divide by zero.
        auto pick = [&](const auto& list) { return list[round % list.size()]; };
        auto ground = pick(content.groundBundles);
        auto trees = pick(content.treeBundles);
        auto props = pick(content.extra1x1PropsBundles);
        auto big = pick(content.midSizePropsBundles);
        auto medium = pick(content.smallerSizePropsBundles);
        const TemplateRef water = pick(content.waterBlocks), pickup = pick(content.pickups),
                          mountain = pick(content.mountains);
        SessionManager* session =
            rt.Scene().CreateNode("session")->AddComponentWith<SessionManager>([&](SessionManager& s) {
                // FillSession sets everything first; the lists under test are then replaced, so
                // the order must stay.
                content.FillSession(s);
                s.groundBudles = {ground};
                s.treeBundles = {trees};
                s.extra1x1PropsBundles = {props};
                s.midSizePropsBundles = {big};
                s.smallerSizePropsBundles = {medium};
                s.waterBlocks = {water};
                s.pickups = {pickup};
                s.hugeObjects10x10 = {mountain};
            });
        // Capturing starts before the catalogue is created, so messages from its setup count as
        // well as those from Instantiate.
        eng::LogCapture log;
        WorldObjects* world = rt.Scene().CreateNode("world")->AddComponentWith<WorldObjects>([&](WorldObjects& w) {
            content.FillCatalogue(w);
            w.poolSize.assign(kBlockTypeCount, 1);
        });
        ASSERT_EQ(world->blocks.size(), size_t(kBlockTypeCount));
        ASSERT_EQ(world->poolSize.size(), size_t(kBlockTypeCount));

        // Indexed by the number of the BlockType, so the order must follow the enum. The two
        // nullptr entries, 6 and 18, are kinds that pick from a list of variants. A kind added at
        // the end of the enum without an entry here would also be null and be looked up among the
        // 1x1 props.
        const eng::Node* expected[kBlockTypeCount] = {
            ground->ground.Get(), ground->elevated.Get(), water.Get(), ground->slope.Get(),
            ground->slopeCorner.Get(), ground->slopeInverse.Get(), nullptr, content.grass.Get(), pickup.Get(),
            content.enemy.Get(), content.enemy2.Get(), content.enemy3.Get(), big->Prop5x5.Get(), big->Prop4x4.Get(),
            big->Prop3x3.Get(), mountain.Get(), medium->Prop2x2.Get(), medium->Prop2x3.Get(), nullptr,
            content.quicksand.Get()};
        eng::Node* chunk = rt.Scene().CreateNode("chunk");
        for (int k = 0; k < kBlockTypeCount; ++k) {
            const auto type = static_cast<BlockType>(k);
            SCOPED_TRACE(std::string(BlockTypeName(type)));
            eng::Node* node = world->Instantiate(type, {0, 0, 0}, chunk);
            ASSERT_NE(node, nullptr);
            EXPECT_TRUE(HasVisibleMesh(*node));
            std::set<std::string> names;
            if (expected[k]) names.insert(expected[k]->name);
            // Used only for the null entries: a tree may be any tree of the bundle, and the other
            // kind any of its 1x1 props.
            const auto& variants = type == BlockType::Tree ? trees->trees : props->extra1x1props;
            if (!expected[k])
                for (const TemplateRef& v : variants) names.insert(v->name);
            // Compared by name because the node is an instance, not the template itself.
            EXPECT_TRUE(names.count(node->name)) << node->name;
        }
        // The check is broad: any captured message that contains the name of a block kind fails
        // it, whatever the message is about.
        for (int k = 0; k < kBlockTypeCount; ++k)
            EXPECT_FALSE(log.Contains(BlockTypeName(static_cast<BlockType>(k)))) << "fell back to Ground";
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0);
        // All rounds share one scene graph, so the nodes of this round are removed and the static
        // instances cleared before the next round builds its own.
        rt.Scene().RemoveNow(world->GetNode());
        rt.Scene().RemoveNow(session->GetNode());
        rt.Scene().RemoveNow(chunk);
        SessionManager::Instance.Reset();
        WorldObjects::Instance.Reset();
    }
}

// Where the colliders of a family of templates must sit.
struct LayerRule {
    std::string what;
    std::vector<TemplateRef> templates;
    const char* rootTag;
    int rootColliderLayer;  // layer of a collider on the root; -1: the root holds none
    int childColliderLayer;  // layer of colliders below the root; -1: there are none
    const char* childColliderTag;
};

// First collects the rules, then walks the colliders of every template and checks the tag and
// layer of the node that holds each one.
TEST_F(ContentTest, TagsAndLayersAreWhatTheProbesExpect) {
    // Keyed by bundle name. A new ground bundle needs an entry here, or the assertion in the loop
    // stops the test.
    const std::map<std::string, const char*> surface = {
        {"Meadow", "Untagged"}, {"Desert", "Sand"}, {"Snowfield", "Snow"}, {"FrozenLake", "Ice"}};
    std::vector<LayerRule> rules;
    for (const auto& g : content.groundBundles) {
        ASSERT_TRUE(surface.count(g->name)) << g->name;
        const char* tag = surface.at(g->name);
        rules.push_back({g->name + " floors", {g->ground, g->slope, g->slopeCorner, g->slopeInverse}, tag,
                         layers::kGround, -1, nullptr});
        // A raised block is ground on top and wall at the sides: the root collider is on the
        // ground layer with the surface tag, and the child colliders are untagged obstacles.
        rules.push_back({g->name + " raised", {g->elevated}, tag, layers::kGround, layers::kObstacle, "Untagged"});
    }
    rules.push_back({"water", content.waterBlocks, "Water", layers::kGround, -1, nullptr});
    rules.push_back({"quicksand", {content.quicksand}, "Quicksand", layers::kGround, -1, nullptr});
    rules.push_back({"grass", {content.grass}, "Grass", layers::kGround, -1, nullptr});
    rules.push_back({"pickups", content.pickups, "Pickup", layers::kPickup, -1, nullptr});
    // Enemies hold their collider on a child and none on the root, since the child is what their
    // animation moves.
    rules.push_back({"enemies", {content.enemy, content.enemy2, content.enemy3}, "Enemy", -1, layers::kPickup, "Enemy"});
    std::vector<TemplateRef> obstacles = content.mountains;
    for (const auto& t : content.treeBundles) obstacles.insert(obstacles.end(), t->trees.begin(), t->trees.end());
    for (const auto& p : content.extra1x1PropsBundles)
        obstacles.insert(obstacles.end(), p->extra1x1props.begin(), p->extra1x1props.end());
    for (const auto& m : content.smallerSizePropsBundles) obstacles.insert(obstacles.end(), {m->Prop2x2, m->Prop2x3});
    for (const auto& b : content.midSizePropsBundles)
        obstacles.insert(obstacles.end(), {b->Prop5x5, b->Prop4x4, b->Prop3x3});
    for (const TemplateRef& o : obstacles) {
        // Either a root collider or colliders on children; all of them walls.
        const bool onRoot = o->GetComponent<eng::BoxCollider>() || o->GetComponent<eng::MeshCollider>();
        rules.push_back({o->name, {o}, "Untagged", onRoot ? layers::kObstacle : -1, layers::kObstacle, "Untagged"});
    }

    for (const LayerRule& rule : rules) {
        SCOPED_TRACE(rule.what);
        ASSERT_FALSE(rule.templates.empty());
        for (const TemplateRef& t : rule.templates) {
            ASSERT_TRUE(t);
            SCOPED_TRACE(t->name);
            EXPECT_TRUE(t->IsTemplate());
            EXPECT_EQ(t->tag, rule.rootTag);
            int rootColliders = 0, childColliders = 0;
            ForEachCollider(*t, [&](const eng::Node& n, eng::Component&, const eng::Aabb&) {
                if (&n == t.Get()) {
                    ++rootColliders;
                    EXPECT_EQ(n.layer, rule.rootColliderLayer);
                } else {
                    ++childColliders;
                    EXPECT_EQ(n.layer, rule.childColliderLayer);
                    EXPECT_EQ(n.tag, rule.childColliderTag);
                }
            });
            // Works both ways: a layer of 0 or more demands a root collider, and -1 forbids one.
            EXPECT_EQ(rootColliders > 0, rule.rootColliderLayer >= 0);
            // Only -1 says something about the number of child colliders; any other value allows
            // them without requiring them.
            if (rule.childColliderLayer < 0) {
                EXPECT_EQ(childColliders, 0);
            }
            // Catches a template with no collider at all, for which the checks inside the callback
            // never ran.
            EXPECT_GT(rootColliders + childColliders, 0);
        }
    }
}

// Checks the reward, the collider and the place of the animation on each pickup, then that the
// session lists each one as often as its weight says.
TEST_F(ContentTest, PickupsCarryTheirSecondsAndBobOnAChild) {
    // The values of data/world/content.json.
    const std::map<std::string, float> seconds = {{"Pickup Gem", 5}, {"Pickup GoldenApple", 6}, {"Pickup Star", 4}};
    ASSERT_GE(content.pickups.size(), 2u);
    for (const TemplateRef& p : content.pickups) {
        SCOPED_TRACE(p->name);
        const Pickup* reward = p->GetComponent<Pickup>();
        ASSERT_NE(reward, nullptr);
        ASSERT_TRUE(seconds.count(p->name));
        EXPECT_FLOAT_EQ(reward->GetTimeAdd(), seconds.at(p->name));
        const auto* sphere = p->GetComponent<eng::SphereCollider>();
        ASSERT_NE(sphere, nullptr);  // the pool switches the root's sphere back on
        // Any radius from 0.30 to 0.40 passes, which leaves room for small adjustments.
        EXPECT_NEAR(sphere->Radius(), 0.35f, 0.05f);
        // Animations move what they sit on; the pool places the root.
        EXPECT_EQ(p->GetComponent<eng::TweenAnimation>(), nullptr);
        EXPECT_NE(p->GetComponentInChildren<eng::TweenAnimation>(true), nullptr);
    }
    // The session draws uniformly, so a pickup's weight is how often it is listed.
    SessionManager* s = rt.Scene().CreateNode("s")->AddComponentWith<SessionManager>(
        [&](SessionManager& m) { content.FillSession(m); });
    // Weights are matched to pickups by index. With weights 3 and 1 the list has four entries, and
    // a uniform draw takes the first pickup three times in four.
    for (size_t i = 0; i < content.pickups.size(); ++i)
        EXPECT_EQ(std::count(s->pickups.begin(), s->pickups.end(), content.pickups[i]), content.pickupWeights[i]);
}

// The animation must sit on the same node as the collider. On the root it would work against the
// placement of the enemy, and on a mesh-only child the visible enemy would move away from what the
// snake hits.
TEST_F(ContentTest, EnemiesMoveTheColliderTheSnakeMeets) {
    struct Case {
        TemplateRef enemy;
        bool patrols;
        eng::Vec3 reach;  // where the patrol turns, from the anchor
    };
    // The first enemy stays in its cell and only has a tween. The second patrols two cells toward
    // -x and the third two cells toward -z.
    for (const Case& c : {Case{content.enemy, false, {}}, Case{content.enemy2, true, {-2, 0, 0}},
                          Case{content.enemy3, true, {0, 0, -2}}}) {
        SCOPED_TRACE(c.enemy->name);
        EXPECT_EQ(c.enemy->GetComponent<eng::PathAnimation>(), nullptr);
        EXPECT_EQ(c.enemy->GetComponent<eng::TweenAnimation>(), nullptr);
        int colliders = 0;
        ForEachCollider(*c.enemy, [&](const eng::Node& n, eng::Component&, const eng::Aabb&) {
            ++colliders;
            if (c.patrols) {
                const auto* path = n.GetComponent<eng::PathAnimation>();
                // A failed ASSERT inside the lambda leaves only the lambda, so the test goes on to
                // the next collider and the next enemy.
                ASSERT_NE(path, nullptr);
                // A single waypoint is enough because the path starts at the node's own position,
                // checked below to be the anchor.
                ASSERT_EQ(path->waypoints.size(), 1u);
                EXPECT_EQ(path->waypoints[0], c.reach);
                EXPECT_EQ(n.LocalPosition(), eng::Vec3(0));  // starts over the anchor cell
            } else {
                EXPECT_NE(n.GetComponent<eng::TweenAnimation>(), nullptr);
            }
        });
        // Also proves that the callback ran; with no collider the checks inside it would pass
        // unnoticed.
        EXPECT_EQ(colliders, 1);
    }
}

// Looks at the cloud template and the grey materials first, then at whether FillClouds hands them
// on to the manager unchanged.
TEST_F(ContentTest, CloudsHaveShapesAndGreys) {
    ASSERT_TRUE(content.cloudTemplate);
    const auto* floating = content.cloudTemplate->GetComponent<RandomCloudFloating>();
    ASSERT_NE(floating, nullptr);
    ASSERT_NE(content.cloudTemplate->GetComponent<eng::MeshRenderer>(), nullptr);
    EXPECT_GE(floating->cloudMeshes.size(), 4u);
    // Comparing pointers finds a shape that is listed twice, which would make up the number of
    // entries without adding variety.
    std::set<const eng::Mesh*> distinct;
    for (const eng::MeshRef& m : floating->cloudMeshes) distinct.insert(m.get());
    EXPECT_EQ(distinct.size(), floating->cloudMeshes.size());
    ASSERT_GE(content.greyCloudMaterials.size(), 2u);
    for (const eng::MaterialRef& grey : content.greyCloudMaterials) {
        // Only the red channel is compared, which is enough as long as both colours are neutral.
        EXPECT_LT(grey->color.x, content.cloudMaterial->color.x);
        // Solid greys, blended like the white ones only where the view fades them.
        EXPECT_EQ(grey->color.w, 1.0f);
        EXPECT_EQ(grey->renderQueue, content.cloudMaterial->renderQueue);
    }
    CloudManager* clouds = rt.Scene().CreateNode("clouds")->AddComponentWith<CloudManager>(
        [&](CloudManager& m) { content.FillClouds(m); });
    EXPECT_EQ(clouds->cloudTemplate, content.cloudTemplate);
    EXPECT_EQ(clouds->greyCloudMaterials, content.greyCloudMaterials);
    // Clears the static instance so that later tests do not find the manager of this scene.
    CloudManager::Instance.Reset();
}

// A plain TEST without the fixture, because the test needs control over when each Runtime begins
// and ends.
TEST(WorldContentLife, OneBuildPerSceneGraphAndTemplatesOutliveSceneLoads) {
    eng::Runtime first;
    const WorldContent& a = WorldContent::Get();
    // Compares addresses: a second call must return the same object, not an equal one built again.
    EXPECT_EQ(&a, &WorldContent::Get());
    ASSERT_FALSE(a.allTemplates.empty());
    first.Scene().RegisterScene({"one", "scenes/one", [](eng::SceneGraph& g) { g.CreateNode("x"); }});
    first.Scene().RegisterScene({"two", "scenes/two", [](eng::SceneGraph& g) { g.CreateNode("y"); }});
    ASSERT_TRUE(first.Scene().LoadSceneNow(0));
    ASSERT_TRUE(first.Scene().LoadSceneNow(1));
    // Two scenes were loaded one after the other, so a template that lived in the loaded scene
    // would be gone by now.
    for (const TemplateRef& t : a.allTemplates) EXPECT_TRUE(t) << "a scene load removed a template";
    EXPECT_EQ(&a, &WorldContent::Get());
    {
        eng::Runtime nested;  // a runtime of its own gets templates of its own
        const WorldContent& b = WorldContent::Get();
        // Both builds are alive at this point, so different addresses really mean two separate
        // objects.
        EXPECT_NE(&a, &b);
        EXPECT_EQ(b.grass->Graph(), &nested.Scene());
    }
    // The nested runtime ended with the block above, and Get must return to the first runtime's
    // content without building it again.
    EXPECT_EQ(&a, &WorldContent::Get());
    EXPECT_EQ(a.grass->Graph(), &first.Scene());
}

}  // namespace
}  // namespace tarrowin::contenttest
