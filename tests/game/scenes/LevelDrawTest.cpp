// What a frame of a level submits, against the recording backend: exactly
// the copies in view (chunks left out whole must hide nothing that shows),
// never a parked pool node, and nothing allocated once warmed up.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/DrawQueue.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/SceneGraph.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/PlayingLevel.h"

namespace {

// Every live renderer tested against each camera's view on its own, with no
// groups: the copies a frame must draw.
int CopiesInView(eng::SceneGraph& scene, eng::Vec2 framebuffer) {
    std::vector<eng::MeshRenderer*> renderers;
    scene.FindObjectsOfType<eng::MeshRenderer>(renderers);
    std::vector<const eng::Camera*> cameras;
    eng::CamerasInDrawOrder(cameras);
    int copies = 0;
    for (const eng::Camera* camera : cameras) {
        const eng::Rect px = camera->PixelRect(framebuffer);
        const eng::Mat4 viewProj = camera->ProjectionMatrix(px.width / px.height) * camera->ViewMatrix();
        const eng::Frustum frustum = eng::Frustum::Of(viewProj);
        for (const eng::MeshRenderer* r : renderers) {
            if (!r->IsVisible() || r->GetMesh()->indices.empty()) continue;
            const eng::Mesh& mesh = *r->GetMesh();
            const eng::Mat4& m = r->GetNode()->LocalToWorld();
            const float scale = std::max({glm::length(eng::Vec3(m[0])), glm::length(eng::Vec3(m[1])),
                                          glm::length(eng::Vec3(m[2]))});
            const eng::Vec3 center = eng::Vec3(m * eng::Vec4(mesh.bounds.Center(), 1));
            copies += frustum.Sees(center, glm::length(mesh.bounds.Size()) * 0.5f * scale);
        }
    }
    return copies;
}

int ParkedListed() {
    int n = 0;
    for (const eng::MeshBatch& batch : eng::RenderRegistry::Get().Batches())
        for (const eng::MeshRenderer* r : batch.renderers) n += r->GetNode()->Parked();
    return n;
}

TEST(LevelDraw, AFrameDrawsWhatIsInViewAndNothingParkedWithoutAllocating) {
    for (const int levelIndex : {0, 5}) {  // Easy, and Bird's Eye, which sees the most
        tw_test::PlayingLevel level(levelIndex, 9);
        level.PlayFor(3.0f);
        for (const eng::Vec2 framebuffer : {eng::Vec2(1280, 720), eng::Vec2(540, 960)}) {
            eng::RecordingRenderer renderer;
            for (int moment = 0; moment < 3; ++moment) {
                for (int i = 0; i < 90; ++i) level.Tick();  // on through origin shifts and chunk builds
                renderer.Render(framebuffer);
                const int drawn = renderer.LastStats().instances;
                EXPECT_EQ(drawn, CopiesInView(level.Runtime().Scene(), framebuffer))
                    << "level " << levelIndex + 1 << ", moment " << moment;
                EXPECT_GT(drawn, 100);
                EXPECT_EQ(ParkedListed(), 0);
                tw_test::AllocationScope allocs;
                for (int i = 0; i < 3; ++i) renderer.Render(framebuffer);
                EXPECT_EQ(allocs.Count(), 0u) << "level " << levelIndex + 1 << ", moment " << moment;
            }
        }
    }
}

}  // namespace
