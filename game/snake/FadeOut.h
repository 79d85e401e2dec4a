#pragma once
// The full-screen fade to black the menu plays when it leaves a scene. It
// runs on scaled time, so started while the game is frozen (the game-over
// screen) it stands still; the scene change it covers happens anyway.
#include "engine/render/UIImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class FadeOut : public eng::ComponentOf<FadeOut> {
public:
    static constexpr float kFadeDuration = 0.6f;
    static eng::Ref<FadeOut> Instance;

    eng::Ref<eng::UIImage> image;  // full-screen, usually inactive

    void Awake() override;
    void RemapReferences(const eng::CloneMap& map) override;

    // Shows the image and tweens it to opaque black.
    void Fade();
};

}  // namespace tarrowin
