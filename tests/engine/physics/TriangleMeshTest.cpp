/*
 * Checks the triangle mesh by itself, without nodes or a world: the surface a ray finds, how few
 * triangles it tests, which triangles are dropped when the mesh is built, and the shape of the box
 * mesh. The expected heights come from SurfaceAt, which computes them from the same Height
 * function that MakeHill samples, so its split of each quad must match the mesh's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/Log.h"
#include "engine/physics/TriangleMesh.h"

using namespace eng;

namespace {

// A 24 x 24 heightfield of 1152 triangles over [0, 24]^2, each quad split
// along the diagonal from (x, z) to (x + 1, z + 1).
float Height(int x, int z) { return 2.0f * std::sin(0.7f * float(x)) * std::cos(0.4f * float(z)) + 0.1f * float(x); }

// Lays out 25 x 25 points row by row along x, so point (x, z) has index z * 25 + x. Both triangles
// of a quad are wound to face up.
TriangleMesh MakeHill() {
    constexpr int n = 24;
    std::vector<Vec3> p;
    std::vector<uint32_t> idx;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) p.push_back({float(x), Height(x, z), float(z)});
    auto at = [](int x, int z) { return uint32_t(z * (n + 1) + x); };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            idx.insert(idx.end(), {at(x, z), at(x + 1, z + 1), at(x + 1, z)});
            idx.insert(idx.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1)});
        }
    return TriangleMesh(std::move(p), std::move(idx));
}

// The height of the heightfield's surface at (x, z), from the plane of the
// triangle that covers it.
float SurfaceAt(float x, float z) {
    // Picks the half of the quad by comparing fx with fz, then walks along its two edges. On the
    // diagonal, fx = fz, both formulas give h00 + fx * (h11 - h00), so either half may answer
    // there.
    int cx = int(std::floor(x)), cz = int(std::floor(z));
    float fx = x - float(cx), fz = z - float(cz);
    float h00 = Height(cx, cz), h11 = Height(cx + 1, cz + 1);
    if (fx >= fz) return h00 + fx * (Height(cx + 1, cz) - h00) + fz * (h11 - Height(cx + 1, cz));
    return h00 + fz * (Height(cx, cz + 1) - h00) + fx * (h11 - Height(cx, cz + 1));
}

TEST(TriangleMesh, LargeMeshFindsTheSurfaceTestingFewTriangles) {
    const TriangleMesh hill = MakeHill();
    ASSERT_EQ(hill.TriangleCount(), 1152u);
    std::mt19937 rng(3);
    // Kept off the rim, so each ray has a full quad beneath it.
    std::uniform_real_distribution<float> u(0.01f, 23.99f);
    uint32_t worst = 0;
    for (int i = 0; i < 500; ++i) {
        float x = u(rng), z = u(rng);
        float t;
        Vec3 n;
        uint32_t tested = 0;
        ASSERT_TRUE(hill.Raycast({x, 50, z}, {0, -1, 0}, 100, &t, &n, &tested)) << x << "," << z;
        // The direction has unit length, so the height hit is the start height less t.
        EXPECT_NEAR(50 - t, SurfaceAt(x, z), 1e-3f) << x << "," << z;
        EXPECT_GT(std::fabs(n.y), 0.0f);
        worst = std::max(worst, tested);
    }
    EXPECT_LT(worst, 40u) << "the tree keeps a vertical ray to a few leaves";
    // Exactly down a shared diagonal edge: one of the two triangles answers.
    float t;
    Vec3 n;
    EXPECT_TRUE(hill.Raycast({5.5f, 50, 5.5f}, {0, -1, 0}, 100, &t, &n));
    EXPECT_NEAR(50 - t, SurfaceAt(5.5f, 5.5f), 1e-3f);
    // A ray that stops short, and one beside the mesh.
    EXPECT_FALSE(hill.Raycast({5.5f, 50, 5.5f}, {0, -1, 0}, 10, &t, &n));
    EXPECT_FALSE(hill.Raycast({-1, 50, 5}, {0, -1, 0}, 100, &t, &n));
}

TEST(TriangleMesh, BadTrianglesAreDroppedWithOneWarning) {
    LogCapture log;
    const float nan = std::nanf("");
    // Five positions and 14 indices: four whole triples and two indices left over. Points 0, 1 and
    // 4 all lie on the x axis, which is why that triple has no area.
    TriangleMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {nan, 0, 0}, {2, 0, 0}},
                      {0, 1, 2,    // good
                       0, 1, 9,    // index out of range
                       0, 3, 2,    // not finite
                       0, 1, 4,    // zero area
                       0, 2});     // partial
    EXPECT_EQ(mesh.TriangleCount(), 1u);
    EXPECT_TRUE(log.Contains("TriangleMesh: dropped 1 triangles whose indices are outside the 5 positions."));
    // Several triangles are dropped for different reasons, yet one warning is logged in all.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);

    // An empty mesh is valid: it has no triangles and rays miss it.
    TriangleMesh empty({}, {});
    float t;
    Vec3 n;
    EXPECT_EQ(empty.TriangleCount(), 0u);
    EXPECT_FALSE(empty.Raycast({0, 1, 0}, {0, -1, 0}, 10, &t, &n));
}

TEST(TriangleMesh, BoxMeshIsClosedAndFacesOutward) {
    const TriangleMeshPtr box = MakeBoxMesh({2, 4, 6}, {1, 0, 0});
    EXPECT_EQ(box->TriangleCount(), 12u);
    // The centre x = 1 and half sizes 1, 2 and 3 give these corners exactly.
    EXPECT_EQ(box->Bounds().min, Vec3(0, -2, -3));
    EXPECT_EQ(box->Bounds().max, Vec3(2, 2, 3));
    const Vec3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& d : dirs) {
        float t;
        Vec3 n;
        // Starts 10 units from the centre, outside even the longest half size of 3, and aims at
        // the middle of a face.
        ASSERT_TRUE(box->Raycast(Vec3(1, 0, 0) - d * 10.0f, d, 100, &t, &n));
        EXPECT_LT(glm::dot(n, d), 0) << "the face met from outside winds outward";
    }
}

}  // namespace
