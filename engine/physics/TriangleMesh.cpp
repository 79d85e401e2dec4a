/*
 * Turns an indexed triangle list into a bounding-box tree once, in the constructor, and answers
 * closest-hit ray queries from it. Build reorders the triangles so that each leaf is one
 * contiguous run, so their order need not match the index list. Raycast walks the tree with a
 * fixed stack and shrinks its reach with each nearer hit, so later boxes are rejected sooner.
 */
#include "engine/physics/TriangleMesh.h"

#include <algorithm>
#include <numeric>

#include "engine/core/Log.h"

namespace eng {
namespace {
constexpr uint32_t kSingleLeafLimit = 32;  // below this a tree costs more than it saves
constexpr uint32_t kLeafSize = 4;
constexpr int kMaxDepth = 64;
// Slack on the barycentric tests so that a ray down a shared edge of two
// triangles meets at least one of them.
constexpr float kEdgeSlack = 1e-6f;
}  // namespace

TriangleMesh::TriangleMesh(std::vector<Vec3> positions, std::vector<uint32_t> indices)
    : positions_(std::move(positions)), indices_(std::move(indices)) {
    const size_t triCount = indices_.size() / 3;
    size_t badIndex = 0;
    tris_.reserve(triCount);
    std::vector<Vec3> centroids;
    centroids.reserve(triCount);
    for (size_t i = 0; i < triCount; ++i) {
        uint32_t a = indices_[3 * i], b = indices_[3 * i + 1], c = indices_[3 * i + 2];
        if (a >= positions_.size() || b >= positions_.size() || c >= positions_.size()) {
            ++badIndex;
            continue;
        }
        const Vec3 &p0 = positions_[a], &p1 = positions_[b], &p2 = positions_[c];
        if (!IsFinite(p0) || !IsFinite(p1) || !IsFinite(p2)) continue;
        Triangle t{p0, p1 - p0, p2 - p0};
        // Zero when corners coincide or lie on a line, and also when a triangle is so small that
        // the square underflows.
        if (glm::dot(glm::cross(t.e1, t.e2), glm::cross(t.e1, t.e2)) == 0.0f) continue;
        tris_.push_back(t);
        centroids.push_back((p0 + p1 + p2) / 3.0f);
        bounds_.Expand(p0);
        bounds_.Expand(p1);
        bounds_.Expand(p2);
    }
    if (badIndex > 0)
        Log::Warning("TriangleMesh: dropped ", badIndex, " triangles whose indices are outside the ",
                     positions_.size(), " positions.");
    if (tris_.empty()) return;
    const uint32_t n = static_cast<uint32_t>(tris_.size());
    // An estimate, not a bound: 100 triangles reserve 52 nodes, but halving them down to leaves of
    // 3 or 4 makes 63. Build therefore reaches nodes by index, since a growing nodes_ would leave
    // references dangling.
    nodes_.reserve(n <= kSingleLeafLimit ? 1 : 2 * (n / kLeafSize + 1));
    nodes_.emplace_back();
    Build(0, 0, n, centroids);
}

std::shared_ptr<const TriangleMesh> TriangleMesh::Create(std::vector<Vec3> positions, std::vector<uint32_t> indices) {
    return std::make_shared<const TriangleMesh>(std::move(positions), std::move(indices));
}

void TriangleMesh::Build(uint32_t node, uint32_t first, uint32_t count, std::vector<Vec3>& centroids) {
    Aabb box, centres;
    for (uint32_t i = first; i < first + count; ++i) {
        const Triangle& t = tris_[i];
        box.Expand(t.v0);
        box.Expand(t.v0 + t.e1);
        box.Expand(t.v0 + t.e2);
        centres.Expand(centroids[i]);
    }
    nodes_[node].box = box;
    // The larger limit is for the root alone: 32 triangles stay one leaf, while 33 split into 16
    // and 17 and go on down to 4 or fewer.
    const bool leaf = node == 0 ? count <= kSingleLeafLimit : count <= kLeafSize;
    if (leaf) {
        nodes_[node].first = first;
        nodes_[node].count = count;
        return;
    }
    // Median split on the widest spread of centroids keeps the tree balanced,
    // so its depth stays near log2(count).
    Vec3 spread = centres.max - centres.min;
    int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    const uint32_t half = count / 2;
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), first);
    // Splitting by count rather than by position leaves both halves non-empty even when all
    // centroids are equal, so the recursion ends.
    std::nth_element(order.begin(), order.begin() + half, order.end(),
                     [&](uint32_t a, uint32_t b) { return centroids[a][axis] < centroids[b][axis]; });
    // Gathered aside first, since copying within tris_ would overwrite triangles still to be read;
    // centroids take the same order to stay paired with them.
    std::vector<Triangle> tris(count);
    std::vector<Vec3> cents(count);
    for (uint32_t i = 0; i < count; ++i) {
        tris[i] = tris_[order[i]];
        cents[i] = centroids[order[i]];
    }
    std::copy(tris.begin(), tris.end(), tris_.begin() + first);
    std::copy(cents.begin(), cents.end(), centroids.begin() + first);

    // Both children are added before either is built, so the right one sits at left + 1 and the
    // parent stores one index.
    const uint32_t left = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    nodes_.emplace_back();
    nodes_[node].first = left;
    nodes_[node].count = 0;
    Build(left, first, half, centroids);
    Build(left + 1, first + half, count - half, centroids);
}

// Distances are in multiples of d's length, and the normal is unnormalised and follows the
// winding, not the ray. A miss leaves tOut and normal untouched; trianglesTested, which may be
// null, is added to.
bool TriangleMesh::Raycast(const Vec3& o, const Vec3& d, float maxT, float* tOut, Vec3* normal,
                           uint32_t* trianglesTested) const {
    if (nodes_.empty()) return false;
    const Vec3 invDir = Ray::SafeInverse(d);
    float best = maxT;
    int bestTri = -1;
    uint32_t tested = 0;
    uint32_t stack[kMaxDepth];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const BvhNode& node = nodes_[stack[--top]];
        float enter;
        // Tested on leaving the stack, not on entering, so a hit found meanwhile can rule the node
        // out.
        if (!RayAabb(o, invDir, node.box, 0.0f, best, &enter)) continue;
        if (node.count == 0) {
            if (top + 2 > kMaxDepth) continue;  // cannot happen with a median split
            stack[top++] = node.first + 1;
            stack[top++] = node.first;
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
            const Triangle& tri = tris_[i];
            ++tested;
            Vec3 p = glm::cross(d, tri.e2);
            // Its sign is not tested, so triangles are hit from both sides.
            float det = glm::dot(tri.e1, p);
            if (det == 0.0f) continue;  // ray in the triangle's plane
            float inv = 1.0f / det;
            Vec3 s = o - tri.v0;
            float u = glm::dot(s, p) * inv;
            if (u < -kEdgeSlack || u > 1.0f + kEdgeSlack) continue;
            Vec3 q = glm::cross(s, tri.e1);
            float v = glm::dot(d, q) * inv;
            if (v < -kEdgeSlack || u + v > 1.0f + kEdgeSlack) continue;
            float t = glm::dot(tri.e2, q) * inv;
            // The first hit may lie exactly at maxT; later ones must be strictly nearer, so the
            // first of equal hits is kept.
            if (t >= 0.0f && (t < best || (bestTri < 0 && t <= best))) {
                best = t;
                bestTri = static_cast<int>(i);
            }
        }
    }
    if (trianglesTested) *trianglesTested += tested;
    if (bestTri < 0) return false;
    *tOut = best;
    *normal = glm::cross(tris_[bestTri].e1, tris_[bestTri].e2);
    return true;
}

TriangleMeshPtr MakeBoxMesh(const Vec3& size, const Vec3& center) {
    const Vec3 h = glm::abs(size) * 0.5f;
    std::vector<Vec3> p;
    p.reserve(8);
    // Bits 0, 1 and 2 of i pick the high side on x, y and z: corner 5 is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        p.push_back(center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
    // Counter-clockwise seen from outside.
    std::vector<uint32_t> idx = {
        0, 2, 1, 1, 2, 3,  // -z
        4, 5, 6, 5, 7, 6,  // +z
        0, 4, 2, 2, 4, 6,  // -x
        1, 3, 5, 3, 7, 5,  // +x
        0, 1, 4, 1, 5, 4,  // -y
        2, 6, 3, 3, 6, 7,  // +y
    };
    return TriangleMesh::Create(std::move(p), std::move(idx));
}

}  // namespace eng
