/*
 * Polls the current input state on each update and turns key presses into Journal calls; without
 * an input state it does nothing.
 */
#include "game/journal/AchievementTester.h"

#include "engine/input/InputState.h"
#include "game/journal/Journal.h"

namespace tarrowin {

void AchievementTester::Update() {
    const eng::InputState* in = eng::InputState::Current();
    if (!in) return;
    if (in->GetKeyDown(eng::Key::Q)) Journal::Increment(1, 1);
    if (in->GetKeyDown(eng::Key::L)) Journal::Increment(0, 1);
    // Ids are taken to run from 0 to size - 1; an id missing from that range only logs warnings.
    if (in->GetKeyDown(eng::Key::P))
        for (int id = 0; id < int(Journal::achievementMaster.size()); ++id) Journal::Increment(id, 1);
    if (in->GetKeyDown(eng::Key::U))
        if (Achievement* a = Journal::GetAchievement(1)) Journal::Unhide(*a);
    if (in->GetKeyDown(eng::Key::S)) Journal::Save();
}

}  // namespace tarrowin
