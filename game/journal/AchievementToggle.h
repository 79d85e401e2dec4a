#pragma once
// Sits on a button (the menu's journal button): a click opens or closes the
// journal's list.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class JournalCanvas;

class AchievementToggle final : public eng::ComponentOf<AchievementToggle> {
public:
    eng::Ref<JournalCanvas> journalCanvas;
    void Start() override;
};

}  // namespace tarrowin
