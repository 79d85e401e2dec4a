/*
 * Keeps one journal canvas reachable through a static reference and switches its achievement list
 * open and closed. Awake settles which canvas is the instance and looks up the list panel by name.
 * Update and CloseOnBack then both go through that panel reference, one from the toggle key and
 * one from a back action. The open state belongs to the list, not to the canvas.
 */
#include "game/journal/JournalCanvas.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"
#include "game/journal/AchievementUIList.h"

namespace tarrowin {

eng::Ref<JournalCanvas> JournalCanvas::Instance;

void JournalCanvas::Awake() {
    eng::SceneGraph* g = eng::SceneGraph::Current();
    std::vector<JournalCanvas*> canvases;
    if (g) g->FindObjectsOfType(canvases);
    if (canvases.size() > 1) {
        g->Remove(GetNode());
        eng::Log::Warning(
            "Deleted duplicate instance of Journal. Journal should only be installed in the first scene you load "
            "achievements in and not in a scene that's revisted often.");
    } else {
        Instance = this;
    }
    if (eng::Node* list = node().FindChild("Achievement_UI_List")) panel = list->GetComponent<AchievementUIList>();
    if (g) g->MarkPersistent(GetNode());
}

void JournalCanvas::Update() {
    const eng::InputState* in = eng::InputState::Current();
    if (in && togglePanel != eng::Key::None && in->GetKeyDown(togglePanel) && panel) ToggleAchievementPanel();
}

void JournalCanvas::ToggleAchievementPanel() {
    if (AchievementUIList* p = panel.Get()) p->TogglePanel();
}

bool JournalCanvas::CloseOnBack() {
    JournalCanvas* c = Instance.Get();
    AchievementUIList* list = c ? c->panel.Get() : nullptr;
    // The state is checked first because TogglePanel flips it: without the check, going back would
    // open a closed list.
    if (!list || !list->isPanelActive) return false;
    list->TogglePanel();
    return true;
}

void JournalCanvas::RemapReferences(const eng::CloneMap& map) { panel = map.Map(panel); }

}  // namespace tarrowin
