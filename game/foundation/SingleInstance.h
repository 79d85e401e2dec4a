#pragma once
// The game's managers exist once: the first one becomes Instance (and, when
// asked, survives scene loads); a copy placed later removes its own node and
// does nothing more.
#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"

namespace tarrowin {

template <class T> bool ClaimInstance(eng::Ref<T>& instance, T* self, bool persistent) {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (instance && instance.Get() != self) {
        if (scene) scene->Remove(self->GetNode());
        return false;
    }
    instance = self;
    if (persistent && scene) scene->MarkPersistent(self->GetNode());
    return true;
}

}  // namespace tarrowin
