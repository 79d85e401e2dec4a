/*
 * Forwards the static volume and pause calls to the current AudioSystem, which holds both values,
 * and registers the component there as the listener from Awake until it is destroyed. With no
 * system running, reads fall back to full volume and not paused, while the setters log a warning
 * and change nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace eng {

// A second detach after OnDestroy changes nothing, since DetachListener resets the reference only
// while it still names this listener.
AudioListener::~AudioListener() {
    if (auto* audio = AudioSystem::Current()) audio->DetachListener(this);
}

float AudioListener::Volume() {
    auto* audio = AudioSystem::Current();
    return audio ? audio->ListenerVolume() : 1.0f;
}

void AudioListener::SetVolume(float volume) {
    auto* audio = AudioSystem::Current();
    if (!audio) {
        Log::Warning("No audio system is running; the listener volume was not set. Did the loop create an AudioSystem?");
        return;
    }
    audio->SetListenerVolume(volume);
}

bool AudioListener::Paused() {
    auto* audio = AudioSystem::Current();
    return audio && audio->Paused();
}

void AudioListener::SetPaused(bool paused) {
    auto* audio = AudioSystem::Current();
    if (!audio) {
        Log::Warning("No audio system is running; audio was not paused. Did the loop create an AudioSystem?");
        return;
    }
    audio->SetPaused(paused);
}

void AudioListener::Awake() {
    if (auto* audio = AudioSystem::Current()) audio->AttachListener(this);
}

void AudioListener::OnDestroy() {
    if (auto* audio = AudioSystem::Current()) audio->DetachListener(this);
}

}  // namespace eng
