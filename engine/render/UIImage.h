#pragma once
// A UI picture: a sprite tinted by a colour, or a plain colour block when
// there is no sprite. A material with shader parameters replaces the default
// UI shader (the level preview blends two pictures that way). Filled images
// show the left `fillAmount` (0..1) of themselves (the loading bar).
#include <cstdint>

#include "engine/core/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace eng {

enum class ImageType : uint8_t { Simple, Filled };

class UIImage final : public ComponentOf<UIImage> {
public:
    Color color{1, 1, 1, 1};
    TextureRef sprite;     // empty: a plain block of colour
    MaterialRef material;  // empty: the default UI shader
    bool raycastTarget = true;  // catches taps (and hides what is under it)
    ImageType type = ImageType::Simple;
    float fillAmount = 1.0f;  // Filled only; read clamped to 0..1
};

}  // namespace eng
