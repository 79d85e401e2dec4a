/*
 * Turns the registry's mesh batches into one camera's draw list. Build walks each batch once,
 * rejects whole groups and then single copies against the frustum, and writes opaque matrices
 * straight into the instance array while transparent ones wait in a side array until they are
 * sorted. Runs index into that array, so both kinds share it, opaque first. Bounding spheres
 * persist between builds, while everything else is cleared at the start of Build, which must
 * therefore finish before a caller reads the runs.
 */
#include "engine/render/DrawQueue.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderGroup.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {
// Raised by every Build of every queue. A group's stored view result counts only while its stamp
// equals the current one, so a result from another camera or an earlier frame is not reused.
uint32_t g_viewStamp = 0;
}

void CamerasInDrawOrder(std::vector<const Camera*>& out) {
    out.clear();
    const auto& list = RenderRegistry::Get().Cameras();
    for (size_t i = 0; i < list.Size(); ++i)
        if (list.At(i)->IsActiveAndEnabled()) out.push_back(list.At(i));
    // An insertion sort: stable, and unlike std::stable_sort it needs no buffer.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

// Each plane is the fourth row of the matrix plus or minus another row. GLM stores columns, hence
// the transpose. Dividing by the normal's length makes a plane's value a true distance in world
// units, which Sees needs to compare with a radius. Normals point inward.
Frustum Frustum::Of(const Mat4& viewProj) {
    Frustum f;
    const Mat4 t = glm::transpose(viewProj);
    const Vec4 r0 = t[0], r1 = t[1], r2 = t[2], r3 = t[3];
    const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) f.planes[i] = planes[i] / glm::length(Vec3(planes[i]));
    return f;
}

// May accept a sphere just outside a corner of the view, since each plane is tested alone; it does
// not reject one that touches the view.
bool Frustum::Sees(const Vec3& c, float radius) const {
    for (const Vec4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
}

int Frustum::Classify(const Vec3& c, const Vec3& h) const {
    int result = 2;
    for (const Vec4& p : planes) {
        const float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
        // The box's reach along the plane normal. With normal (0.6, 0.8, 0) and half extents (5,
        // 5, 1) it is 7, so a centre at distance -8 is outside, 3 crosses and 9 is inside.
        const float r = std::fabs(p.x) * h.x + std::fabs(p.y) * h.y + std::fabs(p.z) * h.z;
        if (d < -r) return 0;
        if (d < r) result = 1;
    }
    return result;
}

const DrawQueue::Sphere& DrawQueue::BoundsOf(size_t batch, const Mesh& mesh) {
    // Growing the array can move it, so a returned reference holds only until the next call.
    if (spheres_.size() <= batch) spheres_.resize(batch + 1);
    Sphere& s = spheres_[batch];
    // Batch positions can come to mean another mesh, and a mesh can change in place, so both
    // pointer and version must match.
    if (s.mesh == &mesh && s.version == mesh.version) return s;
    s.mesh = &mesh;
    s.version = mesh.version;
    s.center = mesh.bounds.Center();
    // Half the box diagonal: a box of 2 by 2 by 1 has diagonal 3 and radius 1.5.
    s.radius = glm::length(mesh.bounds.Size()) * 0.5f;
    if (s.radius <= 0) {  // bounds never computed: measure the points
        Vec3 lo = mesh.positions.empty() ? Vec3(0) : mesh.positions[0], hi = lo;
        for (const Vec3& p : mesh.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
        s.center = (lo + hi) * 0.5f;
        s.radius = glm::length(hi - lo) * 0.5f;
    }
    return s;
}

void DrawQueue::Reserve(size_t copies, size_t transparentCopies) {
    instances_.reserve(copies + transparentCopies);
    transparent_.reserve(transparentCopies);
    transparentMatrices_.reserve(transparentCopies);
    runs_.reserve(256);
    spheres_.reserve(256);
}

void DrawQueue::Build(const Camera& camera, float aspect) {
    stats_ = {};
    instances_.clear();
    runs_.clear();
    transparent_.clear();
    transparentMatrices_.clear();
    viewProj_ = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
    eye_ = camera.GetNode()->Position();
    const Vec3 forward = camera.GetNode()->Forward();
    const Frustum frustum = Frustum::Of(viewProj_);
    const uint32_t stamp = ++g_viewStamp;

    const std::vector<MeshBatch>& batches = RenderRegistry::Get().Batches();
    for (size_t b = 0; b < batches.size(); ++b) {
        const MeshBatch& batch = batches[b];
        // A batch without indices, mesh or material yields no run, and its renderers stay out of
        // the listed count.
        if (batch.renderers.empty() || !batch.mesh || !batch.material || batch.mesh->indices.empty()) continue;
        const Sphere& sphere = BoundsOf(b, *batch.mesh);
        const bool transparent = batch.material->IsTransparent();
        const uint32_t first = uint32_t(instances_.size());
        const size_t n = batch.renderers.size();
        stats_.listed += int(n);
        for (size_t i = 0; i < n; ++i) {
            const RenderGroup* group = batch.groups[i];
            if (group) {
                if (group->viewStamp != stamp) {
                    group->viewStamp = stamp;
                    const Mat4& g = group->GetNode()->LocalToWorld();
                    const Vec3 c = Vec3(g * Vec4(group->bounds.Center(), 1));
                    const Vec3 h = group->bounds.Size() * 0.5f;
                    // World half extents of the turned box: absolute values stop opposite axes
                    // from cancelling. A unit-scale box with half extents (4, 1, 1), turned a
                    // quarter about z, gives (1, 4, 1).
                    const Vec3 e = glm::abs(Vec3(g[0])) * h.x + glm::abs(Vec3(g[1])) * h.y + glm::abs(Vec3(g[2])) * h.z;
                    group->view = uint8_t(frustum.Classify(c, e));
                    if (!group->view) ++stats_.groupsCulled;
                }
                if (!group->view) {
                    ++stats_.culled;
                    continue;
                }
            }
            const MeshRenderer* r = batch.renderers[i];
            if (!r->enabled) continue;
            const Node* node = r->GetNode();
            if (!node->ActiveInHierarchy()) continue;
            const Mat4& m = node->LocalToWorld();
            const bool inside = group && group->view == 2;
            Vec3 center;
            // Opaque copies in a group wholly in view skip this; transparent ones still need the
            // centre for their sort depth.
            if (!inside || transparent) {
                center = Vec3(m * Vec4(sphere.center, 1));
                if (!inside) {
                    // The longest matrix column is the largest axis scale. Scales of 1, 3 and 2
                    // enlarge the radius by 3, so the sphere still covers the stretched mesh.
                    const float scale = std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                                                            glm::dot(Vec3(m[2]), Vec3(m[2]))}));
                    if (!frustum.Sees(center, sphere.radius * scale)) {
                        ++stats_.culled;
                        continue;
                    }
                }
            }
            if (transparent) {
                // Depth is measured along the view direction, not as straight distance to the eye.
                // The matrix index lets the sort move small items instead of whole matrices.
                transparent_.push_back({batch.material->renderQueue, glm::dot(center - eye_, forward), int32_t(b), uint32_t(transparentMatrices_.size())});
                transparentMatrices_.push_back(m);
            } else {
                instances_.push_back(m);
            }
        }
        if (!transparent && instances_.size() > first)
            runs_.push_back({int32_t(b), first, uint32_t(instances_.size()) - first, batch.mesh, batch.material});
    }
    opaqueRuns_ = runs_.size();

    // Transparent copies far to near, their matrices laid out in that order
    // after the opaque ones, so neighbours of one batch stay one run.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const TransparentItem& a, const TransparentItem& b) {
                  const bool surfaceA = a.queue < kQueueTransparent, surfaceB = b.queue < kQueueTransparent;
                  // Surfaces precede the other transparent items, and grouping them by batch gives
                  // each batch a single run, with depth deciding only inside it.
                  if (surfaceA != surfaceB) return surfaceA;
                  if (surfaceA && a.batch != b.batch) return a.batch < b.batch;
                  return a.depth > b.depth;
              });
    const uint32_t sortedStart = uint32_t(instances_.size());
    for (const TransparentItem& item : transparent_) instances_.push_back(transparentMatrices_[item.matrix]);
    // Only neighbours merge, because merging further would break the depth order: batches 4, 4, 7,
    // 4 become three runs.
    for (size_t i = 0; i < transparent_.size();) {
        const int32_t b = transparent_[i].batch;
        size_t j = i + 1;
        while (j < transparent_.size() && transparent_[j].batch == b) ++j;
        runs_.push_back({b, sortedStart + uint32_t(i), uint32_t(j - i), batches[size_t(b)].mesh,
                         batches[size_t(b)].material});
        i = j;
    }
}

}  // namespace eng
