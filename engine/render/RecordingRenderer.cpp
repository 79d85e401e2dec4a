/*
 * Rebuilds one DrawQueue for each camera in draw order and turns its runs into records, summing
 * the counts over the frame. A renderer drawn by two cameras therefore counts twice. Records hold
 * raw pointers and last until the next Render.
 */
#include "engine/render/RecordingRenderer.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace eng {

RecordingRenderer::RecordingRenderer() {
    queue_.Reserve(4096, 1024);
    cameras_.reserve(8);
    draws_.reserve(256);
}

void RecordingRenderer::Render(Vec2 framebuffer) {
    stats_ = {};
    draws_.clear();
    CamerasInDrawOrder(cameras_);
    for (const Camera* camera : cameras_) {
        const Rect px = camera->PixelRect(framebuffer);
        // Rounds outward to whole pixels: x 10.5 with width 20 spans 10 to 31, so w is 21.
        const float w = std::ceil(px.x + px.width) - std::floor(px.x), h = std::ceil(px.y + px.height) - std::floor(px.y);
        if (w <= 0 || h <= 0) continue;
        queue_.Build(*camera, w / h);
        stats_.culled += queue_.Stats().culled;
        stats_.listed += queue_.Stats().listed;
        const std::vector<DrawRun>& runs = queue_.Runs();
        for (size_t i = 0; i < runs.size(); ++i) {
            const DrawRun& run = runs[i];
            // Opaque runs come first in the queue, so the index alone tells the two kinds apart.
            draws_.push_back({camera, run.mesh, run.material, run.count, i >= queue_.OpaqueRuns()});
            ++stats_.drawCalls;
            stats_.instances += int(run.count);
            stats_.triangles += int(run.count) * int(run.mesh->TriangleCount());
        }
    }
}

}  // namespace eng
