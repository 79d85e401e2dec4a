// The head is never lost behind a cloud or a tree: in a seeded run of every
// level, sampled once a second for a minute, the head's pixels in a frame
// drawn with everything match those in the same frame drawn without the
// props and clouds that give way to the camera (probe frames: the head in
// one flat colour, no UI), in at least 99% of the samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/GameStart.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/ScreenCapture.h"
#include "engine/scene/SceneGraph.h"
#include "game/snake/Autopilot.h"
#include "game/snake/Timer.h"
#include "tests/support/DrawnFrames.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;  // a fixed frame, long enough to keep the run short
constexpr int kSamples = 60;           // one a second
// Of the head's open pixels, for a sample to pass: all but a pixel or two
// of its rim (a head is some 40 to 200 pixels here).
constexpr double kVisibleShare = 0.97;

using Renderer = eng::gl::GLRenderer;


size_t KeyPixels(const std::vector<uint8_t>& px) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        n += px[i] == Renderer::kProbeKey[0] && px[i + 1] == Renderer::kProbeKey[1] && px[i + 2] == Renderer::kProbeKey[2];
    return n;
}

const eng::Mesh* HeadMesh(eng::SceneGraph& g) {
    for (eng::Node* r : g.Roots())
        if (r->name == "Snake")
            if (eng::Node* head = r->FindChild("Head"))
                if (auto* m = head->GetComponent<eng::MeshRenderer>()) return m->GetMesh().get();
    return nullptr;
}

class Sight : public ::testing::TestWithParam<int>, protected tw_test::DrawnFrames {
protected:
    void SetUp() override { Open(400, 225); }
};

TEST_P(Sight, NoCloudOrTreeCoversTheHeadInASeededMinute) {
    const int level = GetParam();
    eng::Runtime rt;
    tarrowin::app::StoredPreferences preferences;
    eng::Random::Seed(uint64_t(40 + level));
    tarrowin::Autopilot pilot;
    rt.Input().Attach(pilot);
    tarrowin::app::StartScenes(rt.Scene(), level);
    // Past the loading pass and the countdown, in long frames: the loading
    // pass builds its chunks at once whatever the frame.
    for (int i = 0; i < 140; ++i) rt.Tick(0.1f);
    if (tarrowin::Timer* timer = tarrowin::Timer::Instance.Get()) timer->timeLeft = 1000;  // a whole minute of run
    const eng::Mesh* head = HeadMesh(rt.Scene());
    ASSERT_TRUE(head);

    int passed = 0, inView = 0;
    double worst = 1;
    for (int sample = 0; sample < kSamples; ++sample) {
        for (int i = 0; i < int(1 / kStep); ++i) rt.Tick(kStep);
        renderer.SetProbe({head, true});
        renderer.Render(size);
        const size_t open = KeyPixels(eng::gl::ReadFramebuffer(int(size.x), int(size.y)));
        renderer.SetProbe({head, false});
        renderer.Render(size);
        const auto frame = eng::gl::ReadFramebuffer(int(size.x), int(size.y));
        const size_t seen = KeyPixels(frame);
        renderer.SetProbe({});
        if (open == 0) continue;  // the head hidden by the ground itself, or off the frame: not ours to judge
        ++inView;
        const double share = double(seen) / double(open);
        worst = std::min(worst, share);
        if (share >= kVisibleShare) {
            ++passed;
        } else {
            eng::gl::WritePNG(dir.Path() / ("covered-" + std::to_string(sample) + ".png"), int(size.x), int(size.y),
                              frame);
            std::printf("level %d, second %d: %zu of %zu head pixels seen\n", level, sample + 1, seen, open);
        }
    }
    rt.Input().Detach(pilot);
    EXPECT_GE(inView, kSamples * 9 / 10) << "the head should be in the frame";
    EXPECT_GE(passed, int(std::ceil(0.99 * inView))) << "level " << level;
    std::printf("level %d: head clear in %d of %d samples, worst %.3f\n", level, passed, inView, worst);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Sight, ::testing::Range(1, 9));

}  // namespace
