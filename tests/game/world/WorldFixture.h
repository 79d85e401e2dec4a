/*
 * Sets up the session, the block catalogue and the streamer that a streaming test runs on.
 * MakeWorld() calls the other builders in the order they depend on each other, and whichever of
 * them runs first makes the shared templates. The components are reached through static Instance
 * references, which TearDown() clears between tests.
 */
#pragma once
// A small world for the streaming tests: one plain template per block kind
// (a named node with a box on it), a session holding them, the catalogue,
// and a chunk template with default tuning.
#include <gtest/gtest.h>

#include "engine/loop/Runtime.h"
#include "engine/scene/SceneGraph.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"

namespace tarrowin::worldtest {

// Cells a chunk has built so far: one floor node per cell, taken first.
inline int BuiltCells(const ChunkGenerator& g) {
    int n = 0;
    for (eng::Node* b : g.chunkBlocks) {
        // Works from the node's name, which the templates take from BlockTypeName(); a name that
        // is no block type adds nothing.
        auto t = BlockTypeFromName(b->name);
        n += t && (Index(*t) <= 5 || *t == BlockType::Quicksand);
    }
    return n;
}

struct WorldFixture : ::testing::Test {
    eng::Runtime rt;
    // Filled in enum order, so the position equals the enum value. MakeSession() picks by plain
    // number and depends on that order.
    std::vector<eng::Node*> templates;  // by BlockType
    eng::Node* chunkTemplate = nullptr;
    // Read when MakeCatalogue() runs, so a test that wants another size sets it before.
    int poolSize = 4;

    void TearDown() override {
        // The static references outlast the fixture, and the next test must not find the
        // components of this one's runtime.
        SessionManager::Instance.Reset();
        WorldObjects::Instance.Reset();
        MapGenerator::Instance.Reset();
    }

    eng::Node* Template(const std::string& name, const char* tag = "Untagged") {
        eng::Node* t = rt.Scene().CreateTemplate(name);
        t->tag = tag;
        t->AddComponent<eng::BoxCollider>();
        return t;
    }

    void MakeTemplates() {
        for (int i = 0; i < kBlockTypeCount; ++i) {
            auto type = static_cast<BlockType>(i);
            templates.push_back(Template(std::string(BlockTypeName(type)),
                                         type == BlockType::Pickup ? "Pickup" : "Untagged"));
        }
        // Comes in addition to the box that Template() put on it.
        templates[Index(BlockType::Pickup)]->AddComponent<eng::SphereCollider>(0.35f);
        chunkTemplate = rt.Scene().CreateTemplate("chunk");
        chunkTemplate->AddComponent<ChunkGenerator>();
    }

    SessionManager* MakeSession() {
        // Templates are made once, whichever builder is called first; a second run would append a
        // second set.
        if (templates.empty()) MakeTemplates();
        return rt.Scene().CreateNode("session")->AddComponentWith<SessionManager>([&](SessionManager& s) {
            auto ground = std::make_shared<GroundBundleSO>();
            ground->ground = templates[0];
            ground->elevated = templates[1];
            ground->slope = templates[3];
            ground->slopeCorner = templates[4];
            ground->slopeInverse = templates[5];
            s.groundBudles = {ground};
            auto trees = std::make_shared<TreesBundleSO>();
            trees->trees = {templates[6]};
            s.treeBundles = {trees};
            auto props = std::make_shared<Extra1x1PropsBundleSO>();
            props->extra1x1props = {templates[18]};
            s.extra1x1PropsBundles = {props};
            auto mid = std::make_shared<MidSizePropsBundleSO>();
            mid->Prop5x5 = templates[12];
            mid->Prop4x4 = templates[13];
            mid->Prop3x3 = templates[14];
            s.midSizePropsBundles = {mid};
            auto small = std::make_shared<SmallerSizePropsBundleSO>();
            small->Prop2x2 = templates[16];
            small->Prop2x3 = templates[17];
            s.smallerSizePropsBundles = {small};
            s.waterBlocks = {templates[2]};
            s.pickups = {templates[8]};
            s.hugeObjects10x10 = {templates[15]};
            s.chunkPresets = {chunkTemplate};
        });
    }

    // A smaller blockCount leaves out the last block types. It must not exceed kBlockTypeCount, as
    // the templates are indexed unchecked.
    WorldObjects* MakeCatalogue(int blockCount = kBlockTypeCount) {
        if (templates.empty()) MakeTemplates();
        return rt.Scene().CreateNode("world")->AddComponentWith<WorldObjects>([&](WorldObjects& w) {
            for (int i = 0; i < blockCount; ++i) w.blocks.push_back(templates[i]);
            // One size per block keeps this list as long as blocks.
            w.poolSize.assign(blockCount, poolSize);
        });
    }

    // A session, the catalogue and the streamer following `head`.
    MapGenerator* MakeWorld(eng::Node* head) {
        // The streamer comes last because it builds its first nine chunks while being created, and
        // those need the session and the catalogue.
        MakeSession();
        MakeCatalogue();
        return rt.Scene().CreateNode("map")->AddComponentWith<MapGenerator>([&](MapGenerator& m) { m._player = head; });
    }
};

}  // namespace tarrowin::worldtest
