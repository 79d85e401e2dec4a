#pragma once
// A tappable control. Input reports a press on it (PointerDown) and the
// release (PointerUp); a release inside an interactable button selects its
// node (ui::Selected) and runs the onClick listeners in order. Invoke() runs
// them from code, whatever the state. The tint is for the backend to
// multiply into the button's image while it is held or disabled.
#include <functional>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"

namespace eng {

class UIButton final : public ComponentOf<UIButton> {
public:
    UIButton() = default;
    // A copy keeps the listeners and starts released.
    UIButton(const UIButton& o);
    UIButton& operator=(const UIButton&) = delete;

    bool interactable = true;
    std::vector<std::function<void()>> onClick;
    Color normalTint{1, 1, 1, 1};
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color hoverTint{0.90f, 0.92f, 0.96f, 1};  // the mouse over it (ui::Hovered)
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    void AddListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
    void RemoveAllListeners() { onClick.clear(); }
    // A listener may add listeners or remove nodes; those added run next time.
    void Invoke();

    // Its own flag, enabled on an active node, and every screen group above
    // it interactable.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    void PointerDown();
    void PointerUp(bool inside);
    void PointerCancel() { pressed_ = false; }
    Color Tint() const;

private:
    bool pressed_ = false;
};

namespace ui {
// The control the player last pressed; null once its node is gone.
Node* Selected();
void SetSelected(Node* node);
}  // namespace ui

}  // namespace eng
