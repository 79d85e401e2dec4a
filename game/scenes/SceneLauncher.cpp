/*
 * Carries a scene change from the press to the load in one coroutine. Launch notes the level and
 * raises a guard, then the routine waits, fades, hands over the music and loads. Restart sends the
 * active scene's index down the same path, so one guard covers both.
 */
#include "game/scenes/SceneLauncher.h"

#include "engine/scene/SceneGraph.h"
#include "game/foundation/AudioController.h"
#include "game/snake/FadeOut.h"
#include "game/world/SessionManager.h"

namespace tarrowin {

void SceneLauncher::Launch(int buildIndex) {
    if (launching_) return;
    launching_ = true;
    if (buildIndex > 0)
        if (SessionManager* s = SessionManager::Instance.Get()) {
            s->levelPlayed = false;
            // Build index 0 is the menu, so level indices run one behind: build index 3 stores 2.
            s->lastLevelPlayed = buildIndex - 1;
        }
    StartRoutine(LaunchWithDelay(buildIndex));
}

void SceneLauncher::Restart() {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (scene) Launch(scene->ActiveSceneIndex());
}

eng::Routine SceneLauncher::LaunchWithDelay(int buildIndex) {
    co_await eng::WaitRealtime(kPressDelay);
    // With no FadeOut the second wait is skipped too: 0.4 s to the load instead of 1.0 s.
    if (FadeOut* fade = FadeOut::Instance.Get()) {
        fade->Fade();
        co_await eng::WaitRealtime(kFadeDelay);
    }
    if (buildIndex != 0)
        if (AudioController* audio = AudioController::Instance.Get())
            audio->MuteAudioSource(kMusicHandOver, buildIndex - 1);
    if (eng::SceneGraph* scene = eng::SceneGraph::Current()) scene->LoadScene(buildIndex);
    launching_ = false;
}

}  // namespace tarrowin
