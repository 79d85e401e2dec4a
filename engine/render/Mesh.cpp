/*
 * Checks, measures and builds indexed triangle meshes. Box and Quad append faces through AddFace,
 * which writes positions, normals, colours and indices together, while FlatShaded unwelds an
 * existing mesh and computes its normals afterwards. Each builder ends with MarkChanged, so a
 * returned mesh has bounds that match its vertices.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

bool Mesh::IsValid() const {
    if (indices.size() % 3 != 0) return false;
    if (!normals.empty() && normals.size() != positions.size()) return false;
    if (!colors.empty() && colors.size() != positions.size()) return false;
    return std::all_of(indices.begin(), indices.end(), [&](uint32_t i) { return i < positions.size(); });
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    // Starts from a real vertex, not from zero, so a mesh far from the origin does not get a box
    // stretched to reach it.
    bounds.min = bounds.max = positions.front();
    for (const Vec3& p : positions) {
        bounds.min = glm::min(bounds.min, p);
        bounds.max = glm::max(bounds.max, p);
    }
}

void Mesh::RecalculateFlatNormals() {
    // Filling first sizes the normals to the positions, so stale ones cannot fail IsValid. It also
    // leaves an up vector on vertices that no triangle uses, and on the whole mesh when its
    // indices are broken.
    normals.assign(positions.size(), Vec3(0, 1, 0));
    if (!IsValid()) return;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        Vec3 n = mesh::FaceNormal(positions[a], positions[b], positions[c]);
        normals[a] = normals[b] = normals[c] = n;
    }
}

// Leaves the version as it was, so MarkChanged must follow for the backend to pick up the new
// colours.
void Mesh::SetColor(const Color& c) { colors.assign(positions.size(), c); }

void Mesh::MarkChanged() {
    RecalculateBounds();
    ++version;
}

namespace mesh {

Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    return len > 1e-12f ? n / len : Vec3(0, 1, 0);  // a degenerate face still gets a usable normal
}

namespace {
// One face as two triangles (p0 p1 p2) and (p0 p2 p3); cross(u, v) must be
// the face normal for the winding to come out clockwise from the front.
void AddFace(Mesh& m, const Vec3& centre, const Vec3& u, const Vec3& v, const Color& color) {
    // Taken before the corners are pushed, so a second face starts at 4 and its indices become 4 5
    // 6, 4 6 7.
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const Vec3 n = glm::normalize(glm::cross(u, v));
    // The order sets the winding: p1 - p0 is 2u and p2 - p0 is 2u + 2v, whose cross product is 4
    // cross(u, v), along n.
    const Vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    for (const Vec3& p : corners) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.colors.push_back(color);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}
}  // namespace

MeshRef Box(const Vec3& size, const Color& color, std::string name) {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    const Vec3 h = size * 0.5f;
    const Vec3 X(h.x, 0, 0), Y(0, h.y, 0), Z(0, 0, h.z);
    AddFace(*m, X, Y, Z, color);
    // Opposite faces swap u and v, which flips the cross product: cross(Y, Z) is +X and cross(Z,
    // Y) is -X.
    AddFace(*m, -X, Z, Y, color);
    AddFace(*m, Y, Z, X, color);
    AddFace(*m, -Y, X, Z, color);
    AddFace(*m, Z, X, Y, color);
    AddFace(*m, -Z, Y, X, color);
    m->MarkChanged();
    return m;
}

MeshRef Quad(const Vec2& size, const Color& color, std::string name) {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    // Up comes before right because cross(Y, X) is -Z, the side the quad must face.
    AddFace(*m, Vec3(0, 0, 0), Vec3(0, size.y * 0.5f, 0), Vec3(size.x * 0.5f, 0, 0), color);
    m->MarkChanged();
    return m;
}

MeshRef FlatShaded(const Mesh& source) {
    auto m = std::make_shared<Mesh>();
    m->name = source.name;
    if (!source.IsValid()) {
        Log::Warning("Mesh '", source.name, "' has broken indices; its flat-shaded copy is empty.");
        m->MarkChanged();
        return m;
    }
    const size_t n = source.indices.size();
    m->positions.reserve(n);
    m->colors.reserve(n);
    m->indices.reserve(n);
    // Each index becomes a vertex of its own: a quad with 4 vertices and 6 indices comes out with
    // 6 vertices, indexed 0 to 5.
    for (size_t i = 0; i < n; ++i) {
        uint32_t src = source.indices[i];
        m->positions.push_back(source.positions[src]);
        m->colors.push_back(source.colors.empty() ? Color(1, 1, 1, 1) : source.colors[src]);
        m->indices.push_back(static_cast<uint32_t>(i));
    }
    m->RecalculateFlatNormals();
    m->MarkChanged();
    return m;
}

}  // namespace mesh
}  // namespace eng
