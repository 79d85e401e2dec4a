/*
 * Routes touches to the UI's controls and remembers which finger holds what. DispatchPointer
 * forgets the touches that ended last time, begins or continues a Hold for each finger on the UI,
 * then cancels those whose touch vanished. A Hold stays with the control it began on, even after
 * the finger slides off it, and one that hit no control still counts as over the UI. The queries
 * answer from the latest dispatch, so they belong after it.
 */
#include "engine/render/UIEvents.h"

#include <array>

#include "engine/input/InputState.h"
#include "engine/render/Canvas.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIHitTest.h"
#include "engine/render/UIJoystick.h"
#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/scene/Node.h"

namespace eng::ui {
namespace {

// What one finger took when it began on the UI. Refs, so a control removed
// mid-press reads as absent.
struct Hold {
    bool used = false;
    bool lifted = false;  // ended this frame; forgotten at the next dispatch
    // Whether the current dispatch has met this finger's touch.
    bool seen = false;
    int finger = 0;
    Ref<Canvas> canvas;
    Ref<UIButton> button;
    Ref<UISlider> slider;
    Ref<UIJoystick> joystick;
};

std::array<Hold, InputState::kMaxTouches> g_holds;
bool g_overUI = false;

Hold* Find(int finger) {
    for (Hold& h : g_holds)
        if (h.used && h.finger == finger) return &h;
    return nullptr;
}

Hold* Take(int finger) {
    for (Hold& h : g_holds)
        if (!h.used) {
            h = Hold{};
            h.used = true;
            h.finger = finger;
            return &h;
        }
    return nullptr;
}

// Lets go without a click: the press is cancelled, the stick recentred.
void LetGo(Hold& h, InputState& input) {
    if (UIButton* b = h.button.Get()) b->PointerCancel();
    if (UIJoystick* j = h.joystick.Get()) j->Release(h.finger, input);
    h.button.Reset();
    h.slider.Reset();
    h.joystick.Reset();
}

void Cancel(Hold& h, InputState& input) {
    LetGo(h, input);
    h = Hold{};
}

void Begin(const Touch& t, Vec2 screen, InputState& input) {
    const UIHit hit = HitTest(t.position, screen);
    // No Hold is taken on a miss, so a finger that begins outside the UI does not grab a control
    // by sliding onto it later.
    if (!hit) return;
    Hold* h = Take(t.fingerId);
    if (!h) return;
    h->seen = true;
    h->canvas = hit.canvas;
    const Vec2 canvasSize = hit.canvas->SizeFor(screen);
    if (hit.button) {
        hit.button->PointerDown();
        h->button = hit.button;
    } else if (hit.slider) {
        // The slider follows the finger from the first contact, without waiting for a move.
        hit.slider->DragTo(hit.canvasPoint.x, RectOf(hit.slider->GetNode(), canvasSize));
        h->slider = hit.slider;
    } else if (hit.joystick && hit.joystick->Grab(t.fingerId, hit.canvasPoint, canvasSize, input)) {
        h->joystick = hit.joystick;
    }
}

void Continue(Hold& h, const Touch& t, Vec2 screen, InputState& input) {
    h.seen = true;
    // A touch still reported after its end must not click a second time.
    if (h.lifted) return;
    const bool over = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    const Canvas* canvas = h.canvas.Get();
    if (!canvas) {
        LetGo(h, input);  // still the UI's touch until it lifts
        h.lifted = over;
        return;
    }
    const Vec2 canvasSize = canvas->SizeFor(screen);
    const Vec2 p = canvas->ScreenToCanvas(t.position, screen);
    UISlider* slider = h.slider.Get();
    UIJoystick* stick = h.joystick.Get();
    switch (t.phase) {
        case TouchPhase::Moved:
            if (slider) slider->DragTo(p.x, RectOf(slider->GetNode(), canvasSize));
            if (stick) stick->Drag(t.fingerId, p, canvasSize, input);
            break;
        case TouchPhase::Ended:
            if (slider) slider->DragTo(p.x, RectOf(slider->GetNode(), canvasSize));
            // The listeners run inside this call and may remove the button, so it is not used
            // afterwards.
            if (UIButton* b = h.button.Get()) b->PointerUp(RectOf(b->GetNode(), canvasSize).Contains(p));
            if (stick) stick->Release(t.fingerId, input);
            // The Hold stays until the next dispatch, so the finger still counts as the UI's on
            // the frame it lifts.
            h.lifted = true;
            break;
        case TouchPhase::Canceled:
            if (UIButton* b = h.button.Get()) b->PointerCancel();
            if (stick) stick->Release(t.fingerId, input);
            h.lifted = true;
            break;
        default:
            break;
    }
    // A stick switched off or hidden mid-drag lets go.
    if (stick && stick->IsHeld() && !stick->IsActiveAndEnabled()) stick->Release(t.fingerId, input);
}

}  // namespace

void DispatchPointer(InputState& input, Vec2 screenSize) {
    for (Hold& h : g_holds) {
        if (h.used && h.lifted) h = Hold{};
        h.seen = false;
    }
    for (int i = 0; i < input.TouchCount(); ++i) {
        const Touch& t = input.GetTouch(i);
        Hold* h = Find(t.fingerId);
        if (t.phase == TouchPhase::Began) {
            if (h) Cancel(*h, input);  // a finger we never saw lift
            Begin(t, screenSize, input);
        } else if (h) {
            Continue(*h, t, screenSize, input);
        }
    }
    g_overUI = false;
    for (Hold& h : g_holds) {
        if (!h.used) continue;
        if (!h.seen) Cancel(h, input);  // its touch is gone without an end
        else g_overUI = true;
    }
}

bool PointerOverUI() { return g_overUI; }

bool FingerOverUI(int fingerId) {
    const Hold* h = Find(fingerId);
    return h && h->seen;
}

void ResetPointers(InputState& input) {
    // Nothing is clicked. A finger that is still down is then ignored until it begins a new touch.
    for (Hold& h : g_holds)
        if (h.used) Cancel(h, input);
    g_overUI = false;
}

bool SubmitSelected() {
    Node* n = Selected();
    UIButton* b = n ? n->GetComponent<UIButton>() : nullptr;
    // Invoke does not check the state itself, so a disabled button has to be turned away here.
    if (!b || !b->IsInteractable()) return false;
    b->Invoke();
    return true;
}

}  // namespace eng::ui
