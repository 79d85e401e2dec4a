#pragma once
// What one camera draws of the world's meshes this frame, worked out on the
// CPU so any backend can draw it: the matrix of every copy in view in one
// array, opaque copies in runs by batch, then transparent copies far to
// near, neighbours of one batch in one run (transparent surfaces, such as
// water, first and one run per batch). Groups (chunks) are tested
// against the view before the renderers in them; a group wholly in view
// spares its renderers the test.
//
// Building allocates nothing once its arrays have grown to the scene.
#include <cstdint>
#include <vector>

#include "engine/core/MathTypes.h"

namespace eng {

class Camera;
class Material;
class Mesh;
struct MeshBatch;

struct Frustum {
    Vec4 planes[6];
    static Frustum Of(const Mat4& viewProj);
    bool Sees(const Vec3& center, float radius) const;
    // 0 outside, 1 crossing a plane, 2 inside every plane.
    int Classify(const Vec3& center, const Vec3& halfExtents) const;
};

// The live cameras that draw (enabled, on active nodes) in ascending depth;
// equal depths keep the order they were made. Reuses `out`.
void CamerasInDrawOrder(std::vector<const Camera*>& out);

struct DrawRun {
    int32_t batch;
    uint32_t first, count;  // into Instances()
    const Mesh* mesh;
    const Material* material;
};

struct DrawQueueStats {
    int listed = 0;        // renderers in the batches walked
    int groupsCulled = 0;  // groups out of view
    int culled = 0;        // copies left out as outside the view
};

class DrawQueue {
public:
    // Room for that many copies in view, so the first frames do not grow.
    void Reserve(size_t copies, size_t transparentCopies);
    // The camera's view at that width / height.
    void Build(const Camera& camera, float aspect);

    const Mat4& ViewProj() const { return viewProj_; }
    const Vec3& Eye() const { return eye_; }
    const std::vector<Mat4>& Instances() const { return instances_; }
    // Opaque runs first (OpaqueRuns() of them), then transparent ones.
    const std::vector<DrawRun>& Runs() const { return runs_; }
    size_t OpaqueRuns() const { return opaqueRuns_; }
    const DrawQueueStats& Stats() const { return stats_; }

private:
    struct Sphere {
        const Mesh* mesh = nullptr;
        uint32_t version = 0;
        Vec3 center{0};
        float radius = 0;
    };
    struct TransparentItem {
        int queue;  // surfaces (below kQueueTransparent) sort by batch, not depth
        float depth;
        int32_t batch;
        uint32_t matrix;  // into transparentMatrices_
    };
    const Sphere& BoundsOf(size_t batch, const Mesh& mesh);

    Mat4 viewProj_{1.0f};
    Vec3 eye_{0};
    std::vector<Mat4> instances_;
    std::vector<DrawRun> runs_;
    size_t opaqueRuns_ = 0;
    std::vector<TransparentItem> transparent_;
    std::vector<Mat4> transparentMatrices_;
    std::vector<Sphere> spheres_;  // by batch
    DrawQueueStats stats_;
};

}  // namespace eng
