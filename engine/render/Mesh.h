#pragma once
// Triangle meshes for the low-poly world: positions, normals, vertex colours
// and indices, with their bounds. Meshes are flat-shaded: every triangle owns
// its three vertices and they carry the face normal, so colours and lighting
// change per face. Meshes are shared between renderers through MeshRef.
//
// Winding: the world is left-handed (x right, y up, z forward), and a front
// face runs clockwise as seen from the front; its normal is
// normalize(cross(b - a, c - a)).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/ContentId.h"

namespace eng {

struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
    bool Contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

class Mesh {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;    // one per vertex; empty until computed
    std::vector<Color> colors;    // one per vertex, or empty for white
    std::vector<uint32_t> indices;  // three per triangle
    Bounds bounds;
    // Bumped by MarkChanged so the backend re-uploads an edited mesh.
    uint32_t version = 0;
    // Which object this is, for GPU caches (never copied).
    ContentId contentId;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    // Whole triangles, indices in range, normals and colours sized to match.
    bool IsValid() const;

    void RecalculateBounds();
    // Gives each triangle's vertices its face normal. Vertices shared by
    // several triangles keep the last face's normal: unweld first.
    void RecalculateFlatNormals();
    void SetColor(const Color& c);  // every vertex
    // After editing the arrays: new bounds and a new version.
    void MarkChanged();
};

using MeshRef = std::shared_ptr<Mesh>;

namespace mesh {
Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c);
// A box centred on the origin, four vertices per face.
MeshRef Box(const Vec3& size, const Color& color = Color(1, 1, 1, 1), std::string name = "Box");
inline MeshRef Cube(const Color& color = Color(1, 1, 1, 1)) { return Box(Vec3(1, 1, 1), color, "Cube"); }
// A rectangle in the xy plane centred on the origin, facing -z (toward a
// camera that looks along +z).
MeshRef Quad(const Vec2& size, const Color& color = Color(1, 1, 1, 1), std::string name = "Quad");
// A copy in which no two triangles share a vertex, with flat normals.
MeshRef FlatShaded(const Mesh& source);
}  // namespace mesh

}  // namespace eng
