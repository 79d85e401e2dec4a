/*
 * Tracks voices without making a sound: Update moves positions on by the frame time, so clips end,
 * loop and report their time as if heard. Gains are just stored and read back. Setters given an id
 * with no live voice change nothing, and getters then return 0 or false.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <cmath>

namespace eng {

SilentAudioBackend::SilentAudioBackend(int voiceCapacity) : voices_(voiceCapacity) {}

VoiceId SilentAudioBackend::Start(AudioClipPtr clip, bool loop, float gain) {
    if (!clip) return {};
    VoiceId id = voices_.Acquire();
    if (Voice* v = voices_.Find(id)) {
        v->clip = std::move(clip);
        v->loop = loop;
        v->gain = gain;
    }
    return id;
}

void SilentAudioBackend::Stop(VoiceId voice) { voices_.Release(voice); }

void SilentAudioBackend::StopAll() {
    voices_.ForEachLive([this](VoiceId id, Voice&) { voices_.Release(id); });
}

void SilentAudioBackend::SetVoicePaused(VoiceId voice, bool paused) {
    if (Voice* v = voices_.Find(voice)) v->paused = paused;
}

void SilentAudioBackend::SetGain(VoiceId voice, float gain) {
    if (Voice* v = voices_.Find(voice)) v->gain = gain;
}

void SilentAudioBackend::SetLoop(VoiceId voice, bool loop) {
    if (Voice* v = voices_.Find(voice)) v->loop = loop;
}

bool SilentAudioBackend::IsVoicePaused(VoiceId voice) const {
    const Voice* v = voices_.Find(voice);
    return v && v->paused;
}

float SilentAudioBackend::Position(VoiceId voice) const {
    const Voice* v = voices_.Find(voice);
    return v ? static_cast<float>(v->position) : 0.0f;
}

float SilentAudioBackend::Gain(VoiceId voice) const {
    const Voice* v = voices_.Find(voice);
    return v ? v->gain : 0.0f;
}

void SilentAudioBackend::Update(float unscaledDt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (allPaused_ || !(unscaledDt > 0)) return;
    voices_.ForEachLive([&](VoiceId id, Voice& v) {
        if (v.paused) return;
        // Length() comes from the frame count, so a deferred clip does not have to make its
        // samples here.
        const double length = v.clip->Length();
        v.position += unscaledDt;
        if (v.position < length) return;
        // A loop keeps its overshoot: a 2 s clip at 1.9 s moved by 0.3 s lands at 0.2 s. An empty
        // clip goes to 0 instead, as fmod by zero gives NaN.
        if (!v.loop) voices_.Release(id);
        else v.position = length > 0 ? std::fmod(v.position, length) : 0.0;
    });
}

}  // namespace eng
