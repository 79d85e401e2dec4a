/*
 * Looks for the journal's canvas at Start and adds a listener to the node's button, if it has one,
 * that toggles the panel.
 */
#include "game/journal/AchievementToggle.h"

#include "engine/render/UIButton.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"
#include "game/journal/JournalCanvas.h"

namespace tarrowin {

void AchievementToggle::Start() {
    if (eng::SceneGraph* g = eng::SceneGraph::Current()) journalCanvas = g->FindObjectOfType<JournalCanvas>();
    auto* button = node().GetComponent<eng::UIButton>();
    if (!button) return;
    eng::Ref<AchievementToggle> self = this;
    button->AddListener([self] {
        // The shared instance stands in when the Ref from Start is empty.
        if (AchievementToggle* t = self.Get())
            if (JournalCanvas* c = t->journalCanvas ? t->journalCanvas.Get() : JournalCanvas::Instance.Get())
                c->ToggleAchievementPanel();
    });
}

}  // namespace tarrowin
