/*
 * Delays voices by queueing them in pending_ and answering for them until they can start. Start
 * hands out an id of this class's own, and the other calls look that id up: a queued voice is
 * changed or read in the queue, while anything else goes to the inner backend through Real. After
 * Release, the next Update starts the queue in order and notes in started_ which real voice each
 * id now means, so callers keep using the id they got.
 */
#include "app/HeldAudioBackend.h"

#include <algorithm>

namespace tarrowin::app {

HeldAudioBackend::HeldAudioBackend(std::unique_ptr<eng::AudioBackend> inner) : inner_(std::move(inner)) {}

eng::VoiceId HeldAudioBackend::Real(eng::VoiceId voice) const {
    for (const Started& s : started_)
        if (s.held == voice) return s.real;
    return voice;
}

// A null id matches nothing, so it goes on to the inner backend like any unknown voice.
HeldAudioBackend::Held* HeldAudioBackend::Find(eng::VoiceId voice) {
    for (Held& h : pending_)
        if (voice && h.id == voice) return &h;
    return nullptr;
}

const HeldAudioBackend::Held* HeldAudioBackend::Find(eng::VoiceId voice) const {
    return const_cast<HeldAudioBackend*>(this)->Find(voice);
}

eng::VoiceId HeldAudioBackend::Start(eng::AudioClipPtr clip, bool loop, float gain) {
    // Between Release and the next Update new voices still join a queue that is not empty, which
    // keeps the starting order.
    if (released_ && pending_.empty()) return inner_->Start(std::move(clip), loop, gain);
    // Queued voices count towards the capacity: with room for 8, 5 playing and 3 held, the next
    // one is refused with a null id.
    if (!clip || ActiveVoiceCount() >= VoiceCapacity()) return {};
    // The first number may repeat: hold two voices, stop the first, and the next one held gets 1
    // again. The serial, which only counts up, tells them apart.
    const eng::VoiceId id{uint32_t(pending_.size()), nextSerial_++};
    pending_.push_back({id, std::move(clip), loop, gain, false});
    return id;
}

void HeldAudioBackend::Stop(eng::VoiceId voice) {
    if (Held* h = Find(voice)) {
        pending_.erase(pending_.begin() + (h - pending_.data()));
        return;
    }
    inner_->Stop(Real(voice));
}

void HeldAudioBackend::StopAll() {
    pending_.clear();
    inner_->StopAll();
}

void HeldAudioBackend::SetVoicePaused(eng::VoiceId voice, bool paused) {
    if (Held* h = Find(voice)) h->paused = paused;
    else inner_->SetVoicePaused(Real(voice), paused);
}

void HeldAudioBackend::SetGain(eng::VoiceId voice, float gain) {
    if (Held* h = Find(voice)) h->gain = gain;
    else inner_->SetGain(Real(voice), gain);
}

void HeldAudioBackend::SetLoop(eng::VoiceId voice, bool loop) {
    if (Held* h = Find(voice)) h->loop = loop;
    else inner_->SetLoop(Real(voice), loop);
}

void HeldAudioBackend::SetAllPaused(bool paused) { inner_->SetAllPaused(paused); }

bool HeldAudioBackend::IsActive(eng::VoiceId voice) const { return Find(voice) || inner_->IsActive(Real(voice)); }

bool HeldAudioBackend::IsVoicePaused(eng::VoiceId voice) const {
    if (const Held* h = Find(voice)) return h->paused;
    return inner_->IsVoicePaused(Real(voice));
}

float HeldAudioBackend::Position(eng::VoiceId voice) const {
    if (Find(voice)) return 0;
    return inner_->Position(Real(voice));
}

float HeldAudioBackend::Gain(eng::VoiceId voice) const {
    if (const Held* h = Find(voice)) return h->gain;
    return inner_->Gain(Real(voice));
}

int HeldAudioBackend::ActiveVoiceCount() const { return inner_->ActiveVoiceCount() + int(pending_.size()); }

void HeldAudioBackend::Update(float unscaledDt) {
    if (released_ && !pending_.empty()) {
        for (Held& h : pending_) {
            const eng::VoiceId real = inner_->Start(std::move(h.clip), h.loop, h.gain);
            // A voice the backend refuses is dropped, with no entry in started_.
            if (!real) continue;
            // Start takes no paused flag, so a pause asked for while held is applied right after
            // the start.
            if (h.paused) inner_->SetVoicePaused(real, true);
            started_.push_back({h.id, real});
        }
        pending_.clear();
    }
    // Ids of voices that have ended are forgotten: their serials are never handed out again.
    started_.erase(std::remove_if(started_.begin(), started_.end(),
                                  [this](const Started& s) { return !inner_->IsActive(s.real); }),
                   started_.end());
    inner_->Update(unscaledDt);
}

}  // namespace tarrowin::app
