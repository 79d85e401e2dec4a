#pragma once
// Small builders for the screens the scenes lay out in code: a placed child,
// a label, a coloured panel and a button with a caption. Sizes are canvas
// units of the 1080 x 1920 reference screen.
#include <functional>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace eng {
class Node;
class SceneGraph;
class UIText;
}  // namespace eng

namespace tarrowin::uikit {

inline const eng::Color kInk{0.97f, 0.96f, 0.92f, 1};
inline const eng::Color kAccent{0.98f, 0.76f, 0.26f, 1};
inline const eng::Color kPanel{0.06f, 0.09f, 0.14f, 0.78f};

eng::Node* Child(eng::SceneGraph& g, eng::Node* parent, const char* name, eng::Vec2 anchorMin, eng::Vec2 anchorMax,
                 eng::Vec2 size = {0, 0}, eng::Vec2 position = {0, 0});
// A centred label filling its rectangle.
eng::UIText* Label(eng::SceneGraph& g, eng::Node* parent, const char* name, const std::string& text, int fontSize,
                   eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 position, eng::Color color = kInk);
// A rounded-looking block with a caption; `onClick` runs on release.
eng::Node* Button(eng::SceneGraph& g, eng::Node* parent, const char* name, const std::string& caption, eng::Vec2 anchor,
                  eng::Vec2 size, eng::Vec2 position, eng::Color color, std::function<void()> onClick,
                  int fontSize = 56);

// A button that runs a named menu action through the scene's
// MenuController (InvokeAction), as every control of the screens does. The
// node carries a MenuAction naming it, so scripts can find the control.
eng::Node* ActionButton(eng::SceneGraph& g, eng::Node* parent, const char* action, const std::string& caption,
                        eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 position, eng::Color color, int fontSize = 56);

// Re-lays a screen whenever its rectangle (the whole canvas for a canvas's
// node) changes size or orientation: `apply` gets that size in canvas units
// and a scale k (at most 1) that fits the screen's design size into it.
class Responsive final : public eng::ComponentOf<Responsive> {
public:
    eng::Vec2 portraitDesign{1080, 1920};
    eng::Vec2 landscapeDesign{1920, 1080};
    std::function<void(eng::Vec2 canvasSize, bool portrait, float k)> apply;
    // Lays out again when this changes too (tiles made after the first pass).
    std::function<size_t()> signature;
    void Start() override { LayOut(); }
    void LateUpdate() override { LayOut(); }
    void LayOut(bool force = false);

private:
    eng::Vec2 laidFor_{0, 0};
    size_t signature_ = 0;
};

// Gives the keys' focus to `first` when the scene starts, so Enter (a pad's
// A) presses it at once rather than whichever control is nearest a corner.
class FocusOnStart final : public eng::ComponentOf<FocusOnStart> {
public:
    eng::Ref<eng::Node> first;
    void Start() override;
    void RemapReferences(const eng::CloneMap& map) override { first = map.Map(first); }
};

// Sets a node's placement: one anchor point, a size and an offset, all
// multiplied by k; its text (if any) gets fontSize * k.
void Place(eng::Node* n, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 position, float k, int fontSize = 0);

}  // namespace tarrowin::uikit
