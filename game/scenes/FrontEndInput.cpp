/*
 * Sends pointer events to the UI first, then handles either a back key or focus movement in a
 * frame, not both. The back key goes to the journal, the leaderboard and the pause control in
 * turn. GoBack gets what they leave and turns it into a named MenuController action.
 */
#include "game/scenes/FrontEndInput.h"

#include "engine/input/InputState.h"
#include "engine/render/UIEvents.h"
#include "engine/render/UIFocus.h"
#include "engine/scene/SceneGraph.h"
#include "game/frontend/ConfirmationDialogue.h"
#include "game/frontend/MenuController.h"
#include "game/journal/JournalCanvas.h"
#include "game/scenes/PauseOverlay.h"
#include "game/services/ServiceScreens.h"
#include "game/snake/GameManager.h"

namespace tarrowin {

void GoBack() {
    MenuController* menu = MenuController::Current();
    if (!menu) return;
    // Asked before the scene check, so an open dialogue takes the key in the menu and in a level
    // alike.
    if (ConfirmationDialogue::Open()) {
        menu->InvokeAction("Cancel");
        return;
    }
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (scene && scene->ActiveSceneIndex() == 0) {
        if (menu->settings) menu->InvokeAction("Settings");
        else if (menu->credits) menu->InvokeAction("Credits");
        else if (menu->store) menu->InvokeAction("Store");
        else menu->InvokeAction("Quit");
        return;
    }
    // With a run still going, nothing happens here.
    if (GameManager* gm = GameManager::Instance.Get(); gm && !gm->gameRunning) menu->InvokeAction("Menu");
}

void FrontEndFrame(eng::InputState& in, eng::Vec2 screen, PauseControl* pause) {
    eng::ui::DispatchPointer(in, screen);
    if (in.GetKeyDown(eng::Key::Escape) || in.GetKeyDown(eng::Key::Backspace)) {
        if (JournalCanvas::CloseOnBack()) return;  // an open journal list closes first
        if (GamesServiceScreen::CloseOnBack()) return;  // so does the leaderboard screen
        // A null pause counts as not paused, so the key falls through to GoBack.
        const bool paused = pause && pause->OnEscape();
        if (!paused) GoBack();
        return;
    }
    eng::ui::NavigateWithKeys(in, screen);
}

}  // namespace tarrowin
