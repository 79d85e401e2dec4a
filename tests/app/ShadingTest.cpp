// The world lit and fogged at the vertices against the same frame lit and
// fogged at the pixels: a seeded frame of every level, drawn both ways from
// one game state, must match pixel for pixel within small bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/GameStart.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/ScreenCapture.h"
#include "engine/storage/DataFolder.h"
#include "game/snake/Autopilot.h"
#include "tests/support/DrawnFrames.h"

namespace {

// Fog blended across a triangle instead of worked out per pixel is the only
// difference there may be; lighting is per face either way. A big face that
// crosses the fog's band (a 7 x 7 obstacle's flank) can bend the blend a
// little more at a handful of pixels, never enough to see.
constexpr int kMaxChannelDifference = 4;    // of 255, at all but a few pixels
constexpr int kMaxOutlierDifference = 16;   // of 255, at any pixel
constexpr double kMaxOutlierShare = 0.001;  // of the pixels may pass the first bound
constexpr double kMaxMeanDifference = 0.1;  // of 255, over the frame

struct Difference {
    int max = 0;
    double mean = 0;
    double outlierShare = 0;  // pixels with a channel over kMaxChannelDifference
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    double sum = 0;
    size_t n = 0, pixels = 0, outliers = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4, ++pixels) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c, ++n) {
            const int diff = std::abs(int(a[i + c]) - int(b[i + c]));
            worst = std::max(worst, diff);
            sum += diff;
        }
        d.max = std::max(d.max, worst);
        if (worst > kMaxChannelDifference) ++outliers;
    }
    d.mean = n ? sum / double(n) : 0;
    d.outlierShare = pixels ? double(outliers) / double(pixels) : 0;
    return d;
}

class Shading : public ::testing::TestWithParam<int>, protected tw_test::DrawnFrames {
protected:
    void SetUp() override { Open(480, 270); }
};

TEST_P(Shading, PerVertexMatchesPerPixelOnASeededFrameOfTheLevel) {
    const int level = GetParam();
    eng::Runtime rt;
    tarrowin::app::StoredPreferences preferences;
    eng::Random::Seed(5);
    tarrowin::Autopilot pilot;
    rt.Input().Attach(pilot);
    tarrowin::app::StartScenes(rt.Scene(), level);
    // Past the loading pass and the countdown, a few seconds into the run.
    for (int i = 0; i < 60 * 14; ++i) rt.Tick(1.0f / 60.0f);

    renderer.SetShading(eng::gl::GLRenderer::Shading::PerVertex);
    renderer.Render(size);
    const auto perVertex = eng::gl::ReadFramebuffer(int(size.x), int(size.y));
    renderer.SetShading(eng::gl::GLRenderer::Shading::PerPixel);
    renderer.Render(size);
    const auto perPixel = eng::gl::ReadFramebuffer(int(size.x), int(size.y));
    rt.Input().Detach(pilot);

    ASSERT_EQ(perVertex.size(), perPixel.size());
    ASSERT_GT(renderer.Stats().triangles, 1000) << "the frame should show the world";
    const Difference d = Compare(perVertex, perPixel);
    if (d.max > kMaxOutlierDifference || d.outlierShare > kMaxOutlierShare || d.mean > kMaxMeanDifference) {
        eng::gl::WritePNG(dir.Path() / "per-vertex.png", int(size.x), int(size.y), perVertex);
        eng::gl::WritePNG(dir.Path() / "per-pixel.png", int(size.x), int(size.y), perPixel);
    }
    EXPECT_LE(d.max, kMaxOutlierDifference) << "level " << level;
    EXPECT_LE(d.outlierShare, kMaxOutlierShare) << "level " << level;
    EXPECT_LE(d.mean, kMaxMeanDifference) << "level " << level;
    std::printf("level %d: largest difference %d, %.4f%% of pixels over %d, mean %.3f\n", level, d.max,
                100 * d.outlierShare, kMaxChannelDifference, d.mean);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Shading, ::testing::Range(1, 9));

}  // namespace
