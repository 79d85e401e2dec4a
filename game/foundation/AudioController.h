#pragma once
// The game's one sound component: a single looping music track at a time (a
// level's track or the menu's) and short effects that may overlap. It lives
// on a node that survives scene loads, so music carries on through a load,
// and everything reaches it through Instance.
//
// Music goes through its own source, which ignores the listener volume so
// the effects setting never scales it; effects go through up to ten sources
// made on demand. Clips are set by whoever builds the node; an empty clip
// plays nothing. The two user settings are applied by the menu controller.
// The controller uses the listener on its node and adds one when there is
// none, so a scene need not place a listener of its own (a duplicate
// controller's listener would be a second one until its node goes).
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class AudioController : public eng::ComponentOf<AudioController> {
public:
    static constexpr int kMaxSoundEffectSources = 10;
    static eng::Ref<AudioController> Instance;

    // Background tracks by level index (a level scene's build index - 1).
    std::vector<eng::AudioClipPtr> _backgroundMusic;
    eng::AudioClipPtr _mainMenuMusic;
    eng::AudioClipPtr _buttonClickSoundEffect;
    eng::AudioClipPtr _pickupSoundEffect;
    eng::AudioClipPtr _startingSoundEffect;
    eng::AudioClipPtr _endCountdownEffect;
    eng::AudioClipPtr _lostEnemyHit;
    eng::AudioClipPtr _lostSelfHit;
    eng::AudioClipPtr _lostTimeOut;

    // A copy placed in a later scene removes its node; the first one stays.
    void Awake() override;

    void PlayBackgroundMusic(int index);
    void PlayMainMenuMusic();
    int GetBackgroundTrackCount() const;
    bool IsBackgroundMusicPlaying() const;
    // The music source's own volume (a curved setting).
    void SetBackgroundMusicVolume(float volume);
    // The global listener volume, which every effect follows.
    void SetSoundEffectsVolume(float volume);
    // Fades the music out over `time` real seconds, then starts track `index`
    // at volume 0; the countdown of the next run applies the music volume.
    void MuteAudioSource(float time, int index);
    // A hand-over is fading the music or has yet to start its track.
    bool HandingOver() const { return handOvers_ > 0; }

    void PlayButtonClickSoundEffect();
    void PlayPickupSoundEffect();
    void PlayStartingSoundEffect();
    void PlayCountdownBeepEffect();
    void PlayLostEnemyHit();
    void PlayLostSelfHit();
    void PlayLostTimeOut();

    // Plays `clip` once on the first idle effect source, adding one while
    // fewer than ten exist; with all ten busy the request is dropped.
    void PlayOneShotSoundEffect(const eng::AudioClipPtr& clip);
    // Replaces the running track with `clip`, looping, at the music volume.
    void PlayMusic(const eng::AudioClipPtr& clip);

    eng::AudioListener* Listener() const { return _audioListener.Get(); }
    eng::AudioSource* MusicSource() const { return _backgroundMusicAudioSource.Get(); }
    const std::vector<eng::Ref<eng::AudioSource>>& SoundEffectSources() const { return _soundEffectsAudioSourceList; }

private:
    eng::Routine AudioSourceMuteAmbient(float time, int index);

    eng::Ref<eng::AudioListener> _audioListener;
    eng::Ref<eng::AudioSource> _backgroundMusicAudioSource;
    std::vector<eng::Ref<eng::AudioSource>> _soundEffectsAudioSourceList;
    int handOvers_ = 0;
};

}  // namespace tarrowin
