/*
 * Turns one finger's drag into the horizontal and vertical axes, and builds a ready stick with its
 * disc texture. Grab records the finger and the knob's resting place, Drag limits the offset to
 * the reach, and Release or OnDestroy brings the stick back to zero. Each of them ends in Show,
 * the one place that moves the knob and reports the axes.
 */
#include "engine/render/UIJoystick.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputState.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/UIImage.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"

namespace eng {

// The holding finger, the value and the rest position stay at their defaults, so a copy made
// mid-drag does not answer to that finger. The two rectangle references are copied as they are,
// until RemapReferences maps them.
UIJoystick::UIJoystick(const UIJoystick& o)
    : ComponentOf<UIJoystick>(o), baseRect(o.baseRect), knobRect(o.knobRect), radius(o.radius),
      interactable(o.interactable) {}

bool UIJoystick::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && ScreenGroup::EffectiveInteractable(GetNode());
}

bool UIJoystick::Grab(int fingerId, Vec2 canvasPoint, Vec2 canvasSize, InputState& input) {
    if (held_ || !IsInteractable()) return false;
    held_ = true;
    finger_ = fingerId;
    // Must be read before Drag, because Show places the knob relative to it.
    if (UIRect* knob = knobRect.Get()) rest_ = knob->anchoredPosition;
    // Applies the first position at once, so a touch away from the centre deflects the stick
    // without any movement.
    Drag(fingerId, canvasPoint, canvasSize, input);
    return true;
}

void UIJoystick::Drag(int fingerId, Vec2 canvasPoint, Vec2 canvasSize, InputState& input) {
    if (!held_ || fingerId != finger_) return;
    const UIRect* base = baseRect.Get();
    const Rect area = ui::RectOf(base ? base->GetNode() : GetNode(), canvasSize);
    const float reach = radius > 0 ? radius : 0.5f * std::min(area.width, area.height);
    // With no usable size the division below would fail; the stick stays held and keeps its last
    // value. The negated test also catches NaN.
    if (!(reach > 0)) return;
    Vec2 offset = canvasPoint - area.Center();
    const float length = glm::length(offset);
    if (!std::isfinite(length)) return;
    // Shortens the offset but keeps its direction: with a reach of 50, (60, 80) has length 100 and
    // becomes (30, 40), which gives the axes 0.6 and 0.8.
    if (length > reach) offset *= reach / length;
    Show(offset / reach, offset, &input);
}

void UIJoystick::Release(int fingerId, InputState& input) {
    if (!held_ || fingerId != finger_) return;
    held_ = false;
    Show({0, 0}, {0, 0}, &input);
}

// `value` is the fraction for the axes and `offset` the knob's travel in canvas units. With a null
// `input` the knob still moves but no axis is written.
void UIJoystick::Show(Vec2 value, Vec2 offset, InputState* input) {
    value_ = value;
    if (UIRect* knob = knobRect.Get()) knob->anchoredPosition = rest_ + offset;
    if (!input) return;
    input->SetAxisSource(Axis::Horizontal, AxisSource::OnScreenJoystick, value.x);
    input->SetAxisSource(Axis::Vertical, AxisSource::OnScreenJoystick, value.y);
}

void UIJoystick::OnDestroy() {
    if (!held_) return;
    // Whoever was steering with it must not keep turning.
    held_ = false;
    // No input is passed in on destruction, so the current one is looked up; Show copes if it is
    // null.
    Show({0, 0}, {0, 0}, InputState::Current());
}

void UIJoystick::RemapReferences(const CloneMap& map) {
    baseRect = map.Map(baseRect);
    knobRect = map.Map(knobRect);
}

namespace ui {

TextureRef MakeDiscTexture(int diameter, float softness) {
    // The limits bound the pixel buffer to 1024 x 1024 x 4 bytes, and the least softness keeps the
    // division below away from zero.
    diameter = std::clamp(diameter, 2, 1024);
    softness = std::max(softness, 0.5f);
    auto t = std::make_shared<Texture>();
    t->name = "ui/disc";
    t->width = t->height = diameter;
    t->pixels.resize(size_t(diameter) * size_t(diameter) * 4);
    const float r = 0.5f * float(diameter);
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x) {
            // Measured from the pixel's centre, hence the added half.
            const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r);
            // Full inside, fading to clear at the rim, smoothly at both ends.
            const float u = std::clamp((r - d) / softness, 0.0f, 1.0f);
            // Smoothstep. With diameter 128 and softness 3, a pixel centre 1.5 inside the rim
            // gives u = 0.5, a = 0.5 and a stored alpha of 128.
            const float a = u * u * (3.0f - 2.0f * u);
            uint8_t* p = &t->pixels[(size_t(y) * size_t(diameter) + size_t(x)) * 4];
            // The colour stays white even where alpha is 0, so filtering at the rim brings in no
            // dark fringe.
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 255.0f + 0.5f);
        }
    return t;
}

TextureRef DiscTexture() {
    // Built on the first call and then shared by every caller, so changing its pixels would change
    // every stick.
    static const TextureRef disc = MakeDiscTexture(128, 3.0f);
    return disc;
}

UIJoystick* CreateJoystick(SceneGraph& scene, Node* parent, float diameter) {
    Node* root = scene.CreateNode("Joystick", parent);
    auto* area = root->AddComponent<UIRect>();
    area->sizeDelta = {diameter, diameter};

    Node* base = scene.CreateNode("Base", root);
    auto* baseRect = base->AddComponent<UIRect>();
    baseRect->Stretch();
    auto* baseImage = base->AddComponent<UIImage>();
    baseImage->sprite = DiscTexture();
    baseImage->color = {1, 1, 1, 0.22f};

    Node* knob = scene.CreateNode("Knob", base);
    auto* knobRect = knob->AddComponent<UIRect>();
    knobRect->sizeDelta = {diameter * 0.42f, diameter * 0.42f};
    auto* knobImage = knob->AddComponent<UIImage>();
    knobImage->sprite = DiscTexture();
    knobImage->color = {1, 1, 1, 0.65f};
    // Taps on the knob fall through to the base image behind it, from which the hit test climbs to
    // the joystick on the root node.
    knobImage->raycastTarget = false;

    return root->AddComponentWith<UIJoystick>([&](UIJoystick& j) {
        j.baseRect = baseRect;
        j.knobRect = knobRect;
    });
}

}  // namespace ui
}  // namespace eng
