/*
 * Turns a source's settings into voices of the current AudioSystem, keeping only the id of the
 * clip's own voice. One-shots are not stored here: the system finds them by this object's id, so
 * Stop, Pause and mix changes reach them too. Starting a sound needs an active, enabled source on
 * a non-template node. The setters keep their values even with no system running, ready for the
 * next Play.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {
float Clamp01(float v) {
    // NaN fails both comparisons below and would come out unchanged, so it is turned into 0 first.
    if (std::isnan(v)) return 0;
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

const std::string& NodeName(const Component& c) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none = "(no node)";
    return c.GetNode() ? c.GetNode()->name : none;
}

// The system to play through, or null after saying why not.
AudioSystem* PlaybackSystem(const AudioSource& source) {
    // Template sources are never heard: only their copies play.
    if (!source.IsActiveAndEnabled() || source.GetNode()->IsTemplate()) {
        Log::Warning("Can not play a disabled audio source on '", NodeName(source), "'.");
        return nullptr;
    }
    auto* audio = AudioSystem::Current();
    if (!audio)
        Log::Warning("No audio system is running; the source on '", NodeName(source),
                     "' was not played. Did the loop create an AudioSystem?");
    return audio;
}
}  // namespace

AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf<AudioSource>(o),
      playOnAwake(o.playOnAwake),
      rolloffMode(o.rolloffMode),
      spatialBlend(o.spatialBlend),
      clip_(o.clip_),
      loop_(o.loop_),
      volume_(o.volume_),
      ignoreListenerVolume_(o.ignoreListenerVolume_) {}

AudioSource::~AudioSource() {
    // Also covers sources that never woke (templates, trees removed at once).
    if (auto* audio = AudioSystem::Current()) audio->StopOwner(Id());
}

void AudioSource::SetClip(AudioClipPtr clip) {
    // Setting the same clip again returns early and so does not cut off its play.
    if (clip == clip_) return;
    // Stops the clip's own voice only; one-shots of this source play on.
    if (auto* audio = AudioSystem::Current()) audio->StopVoice(Id(), voice_);
    voice_ = {};
    clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    // Reaches the clip's voice alone, as one-shots are started with loop false and stay that way.
    if (auto* audio = AudioSystem::Current()) audio->SetVoiceLoop(Id(), voice_, loop);
}

void AudioSource::SetVolume(float volume) {
    volume_ = Clamp01(volume);
    Refresh();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore) {
    ignoreListenerVolume_ = ignore;
    Refresh();
}

void AudioSource::Refresh() {
    if (auto* audio = AudioSystem::Current()) audio->SetOwnerMix(Id(), volume_, ignoreListenerVolume_);
}

void AudioSource::Play() {
    if (!clip_) {
        Log::Warning("The audio source on '", NodeName(*this), "' has no clip to play.");
        return;
    }
    auto* audio = PlaybackSystem(*this);
    if (!audio) return;
    // The old voice is given up before a new one is requested, so a replay does not need a second
    // free voice.
    audio->StopVoice(Id(), voice_);
    voice_ = audio->StartVoice(*this, clip_, loop_, 1);
}

void AudioSource::Stop() {
    if (auto* audio = AudioSystem::Current()) audio->StopOwner(Id());
    voice_ = {};
}

void AudioSource::Pause() {
    if (auto* audio = AudioSystem::Current()) audio->PauseOwner(Id(), true);
}

void AudioSource::UnPause() {
    if (auto* audio = AudioSystem::Current()) audio->PauseOwner(Id(), false);
}

VoiceId AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) {
        Log::Warning("PlayOneShot was called on '", NodeName(*this), "' with no clip.");
        return {};
    }
    auto* audio = PlaybackSystem(*this);
    // The scale is kept per voice, apart from the source volume, so later volume changes still
    // respect it. At full listener volume, a source at 0.5 with scale 0.5 gives 0.25; SetVolume(1)
    // then raises that one-shot to 0.5.
    return audio ? audio->StartVoice(*this, clip, false, Clamp01(volumeScale)) : VoiceId{};
}

bool AudioSource::IsPlaying() const {
    auto* audio = AudioSystem::Current();
    return audio && audio->OwnerPlaying(Id());
}

float AudioSource::Time() const {
    auto* audio = AudioSystem::Current();
    // Find rejects an id whose voice has ended or whose slot now belongs to another play, so the
    // position read is that of this clip.
    return audio && audio->Find(Id(), voice_) ? audio->Backend().Position(voice_) : 0.0f;
}

float AudioSource::EffectiveGain() const {
    auto* audio = AudioSystem::Current();
    return audio ? audio->GainFor(volume_, ignoreListenerVolume_) : 0.0f;
}

VoiceId AudioSource::Voice() const {
    auto* audio = AudioSystem::Current();
    return audio && audio->Find(Id(), voice_) ? voice_ : VoiceId{};
}

void AudioSource::Start() {
    // If the clip was already started by an earlier Play, the IsPlaying check keeps it from
    // jumping back to its beginning.
    if (playOnAwake && clip_ && !IsPlaying()) Play();
}

void AudioSource::OnDestroy() { Stop(); }

}  // namespace eng
