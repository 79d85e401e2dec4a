/*
 * Finds the UI element under a screen point and the control that answers for it. HitTest takes the
 * outermost canvases from the top down and converts the point to each one's units; FindTopmost
 * then searches the tree, and ResolveControl climbs from the element found to its control. The
 * first canvas with a target under the point ends the search, even when no control takes the hit.
 * Nothing is kept between calls.
 */
#include "engine/render/UIHitTest.h"

#include <cstdint>
#include <limits>

#include "engine/render/Canvas.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIJoystick.h"
#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/render/UIText.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

struct NodeParts {
    const UIRect* rect = nullptr;
    bool target = false;
    bool hidden = false;  // an enabled group that is invisible or lets taps through
};

// Reads everything the search needs in one pass over the components. The first UIRect counts,
// while any one qualifying component is enough to make the node a target or hide it.
NodeParts Inspect(const Node* n) {
    NodeParts p;
    for (const auto& c : n->Components()) {
        Component* comp = c.get();
        if (auto* r = dynamic_cast<const UIRect*>(comp)) {
            if (!p.rect) p.rect = r;
        } else if (auto* g = dynamic_cast<const ScreenGroup*>(comp)) {
            // Written as a negated comparison so that a NaN opacity hides the group too.
            if (g->enabled && (!g->blocksRaycasts || !(g->opacity > 0.0f))) p.hidden = true;
        } else if (auto* img = dynamic_cast<const UIImage*>(comp)) {
            if (img->enabled && img->raycastTarget) p.target = true;
        } else if (auto* txt = dynamic_cast<const UIText*>(comp)) {
            if (txt->enabled && txt->raycastTarget) p.target = true;
        } else if (auto* stick = dynamic_cast<const UIJoystick*>(comp)) {
            if (stick->enabled) p.target = true;
        }
    }
    return p;
}

// Rectangles are worked out on the way down and do not clip: a child sticking out of its parent
// can still be hit there.
Node* FindTopmost(Node* n, const Rect& parentRect, bool isRoot, Vec2 p) {
    if (!n->ActiveSelf()) return nullptr;
    const NodeParts parts = Inspect(n);
    if (parts.hidden) return nullptr;
    // The root keeps the full canvas rectangle even if it carries a UIRect, matching ui::RectOf.
    const Rect rect = (!isRoot && parts.rect) ? parts.rect->Compute(parentRect) : parentRect;
    const auto& children = n->Children();
    // The decrement happens inside the test, so the unsigned index runs from the last child to 0
    // and an empty list is skipped.
    for (size_t i = children.size(); i-- > 0;)
        if (Node* hit = FindTopmost(children[i], rect, false, p)) return hit;
    return parts.target && rect.Contains(p) ? n : nullptr;
}

// The nearest enabled control ends the climb whether or not it is interactable, leaving the hit
// with a node but no control. A control whose component is disabled is looked past, and the climb
// goes on to its parents.
void ResolveControl(UIHit& hit, const Node* top) {
    for (const Node* n = hit.node; n; n = n->Parent()) {
        if (auto* b = n->GetComponent<UIButton>(); b && b->enabled) {
            if (b->IsInteractable()) hit.button = b;
            return;
        }
        if (auto* s = n->GetComponent<UISlider>(); s && s->enabled) {
            if (s->IsInteractable()) hit.slider = s;
            return;
        }
        if (auto* j = n->GetComponent<UIJoystick>(); j && j->enabled) {
            if (j->IsInteractable()) hit.joystick = j;
            return;
        }
        if (n == top) return;
    }
}

}  // namespace

namespace ui {

UIHit HitTest(Vec2 screenPoint, Vec2 screenSize) {
    const auto& canvases = RenderRegistry::Get().Canvases();
    // Canvases in top-down order without sorting a copy: each pass takes the
    // highest (sortOrder, join order) below the previous one. There are few.
    int64_t prevSort = std::numeric_limits<int64_t>::max();
    uint64_t prevOrder = std::numeric_limits<uint64_t>::max();
    for (;;) {
        Canvas* next = nullptr;
        for (size_t i = 0; i < canvases.Size(); ++i) {
            Canvas* c = canvases.At(i);
            const int64_t s = c->sortOrder;
            const uint64_t o = c->JoinOrder();
            // Skips canvases already visited, which is also what ends the outer loop. With
            // (sortOrder, join order) pairs (0, 1), (0, 2) and (5, 3), the visits go (5, 3), (0,
            // 2), (0, 1).
            if (s > prevSort || (s == prevSort && o >= prevOrder)) continue;
            if (next && (s < next->sortOrder || (s == next->sortOrder && o < next->JoinOrder()))) continue;
            next = c;
        }
        if (!next) return {};
        prevSort = next->sortOrder;
        prevOrder = next->JoinOrder();

        Node* root = next->GetNode();
        // The previous pair is already updated here, so skipping a canvas still moves the search
        // on.
        if (!root || !next->IsActiveAndEnabled() || next->PendingRemoval()) continue;
        if (ui::RootCanvasOf(root) != next) continue;  // a nested canvas is searched with its root
        const Node* above = root->Parent();
        // FindTopmost starts at the root and sees no groups above it, so those are checked here.
        if (!ScreenGroup::EffectiveBlocksRaycasts(above) || !(ScreenGroup::EffectiveOpacity(above) > 0.0f)) continue;
        const Vec2 size = next->SizeFor(screenSize);
        const Vec2 p = next->ScreenToCanvas(screenPoint, screenSize);
        if (Node* n = FindTopmost(root, Rect{0, 0, size.x, size.y}, true, p)) {
            UIHit hit;
            hit.node = n;
            hit.canvas = next;
            hit.canvasPoint = p;
            ResolveControl(hit, root);
            return hit;
        }
    }
}

}  // namespace ui
}  // namespace eng
