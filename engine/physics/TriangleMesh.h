#pragma once
// An immutable triangle soup for mesh colliders, in the collider node's local
// space. Built once and shared (thousands of floor blocks hold the same one).
// Triangles are double sided. Meshes of more than 32 triangles get a bounding
// volume tree, so a ray against a hill of a few hundred triangles tests a
// handful of them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Geometry.h"

namespace eng {

class TriangleMesh {
public:
    // Triangles whose indices fall outside `positions`, whose corners are not
    // finite or whose area is zero are dropped (with one warning line for
    // bad indices); a trailing partial triangle is ignored.
    TriangleMesh(std::vector<Vec3> positions, std::vector<uint32_t> indices);
    static std::shared_ptr<const TriangleMesh> Create(std::vector<Vec3> positions, std::vector<uint32_t> indices);

    const std::vector<Vec3>& Positions() const { return positions_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    // Triangles that take part in ray tests.
    size_t TriangleCount() const { return tris_.size(); }
    const Aabb& Bounds() const { return bounds_; }

    // Closest crossing of o + t * d for t in [0, maxT] (d need not be unit).
    // The normal is the triangle's, not normalised and not yet turned to face
    // the ray. `trianglesTested`, when given, grows by the triangles tried.
    bool Raycast(const Vec3& o, const Vec3& d, float maxT, float* t, Vec3* normal,
                 uint32_t* trianglesTested = nullptr) const;

private:
    struct Triangle {
        Vec3 v0, e1, e2;
    };
    struct BvhNode {
        Aabb box;
        uint32_t first = 0;  // leaf: first triangle; inner: left child (right is first + 1)
        uint32_t count = 0;  // triangles in a leaf; 0 for an inner node
    };
    void Build(uint32_t node, uint32_t first, uint32_t count, std::vector<Vec3>& centroids);

    std::vector<Vec3> positions_;
    std::vector<uint32_t> indices_;
    std::vector<Triangle> tris_;  // in tree order
    std::vector<BvhNode> nodes_;
    Aabb bounds_;
};

using TriangleMeshPtr = std::shared_ptr<const TriangleMesh>;

// A closed box of `size` centred on `center`: 12 triangles.
TriangleMeshPtr MakeBoxMesh(const Vec3& size, const Vec3& center = Vec3(0.0f));

}  // namespace eng
