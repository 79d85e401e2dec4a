/*
 * Chooses how a level starts and hands control to the run. Awake stops time, then the session's
 * flags pick a loading pass, a full count or a short one. Those flags have to live in the session,
 * because the loading pass ends by loading the scene again, which creates this component afresh.
 * Both counts end in CountdownDone, which lets time run, while the loading pass starts time
 * itself. Until then the tweens and waits of a count must use real time, since scaled time stands
 * still.
 */
#include "game/snake/CountdownText.h"

#include "game/snake/TutorialScript.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/StoredRecords.h"
#include "engine/storage/KeyValueStore.h"
#include "game/frontend/MenuController.h"
#include "game/snake/GameManager.h"
#include "game/snake/PlayerController.h"
#include "game/snake/SnakeMovement.h"
#include "game/world/BlockType.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"

namespace tarrowin {

// Gives 4 * 2 = 8 seconds before the first finished countdown and 4 after it. Without a session
// the longer time applies.
float CountdownText::LoadingDuration() {
    SessionManager* session = SessionManager::Instance.Get();
    const float m = session && session->levelFullyLoaded ? 1.0f : firstLoadingTimeMultiplier;
    return LOADING_TIME * m;
}

// The scene graph is looked up after the wait, not before, so no pointer is held across the delay.
eng::Routine CountdownText::LaunchSceneWithDelaySimple(int scene, float delay) {
    co_await eng::WaitRealtime(delay);
    if (eng::SceneGraph* graph = eng::SceneGraph::Current()) graph->LoadScene(scene);
}

void CountdownText::RemapReferences(const eng::CloneMap& map) {
    countdownHost = map.Map(countdownHost);
    fade = map.Map(fade);
    loadingText = map.Map(loadingText);
    text = map.Map(text);
}

// Time is stopped before a pass is chosen, so the world cannot move under the cover while a count
// is prepared.
void CountdownText::Awake() {
    eng::Time::SetTimeScale(0);
    if (eng::UIImage* cover = fade.Get()) cover->GetNode()->SetActive(true);
    SessionManager* session = SessionManager::Instance.Get();
    // The order of the tests matters: a quick start counts only once the level has been played. If
    // levelPlayed is still false, the loading pass runs and leaves quickStart as it is. With no
    // session at all, the full play pass runs.
    if (session && session->levelPlayed && session->quickStart) QuickPlayPass();
    else if (!session || session->levelPlayed) PlayPass();
    else LoadingPass();
}

void CountdownText::QuickPlayPass() {
    // The request is used up here, so the next start is a full one unless it is set again. Awake
    // has already checked that the session exists.
    SessionManager::Instance->quickStart = false;
    // The track is drawn where a full start draws it, and starts once the
    // restart's hand-over has ended (it would silence a track started earlier).
    AudioController* audio = AudioController::Instance.Get();
    const int tracks = audio ? audio->GetBackgroundTrackCount() : 0;
    // A track of -1 means there is nothing to play, and MusicAfterHandOver then sets the volumes
    // without starting any music.
    const int track = tracks > 0 ? eng::Random::Range(0, tracks - 1) : -1;
    StartRoutine(MusicAfterHandOver(track));

    // Help still unread counts the whole way in once it is read.
    if (TutorialScript::Showing()) {
        // This branch leaves before left is set to 0, so the full count that follows still begins
        // at 3.
        ShowCount(false);
        StartRoutine(StartWhenHelpIsRead());
        return;
    }
    if (!text) text = GetNode()->GetComponent<eng::UIText>();
    left = 0;
    if (eng::UIText* label = text.Get()) label->text = "GO";
    if (eng::UIImage* cover = fade.Get())
        eng::tween::Color(cover, eng::Color(0, 0, 0, 0), kQuickCoverFade).SetUpdate(true).OnComplete([] {
            if (AudioController* a = AudioController::Instance.Get()) a->PlayOneShotSoundEffect(a->_startingSoundEffect);
        });
    // The tween may outlast this component, so the callback holds a reference and looks it up
    // again instead of keeping a bare this. With no label there is nothing to fade, and the run
    // begins at once.
    eng::Ref<CountdownText> self = this;
    if (eng::UIText* label = text.Get())
        eng::tween::Fade(label, 0.0f, kQuickGo).SetUpdate(true).OnComplete([self] {
            if (CountdownText* c = self.Get()) c->CountdownDone();
        });
    else
        CountdownDone();
}

// Runs beside the count and does not hold it up. The wait also ends when there is no audio
// controller, so it cannot hang, and the volumes are set before the track starts.
eng::Routine CountdownText::MusicAfterHandOver(int track) {
    co_await eng::WaitUntil([] {
        const AudioController* a = AudioController::Instance.Get();
        return !a || !a->HandingOver();
    });
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (MenuController* menu = scene ? scene->FindObjectOfType<MenuController>() : nullptr) menu->UpdateAudioVolumes();
    if (AudioController* audio = AudioController::Instance.Get())
        if (track >= 0) audio->PlayBackgroundMusic(track);
}

void CountdownText::PlayPass() {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (MenuController* menu = scene ? scene->FindObjectOfType<MenuController>() : nullptr) {
        menu->UpdateAudioVolumes();
    } else if (AudioController* audio = AudioController::Instance.Get()) {
        // A level without a menu controller still plays at the stored volume.
        const bool stored = eng::KeyValueStore::Current().HasKey(StoredRecords::AUDIO_VOLUME);
        // The stored volume is used just when its key exists, so a player who never set one gets
        // the default.
        const float volume = stored ? StoredRecords::AudioVolume() : StoredRecords::DEFAULT_VOLUME;
        audio->SetBackgroundMusicVolume(CurvedVolume(volume));
    }

    if (AudioController* audio = AudioController::Instance.Get()) {
        const int tracks = audio->GetBackgroundTrackCount();
        // The last track of the list is never drawn here.
        if (tracks > 0) audio->PlayBackgroundMusic(eng::Random::Range(0, tracks - 1));
    }

    // The first run's help is read before anything of the start shows: the
    // cover and the count wait for its last page.
    if (TutorialScript::Showing()) {
        ShowCount(false);
        StartRoutine(StartWhenHelpIsRead());
    } else {
        StartCount();
    }
}

eng::Routine CountdownText::StartWhenHelpIsRead() {
    co_await eng::WaitUntil([] { return !TutorialScript::Showing(); });
    StartCount();
}

// Changes the alpha alone and leaves the words in place, so a hidden count comes back with its
// digit unchanged.
void CountdownText::ShowCount(bool shown) {
    if (!text) text = GetNode()->GetComponent<eng::UIText>();
    if (eng::UIText* label = text.Get()) label->color.w = shown ? 1.0f : 0.0f;
}

// The label must be opaque before its fade starts, or it would fade from 0 to 0 and show nothing.
// The cover takes 1.0 + 0.6 = 1.6 seconds, the same as the count's delay, so the first digit
// starts to fade just as the cover is gone.
void CountdownText::StartCount() {
    ShowCount(true);
    if (eng::UIImage* cover = fade.Get()) {
        eng::tween::Color(cover, eng::Color(0, 0, 0, 0), kCoverFadeDuration)
            .SetDelay(kCoverFadeDelay)
            .SetUpdate(true)
            .OnComplete([] {
                if (AudioController* audio = AudioController::Instance.Get())
                    audio->PlayOneShotSoundEffect(audio->_startingSoundEffect);
            });
    }


    if (!text) text = GetNode()->GetComponent<eng::UIText>();
    if (eng::UIText* label = text.Get()) {
        eng::Ref<CountdownText> self = this;
        // Each loop restarts from the opaque label and lasts one second, so time runs 1.6 + 4 * 1
        // = 5.6 seconds after this call.
        eng::tween::Fade(label, 0.0f, kCountdownStep)
            .SetDelay(kCountdownDelay)
            .SetLoops(kCountdownSteps, eng::LoopType::Restart)
            .SetUpdate(true)
            .OnStepComplete([self] {
                if (CountdownText* c = self.Get()) c->CountdownStep();
            })
            .OnComplete([self] {
                if (CountdownText* c = self.Get()) c->CountdownDone();
            });
    } else {
        eng::Log::Warning("The countdown on '", GetNode()->name, "' has no UIText; it counts without showing.");
        StartRoutine(CountdownOnRealTime());
    }
}

eng::Routine CountdownText::CountdownOnRealTime() {
    co_await eng::WaitRealtime(kCountdownDelay);
    for (int i = 0; i < kCountdownSteps; ++i) {
        co_await eng::WaitRealtime(kCountdownStep);
        CountdownStep();
    }
    CountdownDone();
}

// Runs at the end of each fade and sets the text for the next one. From 3 the four steps give 2,
// 1, 0 and -1: the label shows "2", "1" and "GO", and the last step leaves "GO" as it is.
void CountdownText::CountdownStep() {
    --left;
    if (eng::UIText* label = text.Get()) label->text = left <= 0 ? std::string("GO") : eng::ToText(left);
}

// The one place where both counts end. The step phase is reset before time runs again, so no part
// of an old step leaks into the run.
void CountdownText::CountdownDone() {
    if (eng::Node* host = countdownHost.Get())
        if (eng::SceneGraph* scene = eng::SceneGraph::Current()) scene->Remove(host);
    // Every run steps from a whole physics step, however it was reached.
    if (eng::FrameClock* clock = eng::FrameClock::Current()) clock->ResetStepPhase();
    eng::Time::SetTimeScale(1);
    if (SessionManager* session = SessionManager::Instance.Get()) {
        // From now on LoadingDuration drops the first-load multiplier.
        session->levelFullyLoaded = true;
        // The seed is set after the music track was drawn, so that draw cannot shift the run's own
        // random sequence. It is cleared after use, and OnRunBegins is called with the seed
        // already in place.
        if (session->runSeed) eng::Random::Seed(*session->runSeed);
        session->runSeed.reset();
        if (GameManager::OnRunBegins) GameManager::OnRunBegins(session->lastLevelPlayed);
    }
}

// Awake comes here only with a session whose levelPlayed is false, which is why the session is
// used without a check.
void CountdownText::LoadingPass() {
    SessionManager* session = SessionManager::Instance.Get();
    if (TutorialScript::Showing()) ShowCount(false);
    // Undoes the stop made in Awake: the snake has to move for the world to be built along its
    // way.
    eng::Time::SetTimeScale(1);
    if (eng::Node* loading = loadingText.Get()) loading->SetActive(true);
    // Nothing counts during the loading pass: its digit must not stand over "Loading".
    if (auto* label = GetNode()->GetComponent<eng::UIText>()) label->text.clear();
    WorldObjects* world = WorldObjects::Instance.Get();
    if (world) world->LoadingInstance = true;
    else eng::Log::Warning("The loading pass found no world catalogue; the world builds as usual.");
    // This makes the reloaded scene choose a play pass. Without it each reload would start another
    // loading pass.
    session->levelPlayed = true;

    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (PlayerController* player = scene->FindObjectOfType<PlayerController>()) {
        // Turns off both CheckCollision and ReportToJournal, so the race takes no pickups, cannot
        // end the run and adds no distance to the journal.
        player->ignoreCollision = true;
        player->ignoreMovementObstacles = true;
        SnakeMovement* body = player->_snakeMovement.Get();
        if (!body) body = scene->FindObjectOfType<SnakeMovement>();
        if (body) body->speed *= kLoadingSpeedFactor;
        // A popup with no text warms up its template; it stays until the scene goes.
        player->SpawnPopup(player->GetNode());
    } else if (SnakeMovement* body = scene->FindObjectOfType<SnakeMovement>()) {
        body->speed *= kLoadingSpeedFactor;
    }

    // One object of every kind in front of the camera, so each is drawn once
    // while the loading screen hides them.
    if (world) {
        eng::Camera* camera = eng::Camera::Main();
        eng::Node* parent = camera ? camera->GetNode() : nullptr;
        for (int i = 0; i < kBlockTypeCount; ++i) world->Instantiate(static_cast<BlockType>(i), {0, 0, 0}, parent);
    }

    // The same scene is loaded again, which throws away the speed and collision settings made
    // above along with their objects.
    StartRoutine(LaunchSceneWithDelaySimple(scene->ActiveSceneIndex(), LoadingDuration()));

    // The endless pulse needs no real-time setting, because this pass has put the time scale back
    // to 1.
    if (eng::Node* loading = loadingText.Get())
        if (auto* label = loading->GetComponentInChildren<eng::UIText>(true))
            eng::tween::Color(label, eng::Color(1, 1, 1, 1), 1.0f).SetLoops(-1, eng::LoopType::Yoyo);
}

}  // namespace tarrowin
