/*
 * Keeps track of which UI control the keys act on and moves that focus by comparing screen
 * rectangles. NavigateWithKeys is the per-frame entry: it refreshes the hover, hides the ring on a
 * press of the pointer, then turns one key into a slider step, a focus move or a press. MoveFocus
 * scores the controls that Reachable gathers, and IsReachable asks HitTest, so keys and taps agree
 * on what is covered. The ring flag, the hovered node and the last mouse position live here
 * between frames, while the focus itself is read and written through Selected and SetSelected.
 */
#include "engine/render/UIFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/InputState.h"
#include "engine/render/Canvas.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIEvents.h"
#include "engine/render/UIHitTest.h"
#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/scene/Node.h"

namespace eng::ui {
namespace {

bool g_focusVisible = false;
Ref<Node> g_hovered;
// Starts off the screen, so a first mouse position of (0, 0) still counts as movement and gets
// hit-tested.
Vec2 g_lastMouse{-1, -1};
// A fraction of the slider's range, not a value: on a range of 0 to 200 one key press asks for a
// change of 10.
constexpr float kSliderStep = 0.05f;

// An enabled button decides for its node alone; a slider beside it is looked at only when there is
// no enabled button. ResolveControl in the hit test uses the same order.
bool Interactable(const Node* n) {
    if (const auto* b = n->GetComponent<UIButton>(); b && b->enabled) return b->IsInteractable();
    if (const auto* s = n->GetComponent<UISlider>(); s && s->enabled) return s->IsInteractable();
    return false;
}

// An inactive node cuts off its whole subtree. Descending goes on below a control that was found,
// so controls nested in it are listed too.
void Collect(Node* n, std::vector<Node*>& out) {
    if (!n->ActiveSelf()) return;
    if (Interactable(n)) out.push_back(n);
    for (Node* c : n->Children()) Collect(c, out);
}

// Converts canvas units to pixels: at scale 2, a rectangle at (10, 20) of 100 by 40 becomes (20,
// 40) of 200 by 80. False without a canvas or with an empty rectangle; in the latter case `out`
// has been written all the same.
bool ScreenRect(const Node* n, Vec2 screen, Rect& out) {
    const Canvas* canvas = RootCanvasOf(n);
    if (!canvas) return false;
    const float scale = canvas->ScaleFor(screen);
    const Rect r = RectOf(n, canvas->SizeFor(screen));
    // A punch scales the drawing, never the target; the resting rectangle it is.
    out = {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
    return out.width > 0 && out.height > 0;
}

Vec2 Centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

}  // namespace

// Tests one point only, the centre. A control whose centre lies off the screen, or under another
// element, is unreachable even if the rest of it shows.
bool IsReachable(const Node* node, Vec2 screen) {
    if (!node || !node->ActiveInHierarchy() || !Interactable(node)) return false;
    Rect r;
    if (!ScreenRect(node, screen, r)) return false;
    const Vec2 c = Centre(r);
    if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return false;
    const UIHit hit = HitTest(c, screen);
    // A hit that resolved to a joystick or to no control leaves this null, which never equals the
    // non-null `node`.
    const Node* took = hit.button ? hit.button->GetNode() : hit.slider ? hit.slider->GetNode() : nullptr;
    return took == node;
}

void Reachable(Vec2 screen, std::vector<Node*>& out) {
    out.clear();
    // Scratch list kept between calls to reuse its memory; it is cleared on entry, so nothing
    // carries over.
    static std::vector<Node*> all;
    all.clear();
    const auto& canvases = RenderRegistry::Get().Canvases();
    for (size_t i = 0; i < canvases.Size(); ++i) {
        Canvas* c = canvases.At(i);
        Node* root = c->GetNode();
        // Controls under a nested canvas are collected from the outermost one, so visiting the
        // nested canvas as well would list them twice.
        if (!root || !c->IsActiveAndEnabled() || RootCanvasOf(root) != c) continue;
        Collect(root, all);
    }
    for (Node* n : all)
        if (IsReachable(n, screen)) out.push_back(n);
}

Node* FirstControl(Node* root) {
    if (!root || !root->ActiveSelf()) return nullptr;
    if (Interactable(root)) return root;
    for (Node* c : root->Children())
        if (Node* n = FirstControl(c)) return n;
    return nullptr;
}

bool MoveFocus(Vec2 dir, Vec2 screen) {
    static std::vector<Node*> candidates;
    Reachable(screen, candidates);
    if (candidates.empty()) return false;
    Node* current = Selected();
    Rect from;
    // IsReachable accepts a null node, so this branch also covers having no selection at all.
    if (!IsReachable(current, screen) || !ScreenRect(current, screen, from)) {
        // Nothing focused yet: the top-left control (reading order).
        Node* best = nullptr;
        float bestScore = std::numeric_limits<float>::max();
        for (Node* n : candidates) {
            Rect r;
            if (!ScreenRect(n, screen, r)) continue;
            // The lowest score wins, with height counting four times as much as x. A top edge at
            // 500 with x 300 scores -1700, while a top edge at 480 with x 0 scores -1920 and is
            // taken, although it sits slightly lower.
            const float score = -(r.y + r.height) * 4.0f + r.x;
            if (score < bestScore) bestScore = score, best = n;
        }
        SetSelected(best);
        return best != nullptr;
    }
    // Ahead means past the focus: in line with it (their extents across the
    // arrow overlap) with its centre further on, or wholly beyond its far
    // edge and aside by no more than the focus's own size across. So Right
    // from a wide button stays put rather than dropping to the end of the row
    // of buttons below it, while Up from that end still finds the button.
    const Vec2 across{std::fabs(dir.y), std::fabs(dir.x)};
    // Projects a rectangle on an axis. For Left, (-1, 0), a span of x from 100 to 150 becomes -150
    // to -100, so `lo` is the edge nearest the focus whichever way the arrow points.
    auto extent = [](const Rect& r, Vec2 axis, float& lo, float& hi) {
        const float a = r.x * axis.x + r.y * axis.y;
        const float b = (r.x + r.width) * axis.x + (r.y + r.height) * axis.y;
        lo = std::min(a, b), hi = std::max(a, b);
    };
    float fromLo, fromHi, fromSideLo, fromSideHi;
    extent(from, dir, fromLo, fromHi);
    extent(from, across, fromSideLo, fromSideHi);
    const Vec2 origin = Centre(from);
    Node* best = nullptr;
    float bestScore = std::numeric_limits<float>::max(), bestOffset = bestScore;
    for (Node* n : candidates) {
        if (n == current) continue;
        Rect r;
        if (!ScreenRect(n, screen, r)) continue;
        const Vec2 d = Centre(r) - origin;
        // The centre must lie more than a pixel ahead. A zero direction therefore rejects every
        // candidate and leaves a reachable focus alone.
        if (d.x * dir.x + d.y * dir.y <= 1.0f) continue;
        float lo, hi, sideLo, sideHi;
        extent(r, dir, lo, hi);
        extent(r, across, sideLo, sideHi);
        // At most one of the two differences is positive; when the extents overlap both are
        // negative or zero and the gap is 0.
        const float sideGap = std::max({0.0f, sideLo - fromSideHi, fromSideLo - sideHi});
        const float gap = lo - fromHi;
        if (sideGap > 0 && (gap < -1.0f || sideGap > fromSideHi - fromSideLo)) continue;
        // The nearest by the gaps between edges, a step aside counting double;
        // among equals the one most nearly straight ahead.
        const float score = std::max(gap, 0.0f) + sideGap * 2.0f;
        const float offset = std::fabs(d.x * across.x + d.y * across.y);
        // Scores within half a pixel count as equal, so rounding in the layout does not outweigh
        // the sideways offset. A control 20 ahead in line scores 20 and beats one 5 ahead and 10
        // aside, which scores 25.
        if (score < bestScore - 0.5f || (score < bestScore + 0.5f && offset < bestOffset))
            bestScore = score, bestOffset = offset, best = n;
    }
    if (!best) return false;
    SetSelected(best);
    return true;
}

// Needs an active node but not a reachable one, so a covered focus still yields its rectangle.
bool FocusRect(Vec2 screen, Rect& out) {
    const Node* n = Selected();
    return n && n->ActiveInHierarchy() && ScreenRect(n, screen, out);
}

bool FocusVisible() { return g_focusVisible; }
void SetFocusVisible(bool visible) { g_focusVisible = visible; }

Node* Hovered() { return g_hovered.Get(); }

void NavigateWithKeys(InputState& in, Vec2 screen) {
    // Hover follows the mouse when it moves; a touch or click hides the ring.
    const Vec2 mouse = in.MousePosition();
    // A resting mouse skips the hit test and keeps the hover found last.
    if (mouse != g_lastMouse) {
        g_lastMouse = mouse;
        const UIHit hit = HitTest(mouse, screen);
        g_hovered = hit.button ? hit.button->GetNode() : nullptr;
    }
    // Runs before the keys are read, so a key pressed in the same frame shows the ring again.
    if (in.GetMouseButtonDown() || (in.TouchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began))
        g_focusVisible = false;

    Node* current = Selected();
    UISlider* slider = current && IsReachable(current, screen) ? current->GetComponent<UISlider>() : nullptr;
    auto press = [&](Key k) { return in.GetKeyDown(k); };
    Vec2 dir{0, 0};
    // One direction per frame: with several arrows down, the first in this chain wins, Left before
    // Right before Up before Down.
    if (press(Key::Left)) dir = {-1, 0};
    else if (press(Key::Right)) dir = {1, 0};
    else if (press(Key::Up)) dir = {0, 1};
    else if (press(Key::Down)) dir = {0, -1};
    if (dir != Vec2(0, 0)) {
        // The slider steps only while the ring shows. After pointer use, the first Left or Right
        // goes to MoveFocus instead and brings the ring back.
        if (slider && dir.y == 0 && g_focusVisible) {
            slider->SetNormalizedValue(slider->NormalizedValue() + dir.x * kSliderStep);
        } else {
            MoveFocus(dir, screen);
        }
        g_focusVisible = true;
        return;
    }
    if (press(Key::Enter) || press(Key::Space)) {
        // Without a reachable focus, the key only picks the top-left control; it takes another
        // press to activate it.
        if (IsReachable(Selected(), screen)) {
            g_focusVisible = true;
            SubmitSelected();
        } else if (MoveFocus({0, 0}, screen)) {
            g_focusVisible = true;
        }
    }
}

}  // namespace eng::ui
