// Obstacles keep to the cells the classifier claimed for them, and whatever
// blocks or rewards the snake is met by its probes at riding height on
// ground and on raised ground alike.
#include "ContentFixture.h"
#include "engine/tween/Animations.h"

namespace tarrowin::contenttest {
namespace {

// Cells x0..x1, z0..z1 relative to the anchor, as a box in the chunk's units.
struct Cells {
    int x0, x1, z0, z1;
    // Cells are centred on whole coordinates, so half a cell is added at each end: x0 = -1, x1 = 0
    // spans -1.5 to 0.5, two cells wide. The huge y range leaves height open.
    eng::Vec3 Min() const { return {float(x0) - 0.5f, -1e9f, float(z0) - 0.5f}; }
    eng::Vec3 Max() const { return {float(x1) + 0.5f, 1e9f, float(z1) + 0.5f}; }
};

// One template with the cells it may fill and the yaws to try it at. The cells do not turn with
// the yaw, so a turned copy still has to fit the same ones.
struct Obstacle {
    eng::Node* tpl;
    Cells cells;
    bool visualsInside;  // trees may spread their crowns over the next cells
    std::vector<float> yaws;
};

std::vector<Obstacle> Obstacles(const WorldContent& c) {
    std::vector<Obstacle> out;
    // Oblique angles matter because a square is widest across its diagonal: a box of half-width
    // 0.4 fits its cell at yaw 0 but reaches 0.57 at 45, past the 0.5 edge.
    const std::vector<float> any = {0, 15, 30, 45, 60, 75, 90, 135, 180, 225, 270, 315};
    for (const auto& t : c.treeBundles)
        for (const TemplateRef& tree : t->trees) out.push_back({tree.Get(), {0, 0, 0, 0}, false, any});
    for (const auto& p : c.extra1x1PropsBundles)
        for (const TemplateRef& prop : p->extra1x1props) out.push_back({prop.Get(), {0, 0, 0, 0}, true, {0, 90, 180, 270}});
    for (const auto& m : c.smallerSizePropsBundles) {
        // From here on the anchor is a corner cell, not the middle, so a turn about it would swing
        // the piece onto other cells. That is why only yaw 0 is tried.
        out.push_back({m->Prop2x2.Get(), {-1, 0, -1, 0}, true, {0}});
        out.push_back({m->Prop2x3.Get(), {-1, 0, -2, 0}, true, {0}});
    }
    for (const auto& b : c.midSizePropsBundles) {
        // The claim is two cells wider than the name says: -6..0 is seven cells for Prop5x5, and
        // likewise six and five for the next two.
        out.push_back({b->Prop5x5.Get(), {-6, 0, -6, 0}, true, {0}});
        out.push_back({b->Prop4x4.Get(), {-5, 0, -5, 0}, true, {0}});
        out.push_back({b->Prop3x3.Get(), {-4, 0, -4, 0}, true, {0}});
    }
    // Mountains grow toward positive x and z from their anchor, opposite to the props above, over
    // eight cells each way.
    for (const TemplateRef& m : c.mountains) out.push_back({m.Get(), {0, 7, 0, 7}, true, {0}});
    return out;
}

// Compares x and z only. Slack widens the cells on every side, to absorb rounding.
bool Inside(const eng::Aabb& box, const Cells& cells, float slack) {
    const eng::Vec3 mn = cells.Min() - eng::Vec3(slack), mx = cells.Max() + eng::Vec3(slack);
    return box.min.x >= mn.x && box.min.z >= mn.z && box.max.x <= mx.x && box.max.z <= mx.z;
}

TEST_F(ContentTest, ObstaclesStayInsideTheirFootprints) {
    for (const Obstacle& o : Obstacles(content)) {
        SCOPED_TRACE(o.tpl->name);
        for (float yaw : o.yaws) {
            // Placed at the origin, so world boxes compare directly with cells given relative to
            // the anchor.
            eng::Node* n = Place(o.tpl, {0, 0, 0}, yaw);
            int colliders = 0;
            ForEachCollider(*n, [&](const eng::Node&, eng::Component&, const eng::Aabb& box) {
                ++colliders;
                EXPECT_TRUE(Inside(box, o.cells, 1e-3f)) << "collider at yaw " << yaw << ": x " << box.min.x << ".."
                                                          << box.max.x << ", z " << box.min.z << ".." << box.max.z;
            });
            // Without this a template with no collider would pass, since the check above would
            // never run.
            EXPECT_GT(colliders, 0);
            if (o.visualsInside)
                ForEachRenderer(*n, [&](const eng::Node& rn, eng::MeshRenderer& r) {
                    const eng::Aabb box = Transformed(rn.LocalToWorld(), r.GetMesh()->bounds.min, r.GetMesh()->bounds.max);
                    EXPECT_TRUE(Inside(box, o.cells, 0.02f)) << "mesh at yaw " << yaw;
                });
            rt.Scene().RemoveNow(n);
        }
    }
}

TEST_F(ContentTest, PatrolsTurnWithinTheirThreeCells) {
    struct Case {
        eng::Node* tpl;
        Cells cells;
    };
    // Both patrols claim their anchor cell and the two on its negative side, enemy2 along x and
    // enemy3 along z: -2..0 allows -2.5 to 0.5.
    for (const Case& c : {Case{content.enemy2.Get(), {-2, 0, 0, 0}}, Case{content.enemy3.Get(), {0, 0, -2, 0}}}) {
        SCOPED_TRACE(c.tpl->name);
        eng::Node* n = Place(c.tpl, {0, 0.6f, 0});
        auto* path = n->GetComponentInChildren<eng::PathAnimation>(true);
        ASSERT_NE(path, nullptr);
        eng::Node* flier = path->GetNode();
        for (float t : {0.0f, 0.5f, 1.0f}) {
            // The pose is set by hand from the path, so start, middle and end are checked without
            // running the clock.
            flier->SetLocalPosition(path->Sample(t));
            ForEachCollider(*n, [&](const eng::Node&, eng::Component&, const eng::Aabb& box) {
                EXPECT_TRUE(Inside(box, c.cells, 1e-3f)) << "at " << t;
            });
        }
        // Compared exactly: the path has to end on its last waypoint, not merely close to it.
        EXPECT_EQ(path->Sample(1), path->waypoints.back());
    }
}

// A head heading for `target` at height y from `reach` away meets a collider
// on `mask`: returns the hit.
bool HeadMeets(eng::PhysicsWorld& physics, eng::Vec3 target, float y, float reach, eng::LayerMask mask,
               eng::RaycastHit* hit, eng::Vec3 dir = {1, 0, 0}) {
    // The ray ends at the target's x and z, because its length equals the distance it starts back.
    // Only those two coordinates of the target count; the height is y, and dir should be level and
    // of unit length.
    const eng::Vec3 from(target.x - dir.x * reach, y, target.z - dir.z * reach);
    return physics.Raycast(from, dir, reach, mask, hit);
}

TEST_F(ContentTest, ProbesMeetObstaclesOnGroundAndOnRaisedGround) {
    float x = 0;
    for (const Obstacle& o : Obstacles(content)) {
        SCOPED_TRACE(o.tpl->name);
        // Obstacle carries no kind, so a tree is told by a box collider on its root together with
        // visualsInside being false, which only the tree rows set.
        const bool tree = o.tpl->GetComponent<eng::BoxCollider>() && o.visualsInside == false;
        for (float elevation : {0.0f, 1.0f}) {
            // Trees stand on the top; everything else at the floor's own height.
            const float placedAt = tree ? elevation + 0.47f : elevation * 2;
            // The surface the head rides on: 0.47 on ground, 1.47 on raised ground. A tree is
            // placed at exactly this height, other obstacles at 0 or 2.
            const float top = 0.47f + elevation;
            eng::Node* n = Place(o.tpl, {x, placedAt, 0});
            std::vector<eng::Vec3> centres;
            ForEachCollider(*n, [&](const eng::Node&, eng::Component&, const eng::Aabb& box) {
                centres.push_back((box.min + box.max) * 0.5f);
            });
            for (const eng::Vec3& c : centres)
                for (float head : {top + kRideHeight, top + kRideHeight - 0.32f}) {
                    eng::RaycastHit hit;
                    // Long enough to start outside the footprint whichever collider is aimed at.
                    // For a mountain it is 7 + 3 = 10, so even a centre at the far edge, 7.5, is
                    // approached from -2.5, two cells short of the near edge.
                    const float span = float(o.cells.x1 - o.cells.x0 + 3);
                    ASSERT_TRUE(HeadMeets(physics, c, head, span, layers::kObstacleMask, &hit))
                        << "elevation " << elevation << ", head " << head;
                    // A hit alone is not enough: a face with a steeper upward normal than this
                    // counts as something to ride up, not as a wall.
                    EXPECT_LE(hit.normal.y, kWallNormalY);
                }
            rt.Scene().RemoveNow(n);
        }
        x += 30;
    }
}

TEST_F(ContentTest, ProbesMeetPickupsAndEnemiesWhereverTheyStand) {
    struct Case {
        eng::Node* tpl;
        float placedAbove;    // over the floor's height (elevation x 2) or, for pickups, over the elevation
        bool overElevation;
        const char* tag;
    };
    std::vector<Case> cases;
    for (const TemplateRef& p : content.pickups) cases.push_back({p.Get(), 1, true, "Pickup"});
    cases.push_back({content.enemy2.Get(), 0.6f, false, "Enemy"});
    cases.push_back({content.enemy3.Get(), 0.6f, false, "Enemy"});
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tpl->name);
        for (float elevation : {0.0f, 1.0f}) {
            const float top = 0.47f + elevation;
            // At elevation 1 a pickup stands at 1 + 1 = 2 but an enemy at 2 + 0.6 = 2.6. The enemy
            // is then 1.13 above the surface instead of 0.13, so its collider has to reach the
            // head from both heights.
            eng::Node* n = Place(c.tpl, {x, (c.overElevation ? elevation : elevation * 2) + c.placedAbove, 0});
            for (float head : {top + kRideHeight, top + kRideHeight - 0.32f}) {
                // Probed along x and along z, since a collider that is thin or off-centre one way
                // could be missed from the other.
                for (eng::Vec3 dir : {eng::Vec3(1, 0, 0), eng::Vec3(0, 0, -1)}) {
                    eng::RaycastHit hit;
                    ASSERT_TRUE(HeadMeets(physics, {x, 0, 0}, head, 0.8f, layers::kPickupMask, &hit, dir))
                        << "elevation " << elevation << ", head " << head;
                    EXPECT_EQ(hit.tag, c.tag);
                }
            }
            rt.Scene().RemoveNow(n);
        }
        x += 5;
    }
    // The water enemy floats on the surface a swimming head rides over.
    Place(content.enemy.Get(), {100, 0.2f, 0});
    eng::RaycastHit hit;
    ASSERT_TRUE(HeadMeets(physics, {100, 0, 0}, 0.2f + kRideHeight, 0.9f, layers::kPickupMask, &hit));
    EXPECT_EQ(hit.tag, "Enemy");
}

}  // namespace
}  // namespace tarrowin::contenttest
