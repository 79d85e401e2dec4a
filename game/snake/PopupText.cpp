/*
 * Init runs a relative rise and a fade of equal length side by side, and one of them removes the
 * node when it ends. It writes to the mesh that Awake looked up.
 */
#include "game/snake/PopupText.h"

#include "game/foundation/StoredRecords.h"

#include "engine/core/Log.h"
#include "engine/render/RenderTweens.h"
#include "engine/scene/SceneGraph.h"
#include "engine/tween/Tween.h"

namespace tarrowin {
namespace {
constexpr float kRise = 2;
}

void PopupText::Awake() { textMesh = GetNode()->GetComponent<eng::TextMesh>(); }

void PopupText::Init(const std::string& text) {
    eng::Node* node = GetNode();
    // The callback looks the node up again through this Ref and does nothing if it is gone.
    eng::Ref<eng::Node> self = node;
    auto removeSelf = [self] {
        if (eng::Node* n = self.Get())
            if (eng::SceneGraph* scene = eng::SceneGraph::Current()) scene->Remove(n);
    };
    // Reduced motion: the bonus fades where it appears, barely rising.
    const float rise_ = StoredRecords::ReducedMotion() ? kRise * 0.15f : kRise;
    eng::Tween rise = eng::tween::LocalMoveY(node, rise_, duration).SetRelative();
    eng::TextMesh* mesh = textMesh.Get();
    if (!mesh) {
        eng::Log::Warning("The popup '", node->name, "' has no TextMesh to show '", text, "'.");
        // No fade will run here, so the rise has to carry the removal.
        rise.OnComplete(removeSelf);
        return;
    }
    mesh->text = text;
    eng::tween::Fade(mesh, 0.0f, duration).OnComplete(removeSelf);
}

}  // namespace tarrowin
