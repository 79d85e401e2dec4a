// Floors placed where the chunk builder puts them, probed the way the snake
// probes: the ground ray from above for the riding height and surface tag,
// short horizontal rays at riding height for walls.
#include "ContentFixture.h"
#include "game/world/ChunkGenerator.h"

namespace tarrowin::contenttest {
namespace {

constexpr float kGroundTop = 0.47f, kRaisedTop = 1.47f;

// The surface tag a bundle's floors carry.
std::string SurfaceTag(const GroundBundleSO& g) {
    eng::Node* n = g.ground.Get();
    return n ? n->tag : "";
}

TEST_F(ContentTest, FloorTopsSitWhereTheSnakeRides) {
    struct Case {
        std::string what;
        eng::Node* tpl;
        float placedAt;  // the builder's height: elevation x elevationRange
        float top;
        std::string tag;
    };
    std::vector<Case> cases;
    for (const auto& g : content.groundBundles) {
        cases.push_back({g->name + " ground", g->ground.Get(), 0, kGroundTop, SurfaceTag(*g)});
        cases.push_back({g->name + " raised", g->elevated.Get(), 2, kRaisedTop, SurfaceTag(*g)});
    }
    for (const TemplateRef& w : content.waterBlocks) cases.push_back({w->name, w.Get(), -0.4f, 0.2f, "Water"});
    cases.push_back({"quicksand", content.quicksand.Get(), -0.1f, 0.37f, "Quicksand"});

    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(c.tpl, {x, c.placedAt, 0});
        eng::RaycastHit hit;
        ASSERT_TRUE(Ground(x + 0.3f, 0.2f, &hit, 2));
        EXPECT_NEAR(hit.point.y, c.top, 0.02f);
        EXPECT_EQ(hit.tag, c.tag);
        EXPECT_GT(hit.normal.y, 0.99f);
        x += 3;  // one cell apart with a gap, so probes see one block each
    }
    // Water and quicksand lie below the ground a snake comes from.
    EXPECT_LT(0.2f, kGroundTop - 0.1f);
}

TEST_F(ContentTest, GrassIsFoundAboveTheBlockItGrowsOn) {
    const GroundBundleSO& g = *content.groundBundles.front();
    for (float elevation : {0.0f, 1.0f}) {
        SCOPED_TRACE(elevation);
        const float x = elevation * 4;
        Place(elevation > 0 ? g.elevated.Get() : g.ground.Get(), {x, elevation * 2, 0});
        Place(content.grass.Get(), {x, elevation + 1, 0});
        eng::RaycastHit hit;
        ASSERT_TRUE(Ground(x + 0.2f, -0.25f, &hit, 2));
        EXPECT_EQ(hit.tag, "Grass");
        const float top = elevation > 0 ? kRaisedTop : kGroundTop;
        EXPECT_GT(hit.point.y, top);
        EXPECT_LT(hit.point.y, top + 0.15f);  // thin: the snake sinks into the tuft, not onto a shelf
    }
}

// The classifier's neighbourhood classes, indexed [dx + 1][dy + 1]; dy runs along z.
struct SlopeCase {
    const char* what;
    int cls[3][3];
};

TEST_F(ContentTest, RampsRiseTowardTheRaisedNeighboursTheClassifierSaw) {
    // Every rule of the classifier: straight, outer and inner pieces at each angle.
    const SlopeCase cases[] = {
        {"straight, D high", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
        {"straight, L high", {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"straight, U high", {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}}},
        {"straight, R high", {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}},
        {"outer, LD high", {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"outer, LU high", {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}},
        {"outer, RU high", {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}},
        {"outer, RD high", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
        {"inner, D and L high", {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
        {"inner, L and U high", {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
        {"inner, U and R high", {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {"inner, R and D high", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
    };
    float z0 = 0;
    for (const auto& g : content.groundBundles) {
        const eng::Node* pieces[3] = {g->slope.Get(), g->slopeCorner.Get(), g->slopeInverse.Get()};
        float x = 0;
        z0 += 3;
        for (const SlopeCase& c : cases) {
            SCOPED_TRACE(g->name + ": " + c.what);
            int mode = -1;
            const float angle = ChunkGenerator::SlopeAngleFromClasses(c.cls, mode);
            ASSERT_GE(angle, 0);
            ASSERT_TRUE(mode >= 0 && mode <= 2);
            eng::Node* ramp = Place(const_cast<eng::Node*>(pieces[mode]), {x, 2, z0});
            ramp->SetLocalRotation(eng::math::TurnY(angle));  // as the builder turns it
            eng::Vec3 away(0);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dz = -1; dz <= 1; ++dz) {
                    if (c.cls[dx + 1][dz + 1] != 1) continue;
                    away -= eng::Vec3(float(dx), 0, float(dz));
                    eng::RaycastHit hit;
                    ASSERT_TRUE(Ground(x + 0.45f * float(dx), z0 + 0.45f * float(dz), &hit, 2));
                    EXPECT_NEAR(hit.point.y, kRaisedTop - 0.05f, 0.04f) << "toward (" << dx << ", " << dz << ")";
                    EXPECT_GT(hit.normal.y, kWallNormalY);
                }
            // The far side meets the ground it leads down to.
            away = glm::normalize(away) * 0.45f;
            if (std::abs(away.x) > 0.1f && std::abs(away.z) > 0.1f) away = glm::sign(away) * 0.45f;
            eng::RaycastHit low, mid;
            ASSERT_TRUE(Ground(x + away.x, z0 + away.z, &low, 2));
            EXPECT_NEAR(low.point.y, kGroundTop + 0.05f, 0.04f);
            ASSERT_TRUE(Ground(x, z0, &mid, 2));
            EXPECT_GT(mid.point.y, kGroundTop + 0.2f);
            EXPECT_LT(mid.point.y, kRaisedTop - 0.2f);
            EXPECT_EQ(mid.tag, SurfaceTag(*g));
            EXPECT_GT(mid.normal.y, kWallNormalY);
            x += 3;
        }
    }
}

TEST_F(ContentTest, RaisedSidesAreWallsAndTheirTopIsNot) {
    const GroundBundleSO& g = *content.groundBundles.front();
    Place(g.elevated.Get(), {0, 2, 0});
    const float head = kGroundTop + kRideHeight;
    const eng::Vec3 sides[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const eng::Vec3& toward : sides) {
        SCOPED_TRACE(toward.x + 10 * toward.z);
        // A head on the ground next door, riding toward the block.
        const eng::Vec3 from = -toward * 0.6f + eng::Vec3(0, head, 0);
        eng::RaycastHit hit;
        ASSERT_TRUE(physics.Raycast(from, toward, 0.2f, layers::kObstacleMask, &hit));
        EXPECT_LE(hit.normal.y, kWallNormalY);
        // Sunk in snow or grass it meets the wall too.
        EXPECT_TRUE(physics.Raycast(from - eng::Vec3(0, 0.32f, 0), toward, 0.2f, layers::kObstacleMask, nullptr));
        // A head riding on the top toward the edge meets nothing.
        EXPECT_FALSE(physics.Raycast(toward * 0.3f + eng::Vec3(0, kRaisedTop + kRideHeight - 0.32f, 0), toward, 0.2f,
                                     layers::kObstacleMask, nullptr));
    }
}

TEST_F(ContentTest, ClimbingARampMeetsNoWall) {
    // A ramp at angle 0 rising toward -z, the raised block beyond it; the
    // head follows the ground probe up, as the snake does, probing ahead.
    for (const auto& g : content.groundBundles) {
        SCOPED_TRACE(g->name);
        const float x = 4.0f * float(&g - content.groundBundles.data());
        Place(g->ground.Get(), {x, 0, 1});
        Place(g->slope.Get(), {x, 2, 0});
        Place(g->elevated.Get(), {x, 2, -1});
        for (float z = 1.3f; z > -1.3f; z -= 0.05f) {
            eng::RaycastHit ground;
            ASSERT_TRUE(Ground(x + 0.1f, z, &ground, 2)) << z;
            const eng::Vec3 head(x + 0.1f, ground.point.y + kRideHeight, z);
            eng::RaycastHit wall;
            if (physics.Raycast(head, {0, 0, -1}, 0.2f, layers::kObstacleMask, &wall)) {
                EXPECT_GT(wall.normal.y, kWallNormalY) << "a wall at z " << z;
            }
        }
    }
}

}  // namespace
}  // namespace tarrowin::contenttest
