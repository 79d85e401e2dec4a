/*
 * Checks the mesh builders and the flat-shading conversion: box and quad shapes, the unwelding of
 * shared corners and the answer to a broken mesh. A helper walks a result's triangles and compares
 * each face normal with the outward direction and with the stored normals, so a flipped winding is
 * reported with its triangle number.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

using namespace eng;

namespace {
// Every face's normal agrees with its winding and points away from the centre.
void ExpectOutwardFlatFaces(const Mesh& m) {
    // Guards the indexing below. A failed assertion leaves only this helper, so the calling test
    // goes on.
    ASSERT_TRUE(m.IsValid());
    Vec3 centre(0);
    for (const Vec3& p : m.positions) centre += p / float(m.positions.size());
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3& a = m.positions[m.indices[t]];
        const Vec3& b = m.positions[m.indices[t + 1]];
        const Vec3& c = m.positions[m.indices[t + 2]];
        const Vec3 n = mesh::FaceNormal(a, b, c);
        // The centre is the average of the vertices, which lies inside a convex mesh; a concave
        // one could fail here with correct winding.
        EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - centre), 0.0f) << "triangle " << t / 3;
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(glm::dot(m.normals[m.indices[t + k]], n), 1.0f, 1e-5f);
    }
}
}  // namespace

TEST(Mesh, BoxFacesPointOutwardWithFlatNormals) {
    MeshRef box = mesh::Box({2, 1, 4}, {1, 0, 0, 1});
    // Four vertices for each of six faces, since a corner needs a different normal on each face it
    // touches.
    EXPECT_EQ(box->VertexCount(), 24u);
    EXPECT_EQ(box->TriangleCount(), 12u);
    EXPECT_EQ(box->bounds.min, Vec3(-1, -0.5f, -2));
    EXPECT_EQ(box->bounds.max, Vec3(1, 0.5f, 2));
    EXPECT_EQ(box->colors[5], Color(1, 0, 0, 1));
    ExpectOutwardFlatFaces(*box);

    MeshRef quad = mesh::Quad({2, 3});
    EXPECT_EQ(quad->bounds.Size(), Vec3(2, 3, 0));
    EXPECT_EQ(mesh::FaceNormal(quad->positions[0], quad->positions[1], quad->positions[2]), Vec3(0, 0, -1));
}

TEST(Mesh, FlatShadingUnweldsSharedVertices) {
    // A tetrahedron sharing its four corners between four faces.
    Mesh welded;
    welded.name = "Rock";
    welded.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    welded.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    welded.indices = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    welded.MarkChanged();

    MeshRef flat = mesh::FlatShaded(welded);
    EXPECT_EQ(flat->VertexCount(), 12u);
    EXPECT_EQ(flat->TriangleCount(), 4u);
    // Vertex 4 is the second corner of the second triangle (0, 3, 1), hence colour 3 of the welded
    // mesh.
    EXPECT_EQ(flat->colors[4], welded.colors[3]) << "colours travel with their corners";
    EXPECT_EQ(flat->bounds.max, Vec3(1, 1, 1));
    ExpectOutwardFlatFaces(*flat);

    welded.indices.push_back(9);  // broken: not whole triangles, out of range
    LogCapture log;
    EXPECT_FALSE(welded.IsValid());
    EXPECT_EQ(mesh::FlatShaded(welded)->VertexCount(), 0u);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}
