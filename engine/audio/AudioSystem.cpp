/*
 * Keeps one mix record per backend voice slot and recomputes gains from these records when a
 * source's settings, the listener volume or the global pause change. Sources identify themselves
 * by object id: calls about one voice are checked by Find, while calls about an owner scan the
 * whole table. Records of ended voices stay until their slot is used again, so a record alone does
 * not mean that a voice is playing.
 */
#include "engine/audio/AudioSystem.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"

namespace eng {
namespace {
AudioSystem* g_current = nullptr;

float Clamp01(float v) {
    if (std::isnan(v)) return 0;
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
}  // namespace

// The system that was current is saved before this one takes its place. The table never grows and
// StartVoice indexes it directly, so the backend must hand out indices below its VoiceCapacity().
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()), previous_(g_current) {
    mix_.resize(static_cast<size_t>(backend_->VoiceCapacity()));
    g_current = this;
}

AudioSystem::~AudioSystem() {
    backend_->StopAll();
    // Nested systems must end in reverse order of creation, since previous_ is restored just as it
    // was saved.
    if (g_current == this) g_current = previous_;
}

AudioSystem* AudioSystem::Current() { return g_current; }

void AudioSystem::SetListenerVolume(float volume) {
    listenerVolume_ = Clamp01(volume);
    ApplyGains();
}

void AudioSystem::SetPaused(bool paused) {
    if (paused == paused_) return;
    // Must be set before ApplyGains, because GainFor reads it: pausing sends 0 to every voice,
    // unpausing sends the full product again.
    paused_ = paused;
    backend_->SetAllPaused(paused);
    ApplyGains();
}

AudioListener* AudioSystem::Listener() const { return listener_.Get(); }

void AudioSystem::Update(float unscaledDt) { backend_->Update(unscaledDt); }

// With volume 0.8, scale 0.5 and listener volume 0.5 the gain is 0.2; a source that ignores the
// listener volume gets 0.4.
float AudioSystem::GainFor(float volume, bool ignoreListenerVolume, float scale) const {
    if (paused_) return 0;
    return volume * scale * (ignoreListenerVolume ? 1.0f : listenerVolume_);
}

VoiceId AudioSystem::StartVoice(const AudioSource& owner, const AudioClipPtr& clip, bool loop, float scale) {
    if (!clip) return {};
    const float volume = owner.Volume();
    const bool ignore = owner.IgnoreListenerVolume();
    VoiceId id = backend_->Start(clip, loop, GainFor(volume, ignore, scale));
    if (!id) {
        Log::Warning("All ", backend_->VoiceCapacity(), " voices are busy; '", clip->Name(), "' was not played.");
        return {};
    }
    // Replaces the record of the slot's previous voice. The whole id is stored, not just the
    // index, so Find can tell an old id from the new one.
    mix_[id.index] = {id, owner.Id(), volume, scale, ignore};
    return id;
}

const AudioSystem::VoiceMix* AudioSystem::Find(ObjectId owner, VoiceId voice) const {
    if (!voice || voice.index >= mix_.size()) return nullptr;
    const VoiceMix& m = mix_[voice.index];
    // The id comparison catches a slot that was reused, the owner comparison a voice of another
    // source, and IsActive a voice that ended but whose slot has not been taken again.
    if (m.voice != voice || m.owner != owner || !backend_->IsActive(voice)) return nullptr;
    return &m;
}

void AudioSystem::StopVoice(ObjectId owner, VoiceId voice) {
    if (Find(owner, voice)) backend_->Stop(voice);
}

void AudioSystem::StopOwner(ObjectId owner) {
    // No early exit: a source can own its clip's voice and several one-shots at once.
    for (const VoiceMix& m : mix_)
        if (m.owner == owner) backend_->Stop(m.voice);
}

void AudioSystem::PauseOwner(ObjectId owner, bool paused) {
    for (const VoiceMix& m : mix_)
        if (m.owner == owner) backend_->SetVoicePaused(m.voice, paused);
}

void AudioSystem::SetOwnerMix(ObjectId owner, float volume, bool ignoreListenerVolume) {
    for (VoiceMix& m : mix_) {
        if (m.owner != owner) continue;
        m.volume = volume;
        m.ignoreListenerVolume = ignoreListenerVolume;
        backend_->SetGain(m.voice, GainFor(m.volume, m.ignoreListenerVolume, m.scale));
    }
}

void AudioSystem::SetVoiceLoop(ObjectId owner, VoiceId voice, bool loop) {
    if (Find(owner, voice)) backend_->SetLoop(voice, loop);
}

bool AudioSystem::OwnerPlaying(ObjectId owner) const {
    // One active voice that is not held is enough. The global pause is not consulted here, only
    // the pause of the single voice.
    for (const VoiceMix& m : mix_)
        if (m.owner == owner && backend_->IsActive(m.voice) && !backend_->IsVoicePaused(m.voice)) return true;
    return false;
}

void AudioSystem::ApplyGains() {
    // Ended voices are ignored by the backend through their stale ids.
    for (const VoiceMix& m : mix_) backend_->SetGain(m.voice, GainFor(m.volume, m.ignoreListenerVolume, m.scale));
}

void AudioSystem::AttachListener(AudioListener* listener) {
    AudioListener* current = listener_.Get();
    // A listener awaiting removal gives way without a warning, so its replacement can attach
    // before it is gone.
    if (current && current != listener && !current->PendingRemoval()) {
        Log::Warning("There are 2 audio listeners in the scene; only the first one is heard.");
        return;
    }
    listener_ = listener;
}

void AudioSystem::DetachListener(AudioListener* listener) {
    // A listener that was turned away in AttachListener must not clear the one in use when it
    // goes.
    if (listener_ == listener) listener_.Reset();
}

}  // namespace eng
