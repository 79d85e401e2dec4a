#pragma once
// The confirm-or-cancel box: a question, a confirm control that can be
// left visible but unpressable, and a cancel control. Confirming runs the
// remembered action, then the box hides; cancelling only hides it. The
// remembered action is forgotten whenever the box closes.
#include <functional>
#include <string>

#include "engine/render/UIButton.h"
#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class ConfirmationDialogue final : public eng::ComponentOf<ConfirmationDialogue> {
public:
    eng::Ref<eng::UIButton> confirmationButton;
    eng::Ref<eng::UIButton> cancelButton;
    eng::Ref<eng::UIText> PopupText;
    std::function<void()> ConfirmAction;

    // The box that is open in the scene now showing, if any.
    static ConfirmationDialogue* Open();

    void RemapReferences(const eng::CloneMap& map) override;

    void ShowDialogue(std::function<void()> confirmAction, const std::string& popupText, bool activateConfirmationButton);
    void Confirm();
    void Cancel();
    bool IsOpen() const;

private:
    void Hide();
};

}  // namespace tarrowin
