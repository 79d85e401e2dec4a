#pragma once
// A backend that draws nothing and writes down what it would have drawn:
// every camera's world meshes worked out exactly as the GL backend works
// them out (the same DrawQueue), each instanced draw kept as a record. It
// runs headless, so benchmarks and tests can measure and check what a frame
// submits without a GPU.
#include <cstdint>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/DrawQueue.h"

namespace eng {

class RecordingRenderer {
public:
    struct Draw {
        const Camera* camera;
        const Mesh* mesh;
        const Material* material;
        uint32_t copies;
        bool transparent;
    };
    struct Stats {
        int drawCalls = 0;
        int instances = 0;
        int triangles = 0;
        int culled = 0;
        int listed = 0;  // renderers in the batches walked
    };

    RecordingRenderer();
    // One frame of `framebuffer` pixels: what each camera would draw.
    void Render(Vec2 framebuffer);
    const std::vector<Draw>& Draws() const { return draws_; }
    const Stats& LastStats() const { return stats_; }

private:
    DrawQueue queue_;
    std::vector<const Camera*> cameras_;
    std::vector<Draw> draws_;
    Stats stats_;
};

}  // namespace eng
