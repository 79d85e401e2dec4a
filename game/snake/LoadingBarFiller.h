#pragma once
// Fills the loading bar over the loading pass, on real time. It stops just
// short of full (about 97.6 %) when the scene reloads, so the bar never
// looks finished while the world is still being made.
#include "engine/render/UIImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class LoadingBarFiller : public eng::ComponentOf<LoadingBarFiller> {
public:
    static constexpr float kBarScale = 1.025f;

    float time = 0;
    eng::Ref<eng::UIImage> image;  // empty: the one on this node

    void Awake() override;
    void Update() override;
    void RemapReferences(const eng::CloneMap& map) override;
};

}  // namespace tarrowin
