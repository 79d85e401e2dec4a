#pragma once
// A sound source on a node: plays its clip (looping or once) at its own
// volume, plus any number of overlapping one-shot plays of other clips.
// The source counts as playing while its clip or any one-shot plays. Its
// voices live in the backend and are reached by id, so a removed source
// stops them and nothing is left pointing at it.
#include "engine/audio/AudioBackend.h"
#include "engine/scene/Component.h"

namespace eng {

enum class AudioRolloffMode : uint8_t { Logarithmic, Linear };

class AudioSource final : public ComponentOf<AudioSource> {
public:
    AudioSource() = default;
    explicit AudioSource(AudioClipPtr clip) : clip_(std::move(clip)) {}
    // Copies the settings; the copy starts silent.
    AudioSource(const AudioSource& o);
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource() override;

    // Plays the clip before the source's first frame tick (not in Awake, so
    // a source given its clip right after AddComponent still starts).
    bool playOnAwake = true;
    // Kept for the spatial mix; a 2D mix does not read them.
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float spatialBlend = 0;  // 0 = 2D, 1 = fully 3D

    // Settings that reach voices already playing go through setters.
    const AudioClipPtr& Clip() const { return clip_; }
    void SetClip(AudioClipPtr clip);  // a new clip stops the old one's play
    bool Loop() const { return loop_; }
    void SetLoop(bool loop);
    float Volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 1]
    bool IgnoreListenerVolume() const { return ignoreListenerVolume_; }
    void SetIgnoreListenerVolume(bool ignore);

    // Plays the clip from its beginning, replacing its earlier play.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Holds the clip and one-shots where they are; a held source is not playing.
    void Pause();
    void UnPause();
    // An overlapping play at volume x volumeScale; the source's clip is
    // untouched. Returns the one-shot's voice (null id when not played).
    VoiceId PlayOneShot(AudioClipPtr clip, float volumeScale = 1);

    bool IsPlaying() const;
    // Seconds into the clip's play; 0 when it is not playing.
    float Time() const;
    // The gain the clip's voice has now.
    float EffectiveGain() const;
    // The clip's voice (null id when not playing); the backend can be asked about it.
    VoiceId Voice() const;

    void Start() override;
    void OnDestroy() override;

private:
    void Refresh();

    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool ignoreListenerVolume_ = false;
    VoiceId voice_;
};

}  // namespace eng
