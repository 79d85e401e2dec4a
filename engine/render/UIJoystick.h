#pragma once
// The on-screen stick: a UI element whose rectangle catches a finger, with a
// base circle and a knob (child nodes with images, referenced here). The
// finger that began inside grabs it, and only that finger moves it: the knob
// follows within the base's radius and the Horizontal and Vertical axes read
// the offset over the radius (AxisSource::OnScreenJoystick). Letting go,
// a cancel, removing the node, or disabling it mid-drag (noticed by
// ui::DispatchPointer) recentres the knob and sets both axes to 0.
//
// ui::DispatchPointer drives it from the frame's touches; tests may call
// Grab / Drag / Release directly. Positions are canvas units.
#include "engine/core/MathTypes.h"
#include "engine/render/Texture.h"
#include "engine/render/UIRect.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {

class InputState;
class SceneGraph;

class UIJoystick final : public ComponentOf<UIJoystick> {
public:
    UIJoystick() = default;
    // A copy keeps its settings and starts released.
    UIJoystick(const UIJoystick& o);
    UIJoystick& operator=(const UIJoystick&) = delete;

    Ref<UIRect> baseRect;  // the circle the knob moves in; empty: the joystick's own rectangle
    Ref<UIRect> knobRect;  // at rest on the base's centre
    float radius = 0.0f;   // canvas units of travel; 0: half the base's smaller side
    bool interactable = true;

    // False when another finger holds it or it cannot take input.
    bool Grab(int fingerId, Vec2 canvasPoint, Vec2 canvasSize, InputState& input);
    // Fingers other than the holder are ignored.
    void Drag(int fingerId, Vec2 canvasPoint, Vec2 canvasSize, InputState& input);
    void Release(int fingerId, InputState& input);

    bool IsHeld() const { return held_; }
    int FingerId() const { return finger_; }
    Vec2 Value() const { return value_; }  // each axis in [-1, 1], length at most 1
    bool IsInteractable() const;

    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;

private:
    void Show(Vec2 value, Vec2 offset, InputState* input);

    bool held_ = false;
    int finger_ = 0;
    Vec2 value_{0, 0};
    Vec2 rest_{0, 0};  // the knob's anchored position before the grab
};

namespace ui {
// A white disc with a soft rim on a clear ground, `diameter` pixels across,
// its rim blending over `softness` pixels; tint it through the image colour.
TextureRef MakeDiscTexture(int diameter, float softness);
// The shared 128-pixel disc ("ui/disc") that the stick is drawn with.
TextureRef DiscTexture();
// A ready stick under `parent`: a node of `diameter` canvas units (centred
// on its anchors; place it through its UIRect) holding a translucent base
// disc and a knob disc.
UIJoystick* CreateJoystick(SceneGraph& scene, Node* parent, float diameter);
}  // namespace ui

}  // namespace eng
