/*
 * Builds screen nodes in code and keeps them fitted to the canvas. Child makes the placed node
 * that Label and Button add their parts to, and ActionButton is a Button whose press goes to the
 * current MenuController. Afterwards Responsive measures its rectangle at start and in each
 * LateUpdate, and when something changed calls the screen's own apply with a scale of the kind
 * Place takes.
 */
#include "game/scenes/UIKit.h"

#include <algorithm>

#include "engine/render/UIButton.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/render/Canvas.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneGraph.h"
#include "game/frontend/MenuController.h"

namespace tarrowin::uikit {

// Label and Button pass one point for both anchors, so the size stands on its own. A button's
// caption passes {0, 0} to {1, 1} and leaves the size at zero, which makes it span the button.
eng::Node* Child(eng::SceneGraph& g, eng::Node* parent, const char* name, eng::Vec2 anchorMin, eng::Vec2 anchorMax,
                 eng::Vec2 size, eng::Vec2 position) {
    eng::Node* n = g.CreateNode(name, parent);
    auto* r = n->AddComponent<eng::UIRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = size;
    r->anchoredPosition = position;
    return n;
}

eng::UIText* Label(eng::SceneGraph& g, eng::Node* parent, const char* name, const std::string& text, int fontSize,
                   eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 position, eng::Color color) {
    eng::Node* n = Child(g, parent, name, anchor, anchor, size, position);
    auto* t = n->AddComponent<eng::UIText>(text);
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = eng::TextAnchor::MiddleCenter;
    return t;
}

eng::Node* Button(eng::SceneGraph& g, eng::Node* parent, const char* name, const std::string& caption, eng::Vec2 anchor,
                  eng::Vec2 size, eng::Vec2 position, eng::Color color, std::function<void()> onClick, int fontSize) {
    eng::Node* n = Child(g, parent, name, anchor, anchor, size, position);
    n->AddComponent<eng::UIImage>()->color = color;
    auto* b = n->AddComponent<eng::UIButton>();
    // An empty function is not added, since calling one would throw; the button is then made
    // without a listener.
    if (onClick) b->AddListener(std::move(onClick));
    eng::Node* label = Child(g, n, "Caption", {0, 0}, {1, 1});
    auto* t = label->AddComponent<eng::UIText>(caption);
    t->fontSize = fontSize;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->color = {0.08f, 0.09f, 0.12f, 1};
    return n;
}

eng::Node* ActionButton(eng::SceneGraph& g, eng::Node* parent, const char* action, const std::string& caption,
                        eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 position, eng::Color color, int fontSize) {
    // Copied because the press comes long after this call, when the caller's character buffer may
    // be gone. The controller is likewise looked up at the press, so the button may be built
    // before it exists.
    std::string name(action);
    eng::Node* n = Button(g, parent, action, caption, anchor, size, position, color,
                          [name] {
                              if (MenuController* m = MenuController::Current()) m->InvokeAction(name);
                          },
                          fontSize);
    n->AddComponent<MenuAction>()->action = name;
    return n;
}

void Responsive::LayOut(bool force) {
    const eng::Canvas* canvas = eng::ui::RootCanvasOf(GetNode());
    // Nothing is remembered on this way out, so the next LateUpdate tries again once a canvas and
    // an apply are there.
    if (!canvas || !apply) return;
    const eng::Rect rect = eng::ui::RectOf(GetNode(), canvas->SizeFor(eng::Screen::Size()));
    const eng::Vec2 size{rect.width, rect.height};
    const size_t sig = signature ? signature() : 0;
    if (!force && size == laidFor_ && sig == signature_) return;
    // Remembered before apply runs: if apply itself changes what the signature counts, the next
    // frame sees the difference and lays out once more.
    laidFor_ = size;
    signature_ = sig;
    const bool portrait = size.y >= size.x;
    const eng::Vec2 design = portrait ? portraitDesign : landscapeDesign;
    // The tighter side decides and nothing grows past its design size. A 1080 x 1440 canvas is
    // portrait, giving min(1, 1, 0.75) = 0.75; a square one counts as portrait too.
    const float k = std::min({1.0f, size.x / design.x, size.y / design.y});
    apply(size, portrait, k);
}

void FocusOnStart::Start() {
    if (eng::Node* n = first.Get()) eng::ui::SetSelected(n);
}

void Place(eng::Node* n, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 position, float k, int fontSize) {
    if (!n) return;
    if (auto* r = n->GetComponent<eng::UIRect>()) {
        // The size and offset are set from the design values, not from the node's current ones, so
        // repeated layouts do not compound the scale.
        r->anchorMin = r->anchorMax = anchor;
        r->sizeDelta = size * k;
        r->anchoredPosition = position * k;
    }
    if (fontSize > 0) {
        eng::UIText* t = n->GetComponent<eng::UIText>();
        // A Button keeps its text on the caption child, so the search goes on below the node when
        // it has none itself.
        if (!t) t = n->GetComponentInChildren<eng::UIText>(true);
        if (t) {
            // Adding 0.5 rounds to the nearest whole size: 30 at k 0.75 is 22.5 and becomes 23.
            // The floor of 1 keeps text from vanishing at tiny scales.
            t->fontSize = std::max(1, int(float(fontSize) * k + 0.5f));
            if (t->bestFit) {
                // The best-fit range has to follow the scaled size, or the text would still be
                // fitted to the old limits; a size of 42 gives 21 to 42.
                t->maxFontSize = t->fontSize;
                t->minFontSize = std::max(1, t->fontSize / 2);
            }
        }
    }
}

}  // namespace tarrowin::uikit
