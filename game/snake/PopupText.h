#pragma once
// The floating text of a pickup's bonus: it rises and fades on scaled time,
// so it freezes at game over with everything else, then removes its node.
#include <string>

#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"

namespace tarrowin {

class PopupText final : public eng::ComponentOf<PopupText> {
public:
    float duration = 1;  // seconds of rise and fade
    eng::Ref<eng::TextMesh> textMesh;

    void Awake() override;
    void Init(const std::string& text);
};

}  // namespace tarrowin
