// The same scripted run with and without origin shifts, and far from the
// level's start: the body must take the same shape in global positions.
#include <gtest/gtest.h>

#include "tests/game/snake/TestSnake.h"

#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/KeyValueStore.h"
#include "game/snake/PlayerController.h"
#include "game/snake/SnakeMovement.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/Layers.h"
#include "game/world/MapGenerator.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

namespace {

struct DriveResult {
    std::vector<GlobalPosition> parts;  // every body part, head first
    int shifts = 0;
};

// Drives a 12-piece snake through a fixed list of stick moves. With `start`
// a map streamer follows the head from those chunk coordinates and shifts
// the origin whenever the head leaves the central chunk.
DriveResult Drive(std::optional<eng::Vec2i> start) {
    eng::Runtime rt;
    eng::SceneGraph& scene = rt.Scene();
    eng::Node* piece = snaketest::MakePieceTemplate(scene);
    // 0.086 a step: samples fall well clear of the 0.5 threshold, so
    // rounding noise cannot move a sample by a whole step.
    snaketest::TestSnake t = snaketest::MakeTestSnake(scene, piece, 12, {7, 0.45f, 7}, {0, 0, 1},
                                                      [](SnakeMovement& m) { m.speed = 4.3f; });
    eng::Node* head = t.head;
    SnakeMovement* body = t.body;

    MapGenerator* map = nullptr;
    if (start) {
        eng::Node* chunk = scene.CreateTemplate("chunk");
        chunk->AddComponent<ChunkGenerator>();
        map = scene.CreateNode("map")->AddComponentWith<MapGenerator>([&](MapGenerator& m) {
            m._player = head;
            m._chunkTemplate = chunk;
            m.currentLocation = *start;
        });
    }

    struct Move { int steps; float h, v; };
    const Move script[] = {{40, 0, 1}, {70, 1, 0}, {50, -1, 1}, {90, 0.4f, 1}, {60, -1, -0.3f}, {80, 0.2f, -1}};
    for (const Move& m : script) {
        rt.Input().SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::Script, m.h);
        rt.Input().SetAxisSource(eng::Axis::Vertical, eng::AxisSource::Script, m.v);
        rt.Run(m.steps, 0.02f);
    }

    DriveResult run;
    const eng::Vec3 offset = map ? map->GetRealOffset() : eng::Vec3(0.0f);
    for (const eng::Ref<eng::Node>& part : body->BodyParts) run.parts.push_back(ToGlobal(part->Position(), offset));
    run.shifts = map ? map->originShifts : 0;
    if (map) MapGenerator::Instance.Reset();
    return run;
}

TEST(FloatingOrigin, TheBodyKeepsItsShapeAcrossShiftsAndFarFromTheStart) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    eng::LogCapture quiet;

    const DriveResult still = Drive(std::nullopt);
    const DriveResult shifted = Drive(eng::Vec2i(0, 0));
    const DriveResult farOut = Drive(eng::Vec2i(1000, -1000));  // 15,000 units out on both axes
    eng::KeyValueStore::SetCurrent(previous);

    ASSERT_GE(shifted.shifts, 2) << "the script must cross chunk borders";
    EXPECT_EQ(farOut.shifts, shifted.shifts);
    const GlobalPosition farOffset(15000, 0, -15000);
    ASSERT_EQ(still.parts.size(), 13u);
    for (size_t i = 0; i < still.parts.size(); ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(shifted.parts[i][axis], still.parts[i][axis], 1e-3) << "part " << i << " axis " << axis;
            EXPECT_NEAR(farOut.parts[i][axis] - farOffset[axis], still.parts[i][axis], 1e-3)
                << "part " << i << " axis " << axis;
        }
    }
    EXPECT_GT(glm::length(still.parts[12] - still.parts[0]), 2.0) << "a body, not a point";
}

}  // namespace
