#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/PlayingLevel.h"

namespace {

// Every chunk promises the physics world that its colliders (floors, props,
// patrolling enemies, pickups) stay inside its box, so that rays far from a
// chunk leave it unrefreshed. A level whose content breaks the promise would
// make rays miss what is there: each level is played through its loading
// pass (which streams chunk after chunk) into play, and no chunk may be
// caught out.
TEST(ChunkColliders, EveryLevelKeepsItsCollidersInsideTheirChunksBox) {
    for (int levelIndex = 0; levelIndex < 8; ++levelIndex) {
        eng::LogCapture log;
        tw_test::PlayingLevel level(levelIndex, 3);
        bool waited = false;
        while (!level.Playing()) {
            level.Tick();
            if (eng::PhysicsWorld* physics = eng::PhysicsWorld::Current())
                waited = waited || physics->DeferredCount() > 0;
        }
        for (int i = 0; i < 30; ++i) level.Tick();
        eng::PhysicsWorld* physics = eng::PhysicsWorld::Current();
        ASSERT_NE(physics, nullptr);
        EXPECT_EQ(physics->BrokenBounds(), 0u) << "level " << levelIndex + 1;
        for (const eng::LogLine& line : log.Lines())
            EXPECT_EQ(line.text.find("lies outside the box"), std::string::npos) << line.text;
        EXPECT_TRUE(waited || physics->DeferredCount() > 0) << "level " << levelIndex + 1;
    }
}

}  // namespace
