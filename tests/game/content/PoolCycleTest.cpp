// Content handed out, played, given back and handed out again by the pools,
// as a chunk's teardown and a later build do.
#include "ContentFixture.h"
#include "engine/tween/Animations.h"

namespace tarrowin::contenttest {
namespace {

TEST_F(ContentTest, AnimatedContentStaysInPlaceAcrossPoolCycles) {
    WorldObjects* world = rt.Scene().CreateNode("world")->AddComponentWith<WorldObjects>([&](WorldObjects& w) {
        content.FillCatalogue(w);
        w.poolSize.assign(kBlockTypeCount, 0);
        w.poolSize[Index(BlockType::Enemy2)] = 1;
        w.poolSize[Index(BlockType::Pickup)] = 1;
    });
    eng::Node* chunk = rt.Scene().CreateNode("chunk");
    for (int cycle = 0; cycle < 6; ++cycle) {
        SCOPED_TRACE(cycle);
        eng::Node* bee = world->Instantiate(BlockType::Enemy2, {0, 0, 0}, chunk);
        eng::Node* gem = world->Instantiate(BlockType::Pickup, {0, 0, 0}, chunk);
        bee->SetLocalPosition({5, 0.6f, 5});
        gem->SetLocalPosition({8, 1, 5});
        eng::Node* flier = bee->GetComponentInChildren<eng::PathAnimation>(true)->GetNode();
        eng::Node* bob = gem->GetComponentInChildren<eng::TweenAnimation>(true)->GetNode();
        // Played for a while that is not a whole number of loops.
        for (int frame = 0; frame < 40 + 7 * cycle; ++frame) {
            rt.Tick(1.0f / 30.0f);
            const eng::Vec3 at = flier->Position();
            EXPECT_GE(at.x, 5 - 2.0f - 1e-3f);
            EXPECT_LE(at.x, 5 + 1e-3f);
            EXPECT_NEAR(at.z, 5, 1e-3f);
            const float y = bob->Position().y;
            EXPECT_GE(y, 1 - 0.18f - 1e-3f);
            EXPECT_LE(y, 1 - 0.18f + 0.12f + 1e-3f);
        }
        world->DestroyObject(bee);
        world->DestroyObject(gem);
    }
}

}  // namespace
}  // namespace tarrowin::contenttest
