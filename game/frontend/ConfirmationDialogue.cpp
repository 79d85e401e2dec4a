/*
 * Shows one question box and holds the action to run if the player agrees. ShowDialogue fills in
 * the box, makes its node active and moves the focus; Confirm and Cancel both close it through
 * Hide, and the node's active flag is the only record of being open.
 */
#include "game/frontend/ConfirmationDialogue.h"

#include "engine/render/UIFocus.h"
#include "engine/scene/SceneGraph.h"

namespace tarrowin {

ConfirmationDialogue* ConfirmationDialogue::Open() {
    eng::SceneGraph* g = eng::SceneGraph::Current();
    ConfirmationDialogue* d = g ? g->FindObjectOfType<ConfirmationDialogue>() : nullptr;
    return d && d->IsOpen() ? d : nullptr;
}

void ConfirmationDialogue::RemapReferences(const eng::CloneMap& map) {
    confirmationButton = map.Map(confirmationButton);
    cancelButton = map.Map(cancelButton);
    PopupText = map.Map(PopupText);
}

void ConfirmationDialogue::ShowDialogue(std::function<void()> confirmAction, const std::string& popupText,
                                        bool activateConfirmationButton) {
    if (eng::UIButton* b = confirmationButton.Get()) b->interactable = activateConfirmationButton;
    ConfirmAction = std::move(confirmAction);
    if (eng::UIText* t = PopupText.Get()) t->text = popupText;
    GetNode()->SetActive(true);
    // Keys land on the choice that can be taken.
    eng::UIButton* focus = activateConfirmationButton ? confirmationButton.Get() : cancelButton.Get();
    if (focus) eng::ui::SetSelected(focus->GetNode());
}

void ConfirmationDialogue::Confirm() {
    // Run after the box has let go of it: the action may open the box again.
    std::function<void()> action = std::move(ConfirmAction);
    // Hiding comes before the call, or a box the action reopens would be closed again and lose its
    // new action.
    Hide();
    if (action) action();
}

void ConfirmationDialogue::Cancel() { Hide(); }

bool ConfirmationDialogue::IsOpen() const { return GetNode()->ActiveSelf(); }

void ConfirmationDialogue::Hide() {
    // Frees whatever the action captured, on cancel as well.
    ConfirmAction = nullptr;
    GetNode()->SetActive(false);
}

}  // namespace tarrowin
