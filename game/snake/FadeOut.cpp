/*
 * Keeps one screen cover within reach through a shared Instance and, on request, switches it on
 * and tweens it to black; a second copy removes its own node and leaves the first in place.
 */
#include "game/snake/FadeOut.h"

#include "engine/render/RenderTweens.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"

namespace tarrowin {

eng::Ref<FadeOut> FadeOut::Instance;

void FadeOut::Awake() {
    if (Instance && Instance.Get() != this) {
        if (eng::SceneGraph* scene = eng::SceneGraph::Current()) scene->Remove(GetNode());
        return;
    }
    Instance = this;
}

void FadeOut::RemapReferences(const eng::CloneMap& map) { image = map.Map(image); }

void FadeOut::Fade() {
    eng::UIImage* cover = image.Get();
    if (!cover) return;
    cover->GetNode()->SetActive(true);
    eng::tween::Color(cover, eng::Color(0, 0, 0, 1), kFadeDuration);
}

}  // namespace tarrowin
