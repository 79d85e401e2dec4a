#pragma once
// The audio system the loop owns: the backend, the global listener volume
// and the global pause, and the mix of every voice (which source started
// it, at what volume, whether it follows the listener volume). One current
// instance; sources and listeners reach it through Current(). Both global
// settings belong to the system, not to a scene, so they stay in force
// across scene loads.
//
// Gain of a voice = source volume x one-shot scale
//                   x (ignores listener volume ? 1 : listener volume)
//                   x (paused ? 0 : 1)
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Object.h"

namespace eng {

class AudioListener;
class AudioSource;

class AudioSystem {
public:
    // A null backend gives the silent one.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    static AudioSystem* Current();

    AudioBackend& Backend() { return *backend_; }
    const AudioBackend& Backend() const { return *backend_; }

    float ListenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);  // clamped to [0, 1]
    bool Paused() const { return paused_; }
    // Holds every voice where it is and silences it; time stands still for
    // them until unpaused.
    void SetPaused(bool paused);

    // The listener the scene hears through; null when there is none.
    AudioListener* Listener() const;

    // Once per frame tick with the real (unscaled) frame duration.
    void Update(float unscaledDt);

    // Gain a voice of a source with these settings gets now.
    float GainFor(float volume, bool ignoreListenerVolume, float scale = 1) const;

private:
    friend class AudioSource;
    friend class AudioListener;

    struct VoiceMix {
        VoiceId voice;
        ObjectId owner;
        float volume = 1;
        float scale = 1;
        bool ignoreListenerVolume = false;
    };

    VoiceId StartVoice(const AudioSource& owner, const AudioClipPtr& clip, bool loop, float scale);
    void StopVoice(ObjectId owner, VoiceId voice);
    void StopOwner(ObjectId owner);
    void PauseOwner(ObjectId owner, bool paused);
    void SetOwnerMix(ObjectId owner, float volume, bool ignoreListenerVolume);
    void SetVoiceLoop(ObjectId owner, VoiceId voice, bool loop);
    bool OwnerPlaying(ObjectId owner) const;
    // The voice, if it is still active and was started by `owner`.
    const VoiceMix* Find(ObjectId owner, VoiceId voice) const;
    void ApplyGains();

    void AttachListener(AudioListener* listener);
    void DetachListener(AudioListener* listener);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<VoiceMix> mix_;  // by voice slot; sized once from the backend
    float listenerVolume_ = 1;
    bool paused_ = false;
    Ref<AudioListener> listener_;
    AudioSystem* previous_;
};

}  // namespace eng
