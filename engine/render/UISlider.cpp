/*
 * Keeps a slider's value inside its range and its fill and handle in step with it. Setters, range
 * changes and drags all end in Store, which constrains the value, updates the visuals and only
 * then tells the listeners, so they see a slider already up to date.
 */
#include "engine/render/UISlider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ScreenGroup.h"
#include "engine/scene/Node.h"

namespace eng {

UISlider::UISlider(float minValue, float maxValue, float value) : min_(minValue), max_(maxValue) {
    value_ = Constrain(value);
}

void UISlider::SetRange(float minValue, float maxValue) {
    min_ = minValue;
    max_ = maxValue;
    Store(value_, true);
}

float UISlider::Constrain(float v) const {
    // A reversed range still holds the values between its ends.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    return wholeNumbers ? std::round(v) : v;
}

void UISlider::SetValue(float v) { Store(v, true); }
void UISlider::SetValueWithoutNotify(float v) { Store(v, false); }

float UISlider::NormalizedValue() const {
    // Avoids dividing by zero. Reversed ranges work below: from 10 to 0, the value 8 gives -2 /
    // -10 = 0.2.
    if (max_ == min_) return 0.0f;
    return math::Clamp01((value_ - min_) / (max_ - min_));
}

void UISlider::SetNormalizedValue(float n) { SetValue(math::LerpUnclamped(min_, max_, math::Clamp01(n))); }

// On a rectangle at x 100 of width 200, canvas x 150 gives 0.25; positions beyond either end are
// clamped to it.
void UISlider::DragTo(float canvasX, const Rect& rect) {
    if (!IsInteractable() || !(rect.width > 0)) return;
    SetNormalizedValue((canvasX - rect.x) / rect.width);
}

bool UISlider::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && ScreenGroup::EffectiveInteractable(GetNode());
}

void UISlider::Store(float v, bool notify) {
    // NaN would pass through the clamp and, never equal to itself, count as a change on each
    // store.
    if (std::isnan(v)) return;
    const float next = Constrain(v);
    const bool changed = next != value_;
    value_ = next;
    UpdateVisuals();
    if (!notify || !changed) return;
    // Listeners added during the round wait for the next change, and the second bound covers a
    // list that shrinks meanwhile. Each gets the current value_, so if one sets the slider again,
    // those after it receive the newer value.
    const size_t count = onValueChanged.size();
    for (size_t i = 0; i < count && i < onValueChanged.size(); ++i) {
        auto listener = onValueChanged[i];  // a copy: the listener may grow the list
        if (listener) listener(value_);
    }
}

void UISlider::UpdateVisuals() {
    const float n = NormalizedValue();
    if (UIRect* fill = fillRect.Get()) {
        fill->anchorMin.x = 0.0f;
        fill->anchorMax.x = n;
    }
    if (UIRect* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = n;
}

void UISlider::RemapReferences(const CloneMap& map) {
    fillRect = map.Map(fillRect);
    handleRect = map.Map(handleRect);
}

}  // namespace eng
