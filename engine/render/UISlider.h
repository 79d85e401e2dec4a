#pragma once
// A horizontal slider from minValue (left end) to maxValue (right end).
// The normalized value is 0 at the left end and 1 at the right end.
//
// Setting the value from code notifies onValueChanged just as a drag does,
// whenever the stored value actually changes (the settings screen loads the
// stored volumes into its sliders and reads them back; notifying keeps every
// listener in step). SetValueWithoutNotify only moves the slider.
//
// The fill and the handle, when set, follow the value by their anchors.
#include <functional>
#include <vector>

#include "engine/render/Rect.h"
#include "engine/render/UIRect.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {

class UISlider final : public ComponentOf<UISlider> {
public:
    UISlider() = default;
    UISlider(float minValue, float maxValue, float value);

    std::vector<std::function<void(float)>> onValueChanged;
    Ref<UIRect> fillRect;    // stretched from the left end to the value
    Ref<UIRect> handleRect;  // centred on the value
    bool interactable = true;
    bool wholeNumbers = false;  // values round to whole numbers

    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    // Keeps the value inside the new range (notifying if that moves it).
    void SetRange(float minValue, float maxValue);

    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    // The player's drag: the value under canvas x on a slider spanning `rect`.
    void DragTo(float canvasX, const Rect& rect);
    bool IsInteractable() const;
    void AddListener(std::function<void(float)> listener) { onValueChanged.push_back(std::move(listener)); }

    void RemapReferences(const CloneMap& map) override;

private:
    float Constrain(float v) const;
    void Store(float v, bool notify);
    void UpdateVisuals();

    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
};

}  // namespace eng
