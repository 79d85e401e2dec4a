/*
 * Builds small scenes by hand, fires rays through them and compares the hit with numbers worked
 * out beforehand. Nodes and colliders go into a SceneGraph, the PhysicsWorld picks them up without
 * being told, and a ray gives back the node, point, normal and distance of the nearest hit. Shape
 * tests run rows of ShapeCase through RunCases; the others change the scene between casts and
 * expect the very next ray to see it. Two changes need a further step first: a collider taken out
 * with Remove is gone after EndOfFrame, and a new layer counts once the node has moved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "engine/physics/Physics.h"
#include "engine/scene/SceneGraph.h"
#include "tests/engine/physics/PhysicsTestWorld.h"

using namespace eng;

namespace {

// Compares axis by axis, so eps bounds each coordinate and not the length of the difference.
// EXPECT carries on after a failure, so a wrong vector shows all its bad axes at once.
void ExpectNear(const Vec3& got, const Vec3& want, float eps, const std::string& what = "") {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// Members are destroyed in reverse order, so here the world goes first and the colliders outlive
// it for a moment. googletest builds a new fixture for each test, so no collider carries over.
struct PhysicsFixture : ::testing::Test {
    SceneGraph scene;
    PhysicsWorld world;

    // pos is local: a parent scales, turns and shifts it. The layer is set before a collider is
    // added, because the world keeps a collider's layer from its placement and does not follow a
    // later assignment until the node moves.
    Node* MakeNode(const Vec3& pos, Node* parent = nullptr, const char* tag = "Untagged", int layer = 0) {
        Node* n = scene.CreateNode("n", parent);
        n->SetLocalPosition(pos);
        n->tag = tag;
        n->layer = layer;
        return n;
    }
    // size is in the node's own units and the box is centred on the node, so the default box at y
    // = 0 has its top at 0.5, a height many expected points below rely on.
    Node* Box(const Vec3& pos, const Vec3& size = Vec3(1), Node* parent = nullptr, const char* tag = "Untagged",
              int layer = 0) {
        Node* n = MakeNode(pos, parent, tag, layer);
        n->AddComponent<BoxCollider>(size);
        return n;
    }
    // d need not have unit length, and max is in world units, not in multiples of d. An empty
    // result is a miss, so test it before reading the record.
    std::optional<RaycastHit> Cast(const Vec3& o, const Vec3& d, float max = kInfiniteDistance,
                                   LayerMask mask = LayerMask::Everything()) {
        RaycastHit hit;
        if (!world.Raycast(o, d, max, mask, &hit)) return std::nullopt;
        return hit;
    }
};

// --- shapes

struct ShapeCase {
    const char* name;
    Vec3 origin, dir;
    bool hits;
    // Read only when hits is true; rows that miss leave both empty.
    Vec3 point, normal;
};

// A row with the wrong hit or miss ends the table: ASSERT returns from this helper, and the
// calling test goes on after it. The distance is checked against the straight line from the origin
// to the expected point, so it must not depend on the length of dir: {0, -7, 0} from y = 5 down to
// 0.5 still has to give 4.5.
void RunCases(PhysicsFixture& f, const std::vector<ShapeCase>& cases) {
    for (const ShapeCase& c : cases) {
        auto hit = f.Cast(c.origin, c.dir);
        ASSERT_EQ(hit.has_value(), c.hits) << c.name;
        if (!hit) continue;
        ExpectNear(hit->point, c.point, 1e-4f, c.name);
        ExpectNear(hit->normal, c.normal, 1e-4f, c.name);
        EXPECT_NEAR(hit->distance, glm::length(c.point - c.origin), 1e-4f) << c.name;
    }
}

TEST_F(PhysicsFixture, RayAgainstBoxesAxisAlignedRotatedAndUnderScaledParents) {
    Box({0, 0, 0});                                                     // unit cube at the origin
    // Spans x 9..11, y 0..1 and z -2..2. A ray at z = 1.9 therefore still hits, and the diagonal
    // from (7, 4) comes down to the top, y = 1, exactly at x = 10.
    MakeNode({10, 0, 0})->AddComponent<BoxCollider>(Vec3(2, 1, 4), Vec3(0, 0.5f, 0));  // offset centre
    Node* turned = Box({20, 0, 0});
    turned->SetLocalRotation(math::TurnY(45));
    Node* scaled = MakeNode({30, 0, 0});
    scaled->SetLocalScale({2, 1, 1});
    Box({1, 0, 0}, Vec3(1), scaled);  // world centre x = 32, half width 1
    // The cube turned by 45 degrees shows an edge to the ray: its corner lies 0.5 / s = 0.707 from
    // the centre, and the face recedes one unit in x per unit in z. At z = 0.2 the hit is at x =
    // 20 - 0.707 + 0.2 = 19.493.
    const float s = std::sqrt(0.5f);
    RunCases(*this, {
        {"down onto the top", {0, 5, 0}, {0, -1, 0}, true, {0, 0.5f, 0}, {0, 1, 0}},
        {"unnormalised direction", {0, 5, 0.2f}, {0, -7, 0}, true, {0, 0.5f, 0.2f}, {0, 1, 0}},
        {"from below", {0, -3, 0.4f}, {0, 1, 0}, true, {0, -0.5f, 0.4f}, {0, -1, 0}},
        {"passes beside", {0, 5, 0.51f}, {0, -1, 0}, false, {}, {}},
        {"pointing away", {0, 5, 0}, {0, 1, 0}, false, {}, {}},
        {"starts inside", {0, 0.2f, 0}, {-1, 0, 0}, false, {}, {}},
        {"offset centre", {10, 5, 1.9f}, {0, -1, 0}, true, {10, 1, 1.9f}, {0, 1, 0}},
        {"diagonal", {7, 4, 0}, {1, -1, 0}, true, {10, 1, 0}, {0, 1, 0}},
        {"rotated face", {15, 0, 0.2f}, {1, 0, 0}, true, {20 + 0.2f - 0.5f / s, 0, 0.2f}, {-s, 0, s}},
        {"scaled parent", {40, 0, 0}, {-1, 0, 0}, true, {33, 0, 0}, {1, 0, 0}},
        {"scaled parent, top", {31.5f, 3, 0}, {0, -1, 0}, true, {31.5f, 0.5f, 0}, {0, 1, 0}},
    });
}

TEST_F(PhysicsFixture, BoxAndBoxMeshAgreeUnderRotationAndNonUniformScale) {
    // Sheared shapes (a rotated child under a stretched parent) must give the
    // same point and normal as the same box built from triangles.
    std::mt19937 rng(7);
    auto u = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // Size and centre must stay equal to those given to the BoxCollider in the loop, or the two
    // shapes differ and the comparison means nothing.
    const TriangleMeshPtr cube = MakeBoxMesh(Vec3(1.5f, 0.5f, 1.0f), Vec3(0.2f, 0.1f, 0));
    for (int round = 0; round < 20; ++round) {
        Node* parent = MakeNode({u(-5, 5), u(-1, 1), u(-5, 5)});
        parent->SetLocalRotation(math::Euler(u(0, 90), u(0, 360), 0));
        parent->SetLocalScale({u(0.5f, 2), u(0.5f, 2), u(0.5f, 2)});
        // The twins fill the same space, so each gets its own layer and the masks below choose
        // which one a ray may meet.
        Node* a = MakeNode({0.3f, 0, 0}, parent, "box", 1);
        a->SetLocalRotation(math::Euler(0, u(0, 360), u(0, 90)));
        a->AddComponent<BoxCollider>(Vec3(1.5f, 0.5f, 1.0f), Vec3(0.2f, 0.1f, 0));
        Node* b = MakeNode({0.3f, 0, 0}, parent, "mesh", 2);
        // Copied, not drawn again: another call to u would give a different angle.
        b->SetLocalRotation(a->LocalRotation());
        b->AddComponent<MeshCollider>(cube);
        for (int k = 0; k < 20; ++k) {
            // The target lies up to 1 unit from the node on each axis, so some rays miss the box.
            // That is fine as long as both shapes agree on it.
            Vec3 target = a->Position() + Vec3(u(-1, 1), u(-1, 1), u(-1, 1));
            // Starting 20 units out keeps the origin outside the shape, which reaches less than 3
            // units from the node even at scale 2. A ray that starts inside a box is no hit, and
            // would not compare with a mesh.
            Vec3 from = target + glm::normalize(Vec3(u(-1, 1), u(-1, 1), u(-1, 1))) * 20.0f;
            auto hb = Cast(from, target - from, kInfiniteDistance, LayerMask::Of(1));
            auto hm = Cast(from, target - from, kInfiniteDistance, LayerMask::Of(2));
            ASSERT_EQ(hb.has_value(), hm.has_value()) << round << "/" << k;
            if (!hb) continue;
            EXPECT_NEAR(hb->distance, hm->distance, 1e-3f);
            ExpectNear(hb->normal, hm->normal, 1e-3f);
            EXPECT_NEAR(glm::length(hb->normal), 1.0f, 1e-5f);
            // The normal is square to the face: a parallel ray close by that
            // meets the same face lands in its plane.
            for (const Vec3& nudge : {Vec3(0.01f, 0, 0), Vec3(0, 0.01f, 0), Vec3(0, 0, 0.01f)}) {
                auto side = Cast(from + nudge, target - from, kInfiniteDistance, LayerMask::Of(1));
                // The nudged ray may miss or land on a neighbouring face, whose plane is another
                // one; the differing normal sorts those cases out.
                if (side && glm::length(side->normal - hb->normal) < 1e-4f) {
                    EXPECT_NEAR(glm::dot(side->point - hb->point, hb->normal), 0, 1e-4f);
                }
            }
        }
        // Takes the pair out at once, without waiting for the end of a frame, so it can't stand in
        // the way of the next round's rays.
        scene.RemoveNow(parent);
    }
}

TEST_F(PhysicsFixture, RayAgainstSpheres) {
    MakeNode({0, 0, 0})->AddComponent<SphereCollider>(0.5f);
    // The two scale rules differ: the centre offset is scaled per axis, 1 * 3 = 3 in y, while the
    // radius takes the largest factor, 0.5 * 3 = 1.5. A ray from x = 20 at that height meets the
    // sphere at 10 + 1.5 = 11.5.
    Node* stretched = MakeNode({10, 0, 0});
    stretched->SetLocalScale({1, 3, 2});  // the largest scale, 3, scales the radius
    stretched->AddComponent<SphereCollider>(0.5f, Vec3(0, 1, 0));  // centre (10, 3, 0) in the world
    RunCases(*this, {
        {"head on", {0, 0, -5}, {0, 0, 1}, true, {0, 0, -0.5f}, {0, 0, -1}},
        {"from above", {0, 9, 0}, {0, -2, 0}, true, {0, 0.5f, 0}, {0, 1, 0}},
        {"grazing miss", {0, 0.51f, -5}, {0, 0, 1}, false, {}, {}},
        {"starts inside", {0, 0.1f, 0}, {0, 0, 1}, false, {}, {}},
        {"behind the origin", {0, 0, 5}, {0, 0, 1}, false, {}, {}},
        {"scaled node", {20, 3, 0}, {-1, 0, 0}, true, {11.5f, 3, 0}, {1, 0, 0}},
    });
}

// The value 0.1 for normal.y separates ground from wall: the slope's normal has y = 0.707, the
// steep back's has y = 0.
TEST_F(PhysicsFixture, RampGivesHeightAlongTheSlopeAndAWallOnItsSteepSide) {
    const TriangleMeshPtr ramp = tw_test::MakeRampMesh();
    MakeNode({0, 0, 0})->AddComponent<MeshCollider>(ramp);
    Node* turned = MakeNode({10, 0, 0});  // turned a quarter: rises toward -x
    turned->SetLocalRotation(math::TurnY(90));
    turned->AddComponent<MeshCollider>(ramp);

    // Downward ground probes: the slope's height is 0.5 - z.
    for (float z : {-0.45f, -0.2f, 0.0f, 0.3f, 0.49f})
        for (float x : {-0.4f, 0.0f, 0.25f}) {
            auto hit = Cast({x, 5, z}, {0, -1, 0}, 10);
            ASSERT_TRUE(hit) << x << "," << z;
            EXPECT_NEAR(hit->point.y, 0.5f - z, 1e-4f);
            EXPECT_GT(hit->normal.y, 0.1f);
            ExpectNear(hit->normal, glm::normalize(Vec3(0, 1, 1)), 1e-4f);
        }
    // After the quarter turn, height falls with x as it fell with z before: 0.5 - (x - 10), which
    // is 0.8 at x = 9.7.
    auto turnedHit = Cast({10 - 0.3f, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(turnedHit);
    EXPECT_NEAR(turnedHit->point.y, 0.8f, 1e-4f);
    ExpectNear(turnedHit->normal, glm::normalize(Vec3(1, 1, 0)), 1e-4f);

    // The obstacle probe's view: the steep side is a wall, the slope is not.
    auto wall = Cast({0, 0.5f, -3}, {0, 0, 1}, 5);
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->point.z, -0.5f, 1e-4f);
    EXPECT_LE(wall->normal.y, 0.1f);
    ExpectNear(wall->normal, {0, 0, -1}, 1e-4f);
    // A level ray at y = 0.25 meets the slope where 0.5 - z = 0.25, so at z = 0.25.
    auto slope = Cast({0, 0.25f, 3}, {0, 0, -1}, 5);
    ASSERT_TRUE(slope);
    EXPECT_NEAR(slope->point.z, 0.25f, 1e-4f);
    EXPECT_GT(slope->normal.y, 0.1f);
    // Double sided: from inside the wedge the slope is met from below, and
    // the normal faces the ray.
    auto inside = Cast({0, 0.1f, 0}, {0, 1, 0}, 5);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(inside->point.y, 0.5f, 1e-4f);
    EXPECT_LT(inside->normal.y, 0.0f);
}

// --- which hit

TEST_F(PhysicsFixture, ClosestOfSeveralHitsWinsWhateverTheOrderOfCreation) {
    // Created far, near, middle, farthest, so neither the first nor the last collider made is the
    // right answer.
    Node* far = Box({8, 0, 0});
    Node* near = Box({2, 0, 0}, Vec3(1), nullptr, "Untagged", 3);
    Node* mid = MakeNode({5, 0, 0});
    mid->AddComponent<SphereCollider>(0.5f);
    // A big mesh (longer than the grid lists per cell) standing behind all.
    Node* hill = MakeNode({20, 0, 0});
    // Two units thick around x = 20: the front face is at 19 and the back face at 21.
    hill->AddComponent<MeshCollider>(MakeBoxMesh({2, 30, 30}));

    auto hit = Cast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, near);
    EXPECT_NEAR(hit->distance, 1.5f, 1e-5f);
    // Leaving out layer 3 takes the nearest box away without touching the scene, so the sphere at
    // x = 5 is next.
    hit = Cast({0, 0, 0}, {1, 0, 0}, kInfiniteDistance, ~LayerMask::Of(3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, mid);
    EXPECT_EQ(hit->shape, ColliderShape::Sphere);
    // Disabling the components, not the nodes, clears the way to the hill, whose front lies at
    // distance 19.
    far->GetComponent<BoxCollider>()->enabled = false;
    mid->GetComponent<SphereCollider>()->enabled = false;
    hit = Cast({0, 0, 0}, {1, 0, 0}, kInfiniteDistance, ~LayerMask::Of(3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, hill);
    EXPECT_NEAR(hit->distance, 19, 1e-4f);
    // From the far side the big mesh is nearest.
    hit = Cast({40, 0, 0}, {-1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, hill);
}

// Also covers the two other ways to ask: with no record to fill, and through Physics, which takes
// no world argument.
TEST_F(PhysicsFixture, HitReportsNodeColliderTagAndShape) {
    Node* water = Box({0, 0, 0}, Vec3(1), nullptr, "Water", 4);
    auto hit = Cast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Of(4));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, water);
    EXPECT_EQ(hit->collider, water->GetComponent<BoxCollider>());
    EXPECT_EQ(hit->tag, "Water");
    EXPECT_EQ(hit->shape, ColliderShape::Box);
    EXPECT_TRUE(world.Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Of(4), nullptr)) << "the hit record is optional";
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Of(4))) << "the facade uses the current world";
}

TEST_F(PhysicsFixture, LayerMasksFilter) {
    Box({0, 0, 0}, Vec3(1), nullptr, "Untagged", 3);
    Box({0, 0, 5}, Vec3(1), nullptr, "Untagged", 40);  // outside 0..31: in no mask
    struct Case {
        LayerMask mask;
        bool hits;
    } cases[] = {
        {LayerMask::Of(3), true},
        {LayerMask::Of(4), false},
        {LayerMask::Of(4) | LayerMask::Of(3), true},
        {LayerMask::Everything(), true},
        {LayerMask::Nothing(), false},
        {LayerMask::Of(40), false},
    };
    // These rays come down at z = 0, where just the layer 3 box stands. The box on layer 40 is
    // probed by itself afterwards, with the mask that lets everything through.
    for (const Case& c : cases) EXPECT_EQ(Cast({0, 5, 0}, {0, -1, 0}, 10, c.mask).has_value(), c.hits) << c.mask.bits;
    EXPECT_FALSE(Cast({0, 5, 5}, {0, -1, 0}, 10).has_value()) << "a layer out of range is never hit";
}

TEST_F(PhysicsFixture, MaxDistanceIsInclusiveAndInfiniteReachesFarAway) {
    Box({0, 0, 0});
    Box({0, 0, 300});
    // The box top is at 0.5, so the hit is at exactly 4.5; a limit equal to the distance still
    // counts.
    EXPECT_TRUE(Cast({0, 5, 0}, {0, -1, 0}, 4.5f));
    EXPECT_FALSE(Cast({0, 5, 0}, {0, -1, 0}, 4.49f));
    // The touch ray: from a camera above, no length limit.
    auto hit = Cast({0, 20, -20}, Vec3(0, 0.5f, 300) - Vec3(0, 20, -20));
    // The ray drops 19.5 over 320 units of z. It passes above the near box at about y = 18.8 and
    // reaches the far one's top at its middle, some 320.6 units away.
    ASSERT_TRUE(hit);
    ExpectNear(hit->point, {0, 0.5f, 300}, 1e-3f);
    EXPECT_GT(hit->distance, 300);
    EXPECT_FALSE(Cast({0, 20, -20}, {0, 1, 1})) << "a ray into the sky ends";
}

// A query with an unusable origin, direction or limit returns false and does not write to the
// record.
TEST_F(PhysicsFixture, BadInputsAreNoHit) {
    Box({0, 0, 0});
    const float nan = std::nanf("");
    const float inf = kInfiniteDistance;
    struct Case {
        const char* name;
        Vec3 origin, dir;
        float max;
    } cases[] = {
        {"zero direction", {0, 5, 0}, {0, 0, 0}, 10},
        {"NaN origin", {nan, 5, 0}, {0, -1, 0}, 10},
        {"NaN direction", {0, 5, 0}, {0, nan, 0}, 10},
        {"infinite direction", {0, 5, 0}, {0, -inf, 0}, 10},
        {"infinite origin", {0, inf, 0}, {0, -1, 0}, 10},
        {"NaN distance", {0, 5, 0}, {0, -1, 0}, nan},
        {"negative distance", {0, 5, 0}, {0, -1, 0}, -1},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        // A marker value that no cast here could produce, to show that the record was not written.
        hit.distance = 123;
        EXPECT_FALSE(world.Raycast(c.origin, c.dir, c.max, LayerMask::Everything(), &hit)) << c.name;
        EXPECT_EQ(hit.distance, 123) << c.name << ": the record is left alone";
    }
    // A tiny or huge direction is only a direction.
    EXPECT_TRUE(Cast({0, 5, 0}, {0, -1e-30f, 0}, 10));
    // Squaring 1e30 overflows a float and squaring 1e-30 gives zero, so the direction can't be
    // normalised by a plain length. This one leans 0.1 in z per unit of drop: after 4.5 units it
    // is at z = 0.45, just within the box's half width of 0.5.
    EXPECT_TRUE(Cast({0, 5, 0}, {0, -1e30f, 1e29f}, 10));
}

TEST_F(PhysicsFixture, BrokenShapesAreNeverHit) {
    Node* flat = Box({0, 0, 0});
    // A zero scale leaves a transform that can't be inverted. That differs from a box whose own
    // size is zero under a sound node, as in the last case of this test.
    flat->SetLocalScale({1, 0, 1});  // squashed flat by its node
    Node* lost = Box({5, 0, 0});
    // The box was placed at x = 5 before its position became NaN. The probe there shows that the
    // old placement does not linger.
    lost->SetLocalPosition({std::nanf(""), 0, 0});
    MakeNode({10, 0, 0})->AddComponent<MeshCollider>();  // no mesh
    MakeNode({15, 0, 0})->AddComponent<SphereCollider>(0.0f);
    for (float x : {0.0f, 5.0f, 10.0f, 15.0f}) EXPECT_FALSE(Cast({x, 5, 0}, {0, -1, 0})) << x;
    // A box of zero height is a thin slab and does stop rays.
    MakeNode({20, 0, 0})->AddComponent<BoxCollider>(Vec3(1, 0, 1));
    auto hit = Cast({20, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0, 1e-4f);
}

// --- switching on and off, moving, removing

TEST_F(PhysicsFixture, DisabledInactiveParkedAndTemplateCollidersAreNotHit) {
    // The parent is there so that activity and parking can also be switched from above; the
    // collider must follow its ancestors' state, not just its own node's.
    Node* parent = MakeNode({0, 0, 0});
    Node* a = Box({0, 0, 0}, Vec3(1), parent);
    auto* box = a->GetComponent<BoxCollider>();
    const Vec3 o(0, 5, 0), down(0, -1, 0);
    // Shows that the ray hits at all, otherwise the misses below would prove nothing.
    ASSERT_TRUE(Cast(o, down));

    box->enabled = false;
    EXPECT_FALSE(Cast(o, down)) << "disabled";
    box->enabled = true;
    EXPECT_TRUE(Cast(o, down)) << "re-enabled";

    a->SetActive(false);
    EXPECT_FALSE(Cast(o, down)) << "inactive node";
    a->SetActive(true);
    parent->SetActive(false);
    EXPECT_FALSE(Cast(o, down)) << "inactive parent";
    parent->SetActive(true);
    EXPECT_TRUE(Cast(o, down));

    // Parked (a pool's idle node): out of the grid too, until it comes back.
    parent->SetParked(true);
    EXPECT_FALSE(Cast(o, down)) << "parked parent";
    // Parking takes the collider out of the grid itself, rather than leaving it there for rays to
    // pass over.
    EXPECT_EQ(world.Grid().CountAt(0, 0), 0u);
    parent->SetParked(false);
    EXPECT_TRUE(Cast(o, down)) << "unparked";

    // A collider added while its node is inactive joins when the node wakes.
    Node* sleeper = MakeNode({5, 0, 0});
    // Must come before AddComponent, so that the collider has not yet joined the world when the
    // node wakes.
    sleeper->SetActive(false);
    sleeper->AddComponent<SphereCollider>(0.5f);
    EXPECT_FALSE(Cast({5, 5, 0}, down));
    sleeper->SetActive(true);
    EXPECT_TRUE(Cast({5, 5, 0}, down));

    // Templates are never hit; their copies are.
    Node* tpl = scene.CreateTemplate("pickup");
    tpl->AddComponent<SphereCollider>(0.5f);
    tpl->SetLocalPosition({10, 0, 0});
    EXPECT_FALSE(Cast({10, 5, 0}, down));
    Node* copy = scene.Instantiate(*tpl, {10, 0, 0}, QuatIdentity());
    auto hit = Cast({10, 5, 0}, down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, copy);
    // The box, the sleeper's sphere and the copy's sphere; the template's own collider is not
    // counted.
    EXPECT_EQ(world.ColliderCount(), 3u);
}

TEST_F(PhysicsFixture, MovingAParentMovesItsColliders) {
    // A chunk with a row of floor blocks, shifted back by a chunk as the
    // origin follows the snake.
    Node* chunk = MakeNode({0, 0, 0});
    std::vector<Node*> blocks;
    for (int x = 0; x < 15; ++x) blocks.push_back(Box({float(x), 0, 0}, Vec3(1), chunk, "Grass"));
    auto hit = Cast({12, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, blocks[12]);

    // Only the chunk is moved. Block 12 ends up at 12 - 15 = -3 and the row covers -15 to -1, so
    // the old spot at x = 12 must be empty.
    chunk->SetLocalPosition({-15, 0, 0});
    EXPECT_FALSE(Cast({12, 5, 0}, {0, -1, 0}, 10));
    hit = Cast({-3, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, blocks[12]);

    // A pooled node handed out: from the park position into the chunk.
    Node* pool = MakeNode({0, 0, 0});
    Node* pooled = Box({0, 0, 0}, Vec3(1), nullptr, "Pickup");
    pooled->SetPosition({-1000, 0, -1000});
    pooled->SetParent(pool, true);
    EXPECT_TRUE(Cast({-1000, 5, -1000}, {0, -1, 0}, 10));
    pooled->SetPosition({-5, 1, 0});
    // The true keeps the world position: with the chunk at -15, the node stays at x = -5 and does
    // not become -20.
    pooled->SetParent(chunk, true);
    EXPECT_FALSE(Cast({-1000, 5, -1000}, {0, -1, 0}, 10));
    hit = Cast({-5, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, pooled);
    // The pooled box sits at y = 1, so its top at 1.5 is met before the floor block below it,
    // whose top is at 0.5.
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-5f);

    // A changed shape is seen at once.
    blocks[0]->GetComponent<BoxCollider>()->SetSize({1, 4, 1});
    hit = Cast({-15, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 2, 1e-5f);
}

TEST_F(PhysicsFixture, RemovedCollidersDisappearAtTheEndOfTheFrame) {
    Node* chunk = MakeNode({0, 0, 0});
    Node* a = Box({0, 0, 0}, Vec3(1), chunk);
    Node* b = Box({3, 0, 0});
    // b now carries two colliders. The sphere reaches up to y = 2 and hides the box top at 0.5; it
    // spans x 1 to 5, so it stays clear of the ray at x = 0.
    b->AddComponent<SphereCollider>(2.0f);
    ASSERT_EQ(world.ColliderCount(), 3u);

    scene.Remove(chunk);
    EXPECT_TRUE(Cast({0, 5, 0}, {0, -1, 0})) << "still there until the frame ends";
    // Removes a single component; the node and its box stay.
    scene.Remove(b->GetComponent<SphereCollider>());
    scene.EndOfFrame();
    EXPECT_FALSE(Cast({0, 5, 0}, {0, -1, 0}));
    auto hit = Cast({3, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit) << "the box on b stays";
    // With the sphere gone the ray falls through to the box top.
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-5f);
    EXPECT_EQ(world.ColliderCount(), 1u);
    (void)a;

    // Slots are reused by new colliders.
    Box({6, 0, 0});
    EXPECT_TRUE(Cast({6, 5, 0}, {0, -1, 0}));
    EXPECT_EQ(world.ColliderCount(), 2u);
}

TEST(PhysicsWorldLifetime, WorldAndSceneMayEndInEitherOrder) {
    // Colliders that woke before any world exist are adopted by the next one.
    auto scene = std::make_unique<SceneGraph>();
    Node* n = scene->CreateNode("floor");
    n->AddComponent<BoxCollider>();
    {
        // The inner scope ends this world while the scene and its collider live on.
        PhysicsWorld world;
        EXPECT_EQ(world.ColliderCount(), 1u);
        EXPECT_TRUE(world.Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr));
    }
    // The collider must let go of its link when the world ends, or it would point at a destroyed
    // one.
    EXPECT_FALSE(n->GetComponent<BoxCollider>()->Link().Joined());
    // With no world alive, the facade answers no hit.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything()));
    // The world outlives the scene: the colliders leave as they go.
    PhysicsWorld world;
    // A second world takes in the same collider, so leaving the first one did not spoil it for
    // joining again.
    EXPECT_EQ(world.ColliderCount(), 1u);
    scene.reset();
    // Destroying the scene unregisters its colliders, so the world is left with none to follow.
    EXPECT_EQ(world.ColliderCount(), 0u);
    EXPECT_FALSE(world.Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(), nullptr));
}

}  // namespace

// Rays read the layers the broadphase keeps with each collider: only the
// ray's own are box-tested, and a collider that takes another layer is seen
// on it from its next placement.
TEST_F(PhysicsFixture, RaysBoxTestOnlyTheirLayersAndFollowALayerChangeOnTheNextMove) {
    constexpr int kFloor = 8, kWall = 9, kBody = 11;
    // 81 blocks with their tops at y = 0, just below the level rays fired at y = 0.5.
    for (int x = -4; x <= 4; ++x)
        for (int z = -4; z <= 4; ++z) Box({float(x), -0.5f, float(z)}, Vec3(1), nullptr, "Floor", kFloor);
    Node* wall = Box({0, 0.5f, 3}, Vec3(1), nullptr, "Wall", kWall);

    auto hit = Cast({0, 0.5f, 0}, {0, 0, 1}, 5, LayerMask::Of(kWall));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, wall);
    // candidates counts the boxes tested by the last query: the wall alone, although floor blocks
    // share the cells the ray passes.
    EXPECT_EQ(world.LastQuery().candidates, 1u) << "the floors under the ray are not box-tested";
    EXPECT_FALSE(Cast({0, 0.5f, 0}, {0, 0, 1}, 5, LayerMask::Of(kBody)));
    EXPECT_EQ(world.LastQuery().candidates, 0u);

    // Assigning the layer does not notify the world; the SetPosition after it makes a new
    // placement, which reads the layer again. The wall's front is then at 2.5 - 0.5 = 2.
    wall->layer = kBody;
    wall->SetPosition({0, 0.5f, 2.5f});
    hit = Cast({0, 0.5f, 0}, {0, 0, 1}, 5, LayerMask::Of(kBody));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 2.0f, 1e-5f);
    EXPECT_FALSE(Cast({0, 0.5f, 0}, {0, 0, 1}, 5, LayerMask::Of(kWall))) << "its old layer's cells let it go";
    EXPECT_EQ(world.LastQuery().candidates, 0u);

    // Gone from a cell, its layer no longer draws rays into that cell's boxes.
    wall->SetPosition({30, 0.5f, 30});
    // The wall has left the ray's path, so even a mask with its present layer finds nothing to
    // test.
    EXPECT_FALSE(Cast({0, 0.5f, 0}, {0, 0, 1}, 5, LayerMask::Of(kBody)));
    EXPECT_EQ(world.LastQuery().candidates, 0u);
    // The floors never changed, so the wall's moves must not have disturbed their layer's entries.
    EXPECT_TRUE(Cast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Of(kFloor)));
}
