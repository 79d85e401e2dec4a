#pragma once
// The journal's screens' root: lives once per launch on a node that survives
// scene loads, holds the list panel (child "Achievement_UI_List") and opens
// and closes it on its toggle key. A canvas placed in a later scene removes
// itself with a warning and the first keeps working.
#include "engine/input/Key.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class AchievementUIList;

class JournalCanvas final : public eng::ComponentOf<JournalCanvas> {
public:
    static eng::Ref<JournalCanvas> Instance;

    eng::Key togglePanel = eng::Key::None;
    eng::Ref<AchievementUIList> panel;

    void Awake() override;
    void Update() override;
    void ToggleAchievementPanel();
    // "Back" (Escape, a gamepad's Start) while the list is open closes it;
    // false when there was no open list to close.
    static bool CloseOnBack();
    void RemapReferences(const eng::CloneMap& map) override;
};

}  // namespace tarrowin
