/*
 * Runs colour, alpha, opacity and shader-parameter tweens against real components and checks the
 * values they leave behind. The tween calls name no manager, yet they advance when the fixture's
 * manager is ticked, so time passes only through Tick or Run. Tests start their tweens, run the
 * clock to the end of the durations or beyond, then read the components or materials; the last one
 * removes the node while its tweens are still running.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/TextMesh.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIText.h"
#include "engine/scene/SceneGraph.h"
#include "tests/support/AllocCounter.h"

using namespace eng;

namespace {
struct TweenFixture : ::testing::Test {
    TweenManager tweens;
    SceneGraph scene;
    Node* node = scene.CreateNode("ui");
    void Run(float seconds, float step = 0.05f) {
        // The small slack keeps rounding in the summed t from adding a tick: 0.2 seconds in steps
        // of 0.05 gives four ticks, not five.
        for (float t = 0; t < seconds - 1e-4f; t += step) tweens.Tick(UpdateMode::Scaled, step);
    }
};
}  // namespace

TEST_F(TweenFixture, ColoursAlphaAndOpacityReachTheirEnds) {
    auto* image = node->AddComponent<UIImage>();
    auto* label = node->AddComponent<UIText>();
    auto* popup = node->AddComponent<TextMesh>();
    auto* group = node->AddComponent<ScreenGroup>();
    auto* camera = node->AddComponent<Camera>();
    image->color = {0.2f, 0.4f, 0.6f, 1};
    label->color = {1, 1, 1, 1};

    tween::Color(image, {0, 0, 0, 0}, 0.6f);
    tween::Fade(label, 0.0f, 0.4f);
    tween::Color(popup, {1, 0, 0, 0.5f}, 0.4f);
    tween::Opacity(group, 0.0f, 0.2f);
    tween::Color(camera, {1, 1, 0, 1}, 0.35f);

    // The label's 0.4 second fade is half done after this run. With the next run 0.8 seconds have
    // passed, more than the longest tween's 0.6.
    Run(0.2f);
    EXPECT_GT(label->color.w, 0.0f);
    EXPECT_LT(label->color.w, 1.0f);
    EXPECT_EQ(label->color.x, 1.0f) << "a fade moves alpha only";
    Run(0.6f);
    EXPECT_EQ(image->color, Color(0, 0, 0, 0));
    EXPECT_EQ(label->color, Color(1, 1, 1, 0));
    EXPECT_EQ(popup->color, Color(1, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(group->opacity, 0.0f);
    EXPECT_EQ(camera->backgroundColor, Color(1, 1, 0, 1));

    tween::Fade(popup, 1.0f, 0.4f);
    Run(0.4f);
    EXPECT_EQ(popup->color, Color(1, 0, 0, 1));
}

TEST_F(TweenFixture, ShaderParametersAreTweenedByNameOnTheMainMaterial) {
    auto preview = std::make_shared<Material>("Preview");
    auto* image = node->AddComponent<UIImage>();
    image->material = preview;
    preview->SetFloat("_GrayScaleSlider", 0.5f);
    tween::Float(image, "_TransitionSlider", 1.0f, 0.4f);
    tween::Float(image, "_GrayScaleSlider", 1.0f, 0.4f);

    auto cube = mesh::Cube();
    auto glow = std::make_shared<Material>("Glow");
    // The test reads glow itself afterwards, so the tween has to write to the shared material;
    // writing to an instance of the renderer's own would leave glow without the value.
    auto* renderer = scene.CreateNode("cube")->AddComponent<MeshRenderer>(cube, glow);
    tween::Float(renderer, "_Glow", 2.0f, 0.4f);

    auto* bare = scene.CreateNode("bare")->AddComponent<UIImage>();
    tween::Float(bare, "_TransitionSlider", 1.0f, 0.4f);  // no material: nothing to write

    Run(0.4f);
    EXPECT_FLOAT_EQ(preview->GetFloat("_TransitionSlider"), 1.0f);
    EXPECT_FLOAT_EQ(preview->GetFloat("_GrayScaleSlider"), 1.0f);
    EXPECT_FLOAT_EQ(glow->GetFloat("_Glow"), 2.0f);
    EXPECT_EQ(bare->material, nullptr);
}

TEST_F(TweenFixture, TweensEndQuietlyWithTheirComponentAndAllocateNothingPerFrame) {
    auto* image = node->AddComponent<UIImage>();
    auto* group = node->AddComponent<ScreenGroup>();
    Tween fade = tween::Fade(image, 0.0f, 1.0f);
    Tween opacity = tween::Opacity(group, 0.0f, 1.0f);
    // One tick before counting keeps any first-tick setup out of the count. The six ticks use 0.3
    // of the 1.0 second, so both tweens are still under way when the node is removed.
    tweens.Tick(UpdateMode::Scaled, 0.05f);
    {
        tw_test::AllocationScope scope;
        for (int i = 0; i < 5; ++i) tweens.Tick(UpdateMode::Scaled, 0.05f);
        EXPECT_EQ(scope.Count(), 0u);
    }
    EXPECT_TRUE(fade.IsAlive());
    scene.Remove(node);
    scene.EndOfFrame();
    Run(1.0f);
    EXPECT_FALSE(fade.IsAlive());
    EXPECT_FALSE(opacity.IsAlive());
}
