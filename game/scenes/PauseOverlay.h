#pragma once
// The pause screen drawn over everything, and the small pause button shown
// during a run. Pausing itself (nothing ticks, sound holds) is the app's:
// this only shows the screen and tells the app when its button is pressed.
// Made once per launch on a node that survives scene loads.
#include <functional>

#include "engine/scene/Component.h"

namespace eng {
class SceneGraph;
}

namespace tarrowin {

// A run is being played: a level's clock runs and the game is not over.
bool RunInProgress();

class PauseOverlay final : public eng::ComponentOf<PauseOverlay> {
public:
    static eng::Ref<PauseOverlay> Instance;
    static PauseOverlay* Ensure(eng::SceneGraph& g);

    void Show(bool paused);
    bool Shown() const;
    std::function<void()> onPauseButton;

    void Awake() override;
    void LateUpdate() override;  // the pause button follows RunInProgress
    void RemapReferences(const eng::CloneMap& map) override;

    eng::Ref<eng::Node> screen;
    eng::Ref<eng::Node> button;
};

}  // namespace tarrowin
