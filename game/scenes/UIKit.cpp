#include "game/scenes/UIKit.h"

#include "engine/render/UIButton.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/scene/SceneGraph.h"

namespace tarrowin::uikit {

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
    if (onClick) b->AddListener(std::move(onClick));
    eng::Node* label = Child(g, n, "Caption", {0, 0}, {1, 1});
    auto* t = label->AddComponent<eng::UIText>(caption);
    t->fontSize = fontSize;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->color = {0.08f, 0.09f, 0.12f, 1};
    return n;
}

}  // namespace tarrowin::uikit
