/*
 * Checks how the catalogue turns block templates and pool sizes into one pool per block type, and
 * how nodes are taken from those pools and given back. The session manager is made before the
 * catalogue, because creating a catalogue may draw the tree bundle that the session then holds.
 * Both are reached through a static `Instance`, so a test that builds another catalogue resets
 * that pointer first. The last test covers the session manager alone and its rule that the first
 * one stays.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "tests/game/world/WorldFixture.h"

using namespace tarrowin;

namespace {
struct Catalogue : worldtest::WorldFixture {};
}  // namespace

TEST_F(Catalogue, CreationDrawsContentNoiseOffsetAndPools) {
    eng::LogCapture log;
    MakeSession();
    WorldObjects* w = MakeCatalogue();
    ASSERT_EQ(WorldObjects::Instance.Get(), w);
    // Both ends of the range are allowed, so the offset lies in [5000, 49999].
    EXPECT_GE(w->noiseOffset, 5000);
    EXPECT_LE(w->noiseOffset, 49999);
    EXPECT_TRUE(log.Contains("Noise offset: " + std::to_string(w->noiseOffset)));
    EXPECT_EQ(w->objectPools.size(), size_t(kBlockTypeCount));
    // Nothing has been asked for yet, so the pools are filled at creation and not on first use.
    for (const ObjectPool& p : w->objectPools) EXPECT_EQ(p.TotalCount(), size_t(poolSize));
    EXPECT_EQ(w->objectPools[Index(BlockType::Tree)].templates[0].Get(), templates[6]);
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0);
}

TEST_F(Catalogue, MissingKindsFallBackToGroundAndSayWhich) {
    MakeSession();
    eng::LogCapture log;
    WorldObjects* w = MakeCatalogue(19);  // no quicksand entry
    // A missing kind is no error at creation. It is reported when somebody asks for that kind.
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0);
    eng::Node* chunk = rt.Scene().CreateNode("chunk");
    eng::Node* n = w->Instantiate(BlockType::Quicksand, {1, 0, 1}, chunk);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->name, "Ground");
    // Counted before the call with a rotation, so the one message belongs to the fallback.
    EXPECT_EQ(log.Count("Quicksand"), 1);
    EXPECT_EQ(w->Instantiate(BlockType::Quicksand, {1, 0, 1}, eng::QuatIdentity(), chunk), nullptr)
        << "the form with a rotation has no fallback";
}

TEST_F(Catalogue, CountsThatDifferAreAnError) {
    MakeSession();
    eng::LogCapture log;
    rt.Scene().CreateNode("world")->AddComponentWith<WorldObjects>([&](WorldObjects& w) {
        for (int i = 0; i < kBlockTypeCount; ++i) w.blocks.push_back(templates[i]);
        // One size fewer than there are blocks. The error comes while the component is being
        // added, so no tick is needed before the check.
        w.poolSize.assign(kBlockTypeCount - 1, 1);
    });
    EXPECT_EQ(log.Count("number of game objects doesnt match number of pools"), 1);
}

TEST_F(Catalogue, DestroyObjectFindsTheOwningPool) {
    MakeSession();
    WorldObjects* w = MakeCatalogue();
    eng::Node* chunk = rt.Scene().CreateNode("chunk");
    eng::Node* tree = w->Instantiate(BlockType::Tree, {0, 0, 0}, chunk);
    eng::Node* ground = w->Instantiate(BlockType::Ground, {0, 0, 0}, chunk);
    // The call gets only the node, not its block type, so the catalogue has to find the pool that
    // handed it out.
    w->DestroyObject(tree);
    w->DestroyObject(ground);
    EXPECT_EQ(w->objectPools[Index(BlockType::Tree)].used.size(), 0u);
    EXPECT_EQ(w->objectPools[0].used.size(), 0u);
    // A returned node moves from the chunk back under the catalogue's own node.
    EXPECT_EQ(tree->Parent(), w->GetNode());
    w->DestroyObject(chunk);  // no pool takes it: left alone
    EXPECT_EQ(chunk->Parent(), nullptr);
}

TEST_F(Catalogue, BigObstacle5x5UsesTheSceneListOrTheBundle) {
    MakeSession();
    eng::Node* special = Template("special");
    WorldObjects* w = rt.Scene().CreateNode("world")->AddComponentWith<WorldObjects>([&](WorldObjects& c) {
        for (int i = 0; i < kBlockTypeCount; ++i) c.blocks.push_back(templates[i]);
        c.poolSize.assign(kBlockTypeCount, 1);
        // A filled scene list takes the place of the usual template for pool 13. With the list
        // empty, as in the second half, that template is used.
        c.obstacles4x4 = {special};
    });
    EXPECT_EQ(w->objectPools[13].templates[0].Get(), special);
    WorldObjects::Instance.Reset();
    WorldObjects* plain = MakeCatalogue();
    EXPECT_EQ(plain->objectPools[13].templates[0].Get(), templates[13]) << "the bundle's Prop4x4";
}

TEST_F(Catalogue, TheLevelKeepsItsContentThroughTheLoadingPass) {
    SessionManager* s = MakeSession();
    auto second = std::make_shared<TreesBundleSO>();
    second->trees = {Template("pine")};
    // With a single bundle each draw would give the same result, and neither half of this test
    // could fail.
    s->treeBundles.push_back(second);
    // After the loading pass (levelPlayed true) no new draw happens.
    MakeCatalogue();
    auto drawn = s->treeBundle;
    s->levelPlayed = true;
    // Repeated because one unwanted draw could pick the same bundle by chance. Twenty in a row
    // hardly could.
    for (int i = 0; i < 20; ++i) {
        WorldObjects::Instance.Reset();
        MakeCatalogue();
        EXPECT_EQ(s->treeBundle, drawn);
    }
    // A restart (levelPlayed false) draws again: both bundles come up.
    s->levelPlayed = false;
    std::set<const TreesBundleSO*> seen;
    for (int i = 0; i < 40; ++i) {
        WorldObjects::Instance.Reset();
        MakeCatalogue();
        seen.insert(s->treeBundle.get());
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Catalogue, ASecondSessionManagerRemovesItself) {
    SessionManager* first = MakeSession();
    // Values set by hand, so that the surviving manager can be told from a fresh one and any reset
    // of its state would show.
    first->levelFullyLoaded = true;
    first->lastLevelPlayed = 4;
    rt.Scene().CreateNode("session 2")->AddComponent<SessionManager>();
    // The check for the second node comes after a tick, which gives its removal time to take
    // effect.
    rt.Tick(0.02f);
    EXPECT_EQ(SessionManager::Instance.Get(), first);
    EXPECT_TRUE(first->levelFullyLoaded);
    EXPECT_EQ(first->lastLevelPlayed, 4);
    EXPECT_EQ(rt.Scene().FindNode("session 2"), nullptr);
}
