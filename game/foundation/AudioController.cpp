/*
 * Sets up and drives the game's sound sources. Awake claims the single instance, finds or adds the
 * listener and puts the music source on the listener's node; the music methods do nothing while
 * the ref to that source is empty. Level and menu music both end in PlayMusic, while the named
 * effects go through PlayOneShotSoundEffect and its reused sources. A timed hand-over fades the
 * music in a routine and then starts the next track.
 */
#include "game/foundation/AudioController.h"

#include "game/foundation/SingleInstance.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/MathTypes.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"

namespace tarrowin {

eng::Ref<AudioController> AudioController::Instance;

void AudioController::Awake() {
    // A copy stops here, before it can add a second listener or music source.
    if (!ClaimInstance(Instance, this, true)) return;

    _soundEffectsAudioSourceList.clear();
    eng::AudioListener* listener = GetNode()->GetComponent<eng::AudioListener>();
    if (!listener) listener = GetNode()->AddComponent<eng::AudioListener>();
    _audioListener = listener;

    auto* music = listener->GetNode()->AddComponent<eng::AudioSource>();
    music->playOnAwake = false;
    music->rolloffMode = eng::AudioRolloffMode::Linear;
    // Set from the start rather than on the first track, so a music volume
    // applied before any track has played is kept instead of lost.
    music->SetIgnoreListenerVolume(true);
    _backgroundMusicAudioSource = music;
}

void AudioController::PlayBackgroundMusic(int index) {
    if (index < 0 || index >= GetBackgroundTrackCount()) {
        eng::Log::Warning("There is no background track for level index ", index, "; the music is unchanged.");
        return;
    }
    PlayMusic(_backgroundMusic[static_cast<size_t>(index)]);
}

void AudioController::PlayMainMenuMusic() { PlayMusic(_mainMenuMusic); }

int AudioController::GetBackgroundTrackCount() const { return static_cast<int>(_backgroundMusic.size()); }

bool AudioController::IsBackgroundMusicPlaying() const {
    eng::AudioSource* music = MusicSource();
    return music && music->IsPlaying();
}

void AudioController::SetBackgroundMusicVolume(float volume) {
    eng::AudioSource* music = MusicSource();
    // Awake and PlayMusic both set the ignore flag, so the controller's own source passes this
    // check.
    if (music && music->IgnoreListenerVolume()) music->SetVolume(volume);
}

void AudioController::SetSoundEffectsVolume(float volume) { eng::AudioListener::SetVolume(volume); }

void AudioController::MuteAudioSource(float time, int index) { StartRoutine(AudioSourceMuteAmbient(time, index)); }

// handOvers_ is a count rather than a flag, so HandingOver stays true until the last of several
// overlapping fades ends. A time of 0 or less skips the loop, which also keeps elapsed / time from
// dividing by zero; the volume is then left as it was.
eng::Routine AudioController::AudioSourceMuteAmbient(float time, int index) {
    ++handOvers_;
    float elapsed = 0;
    while (elapsed < time) {
        // Unscaled time keeps the fade independent of the game's time scale. With time 1 and steps
        // of 0.25, a volume of 1 goes to 0.75, 0.375, 0.09375 and 0.
        elapsed += eng::Time::UnscaledDeltaTime();
        // Each step closes the fraction elapsed / time of the remaining gap,
        // so the fade is steeper than linear and lands on 0 exactly at `time`.
        if (eng::AudioSource* music = MusicSource())
            music->SetVolume(eng::math::Lerp(music->Volume(), 0.0f, std::min(elapsed / time, 1.0f)));
        co_await eng::NextFrame();
    }
    --handOvers_;
    // PlayMusic leaves the volume alone, so the new track starts at the faded level. An index out
    // of range starts nothing and leaves the old track in place.
    PlayBackgroundMusic(index);
}

void AudioController::PlayMusic(const eng::AudioClipPtr& clip) {
    eng::AudioSource* music = MusicSource();
    // An empty clip returns before Stop, so the running track plays on.
    if (!music || !clip) return;
    if (music->IsPlaying()) music->Stop();
    music->rolloffMode = eng::AudioRolloffMode::Linear;
    music->SetLoop(true);
    music->SetClip(clip);
    music->SetIgnoreListenerVolume(true);
    music->playOnAwake = false;
    music->Play();
}

void AudioController::PlayOneShotSoundEffect(const eng::AudioClipPtr& clip) {
    if (!clip) return;
    for (const eng::Ref<eng::AudioSource>& ref : _soundEffectsAudioSourceList) {
        eng::AudioSource* source = ref.Get();
        if (source && !source->IsPlaying()) {
            source->PlayOneShot(clip);
            return;
        }
    }
    if (static_cast<int>(_soundEffectsAudioSourceList.size()) >= kMaxSoundEffectSources) return;
    eng::AudioListener* listener = Listener();
    if (!listener) return;
    // Joining the list is what lets later effects reuse this source once it is idle.
    auto* source = listener->GetNode()->AddComponent<eng::AudioSource>();
    source->rolloffMode = eng::AudioRolloffMode::Linear;
    source->playOnAwake = false;
    source->PlayOneShot(clip);
    _soundEffectsAudioSourceList.push_back(source);
}

void AudioController::PlayButtonClickSoundEffect() { PlayOneShotSoundEffect(_buttonClickSoundEffect); }
void AudioController::PlayPickupSoundEffect() { PlayOneShotSoundEffect(_pickupSoundEffect); }
void AudioController::PlayStartingSoundEffect() { PlayOneShotSoundEffect(_startingSoundEffect); }
void AudioController::PlayCountdownBeepEffect() { PlayOneShotSoundEffect(_endCountdownEffect); }
void AudioController::PlayLostEnemyHit() { PlayOneShotSoundEffect(_lostEnemyHit); }
void AudioController::PlayLostSelfHit() { PlayOneShotSoundEffect(_lostSelfHit); }
void AudioController::PlayLostTimeOut() { PlayOneShotSoundEffect(_lostTimeOut); }

}  // namespace tarrowin
