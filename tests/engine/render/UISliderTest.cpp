/*
 * Tests the slider's value model, its change notifications and the rectangles it drives, with no
 * canvas or input involved. Values set by code, by normalized position or by a drag all end up
 * clamped to the range, and a listener hears of them only if the stored value changed. The fill
 * and the handle follow by having their anchors moved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

TEST(UISlider, NormalizedValueRunsFromTheLeftEndToTheRightEnd) {
    struct Case {
        float min, max, value, normalized;
    };
    const Case cases[] = {
        {0, 1, 0.5f, 0.5f},   {0, 1, 0, 0},          {0, 1, 1, 1},
        {0, 100, 25, 0.25f},  {-1, 1, 0, 0.5f},      {0, 100, 150, 1},  // clamped to the range
        {0, 100, -5, 0},      {10, 10, 10, 0},       // an empty range reads 0
        {1, 0, 0.25f, 0.75f},                         // reversed: the left end is still min
    };
    // The reversed row works out as (0.25 - 1) / (0 - 1) = 0.75.
    for (const Case& c : cases) {
        UISlider s(c.min, c.max, c.min);
        s.SetValue(c.value);
        EXPECT_FLOAT_EQ(s.NormalizedValue(), c.normalized) << c.min << ".." << c.max << " at " << c.value;
        // Round trip: setting the normalized value lands on the same value.
        UISlider t(c.min, c.max, c.min);
        t.SetNormalizedValue(c.normalized);
        EXPECT_NEAR(t.NormalizedValue(), c.normalized, 1e-6f);
    }
    UISlider whole(0, 10, 0);
    whole.wholeNumbers = true;
    // 0.46 of 10 is 4.6, which must round to 5 and not be cut to 4.
    whole.SetNormalizedValue(0.46f);
    EXPECT_FLOAT_EQ(whole.Value(), 5);
}

TEST(UISlider, ChangesFromCodeOrDragNotifyOnlyWhenTheValueMoves) {
    SceneGraph scene;
    UISlider& s = *scene.CreateNode("music")->AddComponent<UISlider>(0.0f, 1.0f, 0.5f);
    std::vector<float> seen;
    s.AddListener([&](float v) { seen.push_back(v); });

    s.SetNormalizedValue(0.8f);
    s.SetValue(0.8f);  // unchanged: no call
    s.SetValue(2.0f);  // clamped to 1
    s.SetValue(5.0f);  // still 1
    EXPECT_EQ(seen, (std::vector<float>{0.8f, 1.0f}));

    // Loading stored settings quietly: the value is kept for the next read.
    s.SetValueWithoutNotify(0.3f);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(s.NormalizedValue(), 0.3f);

    // The drag position counts from the track's left edge: (175 - 100) / 300 = 0.25.
    s.DragTo(175.0f, Rect{100, 0, 300, 40});
    EXPECT_FLOAT_EQ(s.Value(), 0.25f);
    EXPECT_EQ(seen.back(), 0.25f);

    s.interactable = false;
    // 400 is the track's right end, so a drag that got through would read 1.
    s.DragTo(400.0f, Rect{100, 0, 300, 40});
    EXPECT_FLOAT_EQ(s.Value(), 0.25f) << "a disabled slider ignores drags";
    s.SetValue(0.9f);
    EXPECT_FLOAT_EQ(s.Value(), 0.9f) << "code still sets it";

    // Narrowing the range pulls 0.9 down to 0.5, and that counts as a change the listener hears.
    s.SetRange(0, 0.5f);
    EXPECT_FLOAT_EQ(s.Value(), 0.5f);
    EXPECT_EQ(seen.back(), 0.5f);
}

TEST(UISlider, FillAndHandleFollowTheValueAlsoInCopies) {
    SceneGraph scene;
    Node* tpl = scene.CreateTemplate("row");
    auto* slider = tpl->AddComponent<UISlider>(0.0f, 100.0f, 0.0f);
    Node* fill = scene.CreateNode("fill", tpl);
    Node* handle = scene.CreateNode("handle", tpl);
    // These references point at the template's own children; Instantiate has to redirect them to
    // the copied ones.
    slider->fillRect = fill->AddComponent<UIRect>();
    slider->handleRect = handle->AddComponent<UIRect>();

    Node* row = scene.Instantiate(*tpl);
    auto* copy = row->GetComponent<UISlider>();
    copy->SetValue(40);
    auto* copyFill = row->FindChild("fill")->GetComponent<UIRect>();
    EXPECT_EQ(copy->fillRect.Get(), copyFill) << "the copy drives its own fill";
    EXPECT_FLOAT_EQ(copyFill->anchorMin.x, 0.0f);
    EXPECT_FLOAT_EQ(copyFill->anchorMax.x, 0.4f);
    EXPECT_FLOAT_EQ(row->FindChild("handle")->GetComponent<UIRect>()->anchorMin.x, 0.4f);
    // 0.5 is neither the copy's 0.4 nor the 0 that the template's own value would give.
    EXPECT_FLOAT_EQ(fill->GetComponent<UIRect>()->anchorMax.x, 0.5f) << "the template's fill is untouched";
}
