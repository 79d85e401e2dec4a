#pragma once
// Text drawn in the 3D world at its node (the pickup popups, the round
// clock): the text, its colour with alpha, its size, and how it sits on the
// node's position. BuildTextMeshQuads lays the glyphs out from the shipped
// font. On a canvas it draws with the UI instead: fontSize (0: the atlas's
// own size) times characterSize canvas units per em, on its rectangle's pivot.
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/TextAnchor.h"
#include "engine/scene/Component.h"

namespace eng {

class TextMesh final : public ComponentOf<TextMesh> {
public:
    TextMesh() = default;
    explicit TextMesh(std::string text) : text(std::move(text)) {}
    TextMesh(const TextMesh&) = default;
    TextMesh& operator=(const TextMesh&) = delete;
    ~TextMesh() override;
    void Awake() override;

    std::string text;
    Color color{1, 1, 1, 1};
    float characterSize = 1.0f;  // world units per em at fontSize
    int fontSize = 0;            // 0: the font's own size
    float lineSpacing = 1.0f;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlignment alignment = TextAlignment::Center;
    MaterialRef material;  // empty: the font's default material

private:
    ListSlot slot_;
};

}  // namespace eng
