// The snake's body: laying the pieces along the recorded path, the bounded
// history, growth, colliders and the origin shift.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/snake/SnakeLook.h"
#include "game/snake/TrailShifter.h"
#include "engine/time/Time.h"
#include "tests/game/snake/SnakeFixture.h"
#include "tests/support/AllocCounter.h"

using namespace tarrowin;
using namespace tarrowin::snaketest;

namespace {

// Lets a test write the recorded path by hand and then run a single laying step. Part 0 is the
// head; parts 1 and up are the pieces, wanted at 0.3 times their index along the path behind it.
struct Body : SnakeFixture {
    const eng::Vec3 kStay{9, 9, 9};  // where the parts stood before the step

    // Replaces the whole history. Samples are appended in the order given, so the first one listed
    // becomes the front, which is the newest. Rotation, scale and speed are neutral, leaving
    // position as the one thing under test.
    void SetPath(const std::vector<eng::Vec3>& samples) {
        body->_positions.clear();
        for (eng::Vec3 p : samples)
            body->_positions.push_back(SnakePositionInit(GlobalPosition(p), eng::QuatIdentity(), eng::Vec3(1), 1));
    }
    // Skips part 0, because the head must stay where the path begins. A part still at kStay after
    // the step was not placed by it.
    void ParkParts() {
        for (size_t i = 1; i < body->BodyParts.size(); ++i) Part(i)->SetPosition(kStay);
    }
};

// The head stands at the origin; samples are listed newest first.
struct PathCase {
    const char* name;
    // Ordered from the head backwards; the path starts at the head itself, so one sample already
    // makes a segment.
    std::vector<eng::Vec3> samples;
    // Pieces behind the head, the same number as the entries in expected.
    int pieces;
    std::vector<std::optional<eng::Vec3>> expected;  // parts 1, 2, ...; nullopt: left where it stood
};

// Take the path around two bends, with segments of 0.4, 1 and 1, in total 2.4. Part 2 wants 0.6:
// the first segment uses up 0.4 and the remaining 0.2 lead to (0.2, 0, -0.4). Part 8 wants 2.4,
// exactly the end, and is placed; part 9 wants 2.7 and stays. A head standing on the newest sample
// gives a segment of length zero, which must not be divided by.
TEST_F(Body, PartsAreLaidAlongThePathOrStayBeyondIt) {
    const PathCase cases[] = {
        {"one sample: the straight line to it, the rest stay",
         {{0, 0, -1}},
         5,
         {eng::Vec3(0, 0, -0.3f), eng::Vec3(0, 0, -0.6f), eng::Vec3(0, 0, -0.9f), std::nullopt, std::nullopt}},
        {"head on the only sample: nothing is placed", {{0, 0, 0}}, 3, {std::nullopt, std::nullopt, std::nullopt}},
        {"head on the newest of two: the older segment carries the parts",
         {{0, 0, 0}, {0, 0, -1}},
         4,
         {eng::Vec3(0, 0, -0.3f), eng::Vec3(0, 0, -0.6f), eng::Vec3(0, 0, -0.9f), std::nullopt}},
        {"a wanted distance equal to the path length is placed",
         {{0, 0, -0.6f}},
         3,
         {eng::Vec3(0, 0, -0.3f), eng::Vec3(0, 0, -0.6f), std::nullopt}},
        {"around two bends",
         {{0, 0, -0.4f}, {1, 0, -0.4f}, {1, 0, -1.4f}},
         9,
         {eng::Vec3(0, 0, -0.3f), eng::Vec3(0.2f, 0, -0.4f), eng::Vec3(0.5f, 0, -0.4f), eng::Vec3(0.8f, 0, -0.4f),
          eng::Vec3(1, 0, -0.5f), eng::Vec3(1, 0, -0.8f), eng::Vec3(1, 0, -1.1f), eng::Vec3(1, 0, -1.4f),
          std::nullopt}},
    };
    // The same world path whether or not the snake's own node sits at the origin.
    for (bool movedSnakeNode : {false, true}) {
        for (const PathCase& c : cases) {
            MakeSnake(c.pieces, {0, 0, 0});
            if (movedSnakeNode) {
                // Moved and turned before the path is set and the parts are parked, since parts
                // under this node would be carried along by a later move. The head is then put
                // back at the world's origin, where the expected positions start.
                snake->SetPositionAndRotation({3, 1, -2}, eng::math::TurnY(40));
                head->SetPositionAndRotation({0, 0, 0}, eng::QuatIdentity());
            }
            SetPath(c.samples);
            ParkParts();
            // The parts are laid from where the head stands, without moving it on.
            body->Move(0);
            for (size_t i = 0; i < c.expected.size(); ++i)
                ExpectNear(Part(i + 1)->Position(), c.expected[i].value_or(kStay), 1e-5f,
                           std::string(c.name) + ", part " + std::to_string(i + 1));
        }
    }
}

TEST_F(Body, RotationAndScaleBlendBetweenTheSegmentEnds) {
    MakeSnake(3, {0, 0, 0});
    const eng::Quat r0 = eng::math::TurnY(90), r1 = eng::math::TurnY(180);
    // The segments are 0.6 and 1 long. Part 1 at 0.3 is half along the first, giving a scale of
    // 1.5 between 1 and 2; part 3 at 0.9 has 0.3 left for the second, giving 2.3 between 2 and 3.
    body->_positions = {SnakePositionInit(GlobalPosition(0, 0, -0.6), r0, eng::Vec3(2), 1),
                        SnakePositionInit(GlobalPosition(0, 0, -1.6), r1, eng::Vec3(3), 1)};
    body->Move(0);
    // The first piece is halfway from the head (identity, scale 1) to the newest sample.
    EXPECT_LT(eng::math::Angle(Part(1)->Rotation(), eng::math::TurnY(45)), 0.01f);
    ExpectNear(Part(1)->LocalScale(), eng::Vec3(1.5f), 1e-5f);
    // The third piece is 0.3 into the older segment.
    EXPECT_LT(eng::math::Angle(Part(3)->Rotation(), eng::math::NLerp(r0, r1, 0.3f)), 0.01f);
    ExpectNear(Part(3)->LocalScale(), eng::Vec3(2.3f), 1e-5f);
}

// Each recording adds a sample at the front and drops at most one from the back. The history
// therefore stays at its size when the limit falls far below it, and grows by one when the limit
// rises by one.
TEST_F(Body, HistoryEvictsAtMostOneSampleBeyondItsLimit) {
    MakeSnake(2, {0, 0, 0});
    // Set before recording, because a sample stores the factor in force when it is taken.
    pc->lastSpeedModifier = 0.5f;
    for (int i = 0; i < 7; ++i) {
        head->SetPosition({0, 0, static_cast<float>(i)});
        body->AddPosition();
    }
    // The limit starts at 6. Samples at z = 0 to 6 make seven, so the one at z = 0 goes and z = 1
    // becomes the oldest.
    ASSERT_EQ(body->_positions.size(), 6u) << "the 7th sample evicts the oldest";
    EXPECT_EQ(body->_positions.front().position, GlobalPosition(0, 0, 6)) << "newest first";
    EXPECT_EQ(body->_positions.back().position, GlobalPosition(0, 0, 1));
    EXPECT_EQ(body->_positions.front().speed, 0.5f) << "the controller's last speed factor";

    body->numOfPositionsToMaintain += 1;  // as a pickup does
    body->AddPosition();
    EXPECT_EQ(body->_positions.size(), 7u) << "a raised limit keeps the next sample";

    // With 7 samples and a limit of 3, the next one makes 8 and a single removal leads back to 7,
    // not down to 3.
    body->numOfPositionsToMaintain = 3;
    body->AddPosition();
    EXPECT_EQ(body->_positions.size(), 7u) << "one in, one out, however far over the limit";
}

TEST_F(Body, RunningRecordsSamplesJustPastTheThreshold) {
    MakeSnake(4);
    Step(150);  // 3 units straight ahead
    ASSERT_EQ(body->_positions.size(), 6u);
    // Written as i + 1 < size because size is unsigned: size - 1 would wrap around on an empty
    // history.
    for (size_t i = 0; i + 1 < body->_positions.size(); ++i) {
        const double gap = glm::length(body->_positions[i].position - body->_positions[i + 1].position);
        EXPECT_GT(gap, 0.5);
        // The distance is tested once a step and a step covers 0.02, so a sample can lie up to one
        // step past 0.5; the last term allows for rounding.
        EXPECT_LE(gap, 0.5 + 0.02 + 1e-4);
    }
    // Pieces now trail the head exactly 0.3 apart on the straight path.
    for (size_t i = 1; i < body->BodyParts.size(); ++i)
        EXPECT_NEAR(eng::math::Distance(Part(i)->Position(), head->Position()), 0.3f * i, 1e-4f);
}

TEST_F(Body, CollidersGoOnAtOddIndexesFromThreeAndTheUnusedGo) {
    // Returns null once a piece has lost its sphere, which the table below tells apart from a
    // sphere that is switched off.
    auto sphere = [&](size_t i) { return Part(i)->GetComponent<eng::SphereCollider>(); };
    MakeSnake(2);
    body->UpdateColliders();
    // Read before a frame ends, while a sphere marked for removal would still be on its piece and
    // could be dereferenced.
    EXPECT_FALSE(sphere(1)->enabled);
    EXPECT_FALSE(sphere(2)->enabled);

    MakeSnake(5);
    // Piece 2 has an index that is not switched on by the rule, yet a sphere already enabled is
    // neither switched off nor removed.
    Part(2)->GetComponent<eng::SphereCollider>()->enabled = true;  // as a scene may set it
    body->UpdateColliders();
    body->AddTailPiece();  // 6: never on
    body->AddTailPiece();  // 7: on
    Step();                // removals happen at the end of the frame
    // Each piece: 1 on, 0 off, -1 no sphere at all.
    const int expected[] = {-1, 1, 1, -1, 1, -1, 1};
    // Odd indexes from 3 give 3, 5 and 7; pieces 1, 4 and 6 end without a sphere, and 2 keeps the
    // one enabled by hand.
    for (size_t i = 1; i <= 7; ++i) {
        const eng::SphereCollider* s = sphere(i);
        EXPECT_EQ(s ? int(s->enabled) : -1, expected[i - 1]) << "piece " << i;
    }
    // Enabled alone is not enough: the sphere must also still be registered with the physics world
    // to be hit.
    EXPECT_EQ(sphere(2)->Link().World(), &rt.Physics()) << "left as the scene gave it, in the world";
}

TEST_F(Body, ATailPieceStartsOnTheLastPartAndJoinsTheSnake) {
    MakeSnake(2);
    snake->SetPositionAndRotation({2, 0, 3}, eng::math::TurnY(30));  // world placement must survive the parenting
    Part(2)->SetRotation(eng::math::TurnY(75));
    // Taken after the snake's node has moved, so it is the last part's final place in the world.
    const eng::Vec3 lastAt = Part(2)->Position();
    body->AddTailPiece();
    // The head and two pieces make 3 entries; the new one is the fourth and gets index 3.
    ASSERT_EQ(body->BodyParts.size(), 4u);
    eng::Node* added = Part(3);
    EXPECT_EQ(added->Parent(), snake);
    ExpectNear(added->Position(), lastAt, 1e-5f);
    EXPECT_LT(eng::math::Angle(added->Rotation(), eng::math::TurnY(75)), 0.01f);
    EXPECT_TRUE(added->GetComponent<eng::SphereCollider>()->enabled) << "index 3 collides";
    // Switching a collider on must touch the copy alone; on the template it would carry over to
    // pieces made later.
    EXPECT_FALSE(pieceTemplate->GetComponent<eng::SphereCollider>()->enabled) << "the template is untouched";
}

TEST_F(Body, TheLookDressesEachNewPiece) {
    // Added to the template before the snake is built, so that the pieces copied from it have a
    // renderer to dress.
    pieceTemplate->AddComponent<eng::MeshRenderer>();
    MakeSnake(2);
    auto look = std::make_shared<SnakeLookAsset>();
    look->materialsLoop = {std::make_shared<eng::Material>("even"), std::make_shared<eng::Material>("odd")};
    snake->AddComponentWith<SnakeLook>([&](SnakeLook& l) {
        l._snakeMovement = body;
        l.snakeLook = look;
    });
    body->AddTailPiece();
    body->AddTailPiece();
    // An appended piece wears the loop entry of the body's length with it in.
    EXPECT_EQ(Part(3)->GetComponent<eng::MeshRenderer>()->SharedMaterial(), look->materialsLoop[0]);
    // The first new piece brings the list to 4 with the head, and 4 % 2 = 0 picks "even"; the next
    // brings it to 5, and 5 % 2 = 1 picks "odd".
    EXPECT_EQ(Part(4)->GetComponent<eng::MeshRenderer>()->SharedMaterial(), look->materialsLoop[1]);
}

TEST_F(Body, ResetOriginMovesTheWholeBodyAndKeepsItsShape) {
    MakeSnake(6, {7, 0.45f, 7});
    rt.Input().SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::Script, 1);
    Step(120);  // a curve, so the shape is not a line
    // Offsets from the head, taken before the shift; comparing them afterwards shows that the
    // parts moved together, without being laid anew.
    std::vector<eng::Vec3> shape;
    for (size_t i = 1; i < body->BodyParts.size(); ++i) shape.push_back(Part(i)->Position() - head->Position());

    eng::Node* cloudNode = rt.Scene().CreateNode("clouds");
    CloudManager* clouds = cloudNode->AddComponent<CloudManager>();
    eng::Node* cloud = rt.Scene().CreateNode("cloud");
    cloud->SetPosition({5, 8, 5});
    clouds->clouds = {cloud};
    CloudManager::Instance = clouds;

    eng::Node* trailNode = rt.Scene().CreateNode("trail", head);
    eng::TrailRenderer* trail = trailNode->AddComponent<eng::TrailRenderer>();
    // One trail point on each piece, so after the shift point i must coincide with part i + 1.
    for (size_t i = 1; i < body->BodyParts.size(); ++i) trail->AddPosition(Part(i)->Position());
    body->_trailShifter = trailNode->AddComponent<TrailShifter>();

    // A copy of the position, since the head moves in the next call and the expected offset is
    // worked out from the old place.
    const eng::Vec3 before = head->Position();
    // The height of 99 is a marker: if y were taken over, the head would jump far above its old
    // height.
    body->ResetOrigin({1.5f, 99, 2.5f});
    ExpectNear(head->Position(), {1.5f, before.y, 2.5f}, 1e-5f, "x and z from newPosition, height kept");
    for (size_t i = 1; i < body->BodyParts.size(); ++i)
        ExpectNear(Part(i)->Position() - head->Position(), shape[i - 1], 1e-5f, "shape kept");
    // The offset has no vertical share, so the cloud keeps its height of 8 while x and z follow
    // the snake.
    const eng::Vec3 shift(1.5f - before.x, 0, 2.5f - before.z);
    ExpectNear(cloud->Position(), eng::Vec3(5, 8, 5) + shift, 1e-5f, "clouds move by the same offset");
    ASSERT_EQ(trail->PositionCount(), 6);
    for (int i = 0; i < trail->PositionCount(); ++i)
        ExpectNear(trail->GetPosition(i), Part(i + 1)->Position(), 1e-5f, "the trail moves with the body");
    // The deadline is set on the physics clock and lasts five of the current frame's durations.
    EXPECT_FLOAT_EQ(pc->ignoreCollisionUntil, eng::Time::FixedTime() + 5 * eng::Time::DeltaTime());
}

TEST_F(Body, ScreenshotModeHidesOnlyTheStartingBody) {
    pieceTemplate->AddComponent<eng::MeshRenderer>();
    // The session has to exist, with the mode on, before the snake starts, as the hiding is done
    // once for the parts present then.
    rt.Scene().CreateNode("session")->AddComponentWith<SessionManager>([](SessionManager& s) {
        s.ScreenshotMode = true;
    });
    MakeSnake(3);
    // The head is not made from the piece template and needs a renderer of its own; the loop below
    // starts at index 0 and reads it.
    head->AddComponent<eng::MeshRenderer>();
    Step();
    for (size_t i = 0; i < body->BodyParts.size(); ++i)
        EXPECT_FALSE(Part(i)->GetComponent<eng::MeshRenderer>()->enabled) << i;
    body->AddTailPiece();
    // Pieces 1 to 3 belong to the starting body, so the first one added later is part 4.
    EXPECT_TRUE(Part(4)->GetComponent<eng::MeshRenderer>()->enabled) << "pieces from pickups show";
}

TEST_F(Body, SteadyRunningAllocatesNothing) {
    Floor(-50, -50, 50, 50);
    MakeSnake(20);
    // Round and round one circle (0.9 degrees a step, within the turn rate),
    // so the physics grid has met every cell the body reaches before counting.
    auto circle = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            const float a = static_cast<float>(i) * 0.9f * eng::kDegToRad;
            // The two axes together form a heading that turns a little each step, so the snake
            // keeps curving and does not settle on a line.
            rt.Input().SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::Script, std::cos(a));
            rt.Input().SetAxisSource(eng::Axis::Vertical, eng::AxisSource::Script, std::sin(a));
            Step();
        }
    };
    // 400 steps of 0.9 degrees make one full round. Two rounds warm up, and because they end on
    // the starting angle, the counted round continues the same circle without a jump in heading.
    circle(800);
    tw_test::AllocationScope scope;
    circle(400);
    EXPECT_EQ(scope.Count(), 0u);
    // The history stands at its limit, so samples were taken and dropped while counting, and that
    // must not allocate either.
    EXPECT_EQ(body->_positions.size(), 6u);
}

}  // namespace
