#pragma once
// The help pages: one tap, click or key per page until the player has seen them all once,
// then never again on this device ("tutorialSkipped" is stored). The page
// reached is shared by every tutorial for as long as the app runs, so a
// tutorial left halfway opens again where it was left.
#include <vector>

#include "engine/render/Texture.h"
#include "engine/render/UIImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class TutorialScript : public eng::ComponentOf<TutorialScript> {
public:
    static inline int pagesSkipped = 0;  // index of the page shown

    std::vector<eng::TextureRef> images;  // the pages in order
    eng::Ref<eng::UIImage> image;         // empty: the one on this node

    ~TutorialScript() override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const eng::CloneMap& map) override;

    // Whether a help page is up in the running scene (the countdown waits).
    static bool Showing();

    // Removes the tutorial's panel: this node's parent and all under it.
    void Dismiss();

private:
    void ShowPage();
    void Unlist();
    bool dismissed_ = false;
};

}  // namespace tarrowin
