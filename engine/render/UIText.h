#pragma once
// A UI text label, wrapped between words to its rectangle's width. Best fit
// shrinks or grows the font between minFontSize and maxFontSize so the text
// fits its rectangle. Labels do not catch taps unless raycastTarget is set,
// so a label over a button leaves it tappable.
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/render/TextAnchor.h"
#include "engine/scene/Component.h"

namespace eng {

class UIText final : public ComponentOf<UIText> {
public:
    UIText() = default;
    explicit UIText(std::string text) : text(std::move(text)) {}

    std::string text;
    int fontSize = 14;
    Color color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool bestFit = false;
    int minFontSize = 10;
    int maxFontSize = 40;
    bool raycastTarget = false;
};

}  // namespace eng
