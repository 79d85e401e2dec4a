/*
 * Runs the scale punch and the background colour blend through an engine runtime and checks the
 * values they leave on the node or camera. Each test makes its own runtime and target, starts an
 * effect, then ticks at a fixed 1/60 s so that the outcome does not depend on real time.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "engine/render/Camera.h"
#include "game/foundation/CustomStaticExtensions.h"

using tarrowin::CustomStaticExtensions;

TEST(Pop, SwellsToOnePointOneAndBackWithoutDippingBelowOne) {
    eng::Runtime rt;
    eng::Node* label = rt.Scene().CreateNode("clock");
    CustomStaticExtensions::Pop(label);
    // Both start outside the expected range, so the first tick replaces them.
    float peak = 0, low = 2;
    for (int i = 0; i < 40; ++i) {  // 0.66 s at 60 frames a second
        rt.Tick(1.0f / 60.0f);
        peak = std::max(peak, label->LocalScale().x);
        low = std::min(low, label->LocalScale().x);
    }
    EXPECT_NEAR(peak, 1.1f, 0.005f);
    EXPECT_GE(low, 1.0f);
    EXPECT_FLOAT_EQ(label->LocalScale().x, 1.0f);
}

TEST(Pop, CalledAgainMidPunchRestartsFromOne) {
    eng::Runtime rt;
    eng::Node* label = rt.Scene().CreateNode("clock");
    CustomStaticExtensions::Pop(label);
    for (int i = 0; i < 12; ++i) rt.Tick(1.0f / 60.0f);
    // After 0.2 s the label must be visibly swollen, or the reset checked below would prove
    // nothing.
    ASSERT_GT(label->LocalScale().x, 1.05f);
    CustomStaticExtensions::Pop(label);
    EXPECT_FLOAT_EQ(label->LocalScale().x, 1.0f) << "restarts from 1 at once";
    EXPECT_EQ(rt.Tweens().CountOn(label), 1) << "the old punch is gone";
    for (int i = 0; i < 60; ++i) rt.Tick(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(label->LocalScale().x, 1.0f);
}

TEST(Pop, PopColorBlendsTheBackgroundOverAThirdOfASecond) {
    eng::Runtime rt;
    eng::Node* n = rt.Scene().CreateNode("camera");
    auto* cam = n->AddComponent<eng::Camera>();
    cam->backgroundColor = {0, 0, 0, 1};
    CustomStaticExtensions::PopColor(cam, {1, 0, 0, 1});
    CustomStaticExtensions::PopColor(cam, {0, 0, 1, 1});  // the second replaces the first
    for (int i = 0; i < 30; ++i) rt.Tick(1.0f / 60.0f);
    // Half a second outlasts the blend; red near 0 shows the first one stopped writing.
    EXPECT_NEAR(cam->backgroundColor.z, 1.0f, 1e-4f);
    EXPECT_NEAR(cam->backgroundColor.x, 0.0f, 1e-4f);
}
