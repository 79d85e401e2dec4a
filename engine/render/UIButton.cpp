/*
 * Turns a press and its release into one run of the listeners, and holds the selection shared by
 * all buttons. PointerDown remembers a press only if the button can take it, and PointerUp checks
 * again, so a button disabled in between does not fire. The selection is set before the listeners
 * run, so a listener can change it.
 */
#include "engine/render/UIButton.h"

#include "engine/render/ScreenGroup.h"
#include "engine/render/UIFocus.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {
Ref<Node> g_selected;
}  // namespace

UIButton::UIButton(const UIButton& o)
    : ComponentOf<UIButton>(o),
      interactable(o.interactable),
      onClick(o.onClick),
      normalTint(o.normalTint),
      pressedTint(o.pressedTint),
      hoverTint(o.hoverTint),
      disabledTint(o.disabledTint) {}

void UIButton::Invoke() {
    const size_t count = onClick.size();
    // The starting count makes added listeners wait; the live size guards against a listener that
    // clears the list.
    for (size_t i = 0; i < count && i < onClick.size(); ++i) {
        // A copy: the listener may grow the list and move the original.
        auto listener = onClick[i];
        if (listener) listener();
    }
}

bool UIButton::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && ScreenGroup::EffectiveInteractable(GetNode());
}

void UIButton::PointerDown() { pressed_ = IsInteractable(); }

void UIButton::PointerUp(bool inside) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (!wasPressed || !inside || !IsInteractable()) return;
    ui::SetSelected(GetNode());
    Invoke();
}

Color UIButton::Tint() const {
    if (!IsInteractable()) return disabledTint;
    if (pressed_) return pressedTint;
    return ui::Hovered() == GetNode() ? hoverTint : normalTint;
}

namespace ui {
Node* Selected() { return g_selected.Get(); }
void SetSelected(Node* node) { g_selected = node; }
}  // namespace ui

}  // namespace eng
