#pragma once
// The contract between the audio system and whatever sounds the voices. A
// voice is one clip playing on one slot of a fixed pool; it is named by a
// VoiceId {index, serial}, and once the voice ends or is stopped every id to
// it reads as absent, even after its slot is reused. The backend is the
// truth of playing state: the system and the sources ask it, never guess.
//
// A device backend maps each slot to a device source and each clip to a
// buffer made on first play; the voice holds the clip, so the buffer's
// samples outlive the playback. Gains arrive final (the system has already
// applied source volume, listener volume and the global pause).
#include <cstdint>

#include "engine/audio/AudioClip.h"

namespace eng {

struct VoiceId {
    uint32_t index = 0;
    uint32_t serial = 0;  // 0 is the null id; serials are never reused in the process
    explicit operator bool() const { return serial != 0; }
    bool operator==(const VoiceId&) const = default;
};

inline constexpr int kDefaultVoiceCapacity = 32;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* Name() const = 0;
    // Voices that can sound at once; fixed when the backend is made.
    virtual int VoiceCapacity() const = 0;

    // Starts `clip` from its beginning; a null id when every voice is busy
    // or there is no clip. While everything is held, a new voice starts held.
    virtual VoiceId Start(AudioClipPtr clip, bool loop, float gain) = 0;
    // Stale or null ids are ignored by every call below.
    virtual void Stop(VoiceId voice) = 0;
    virtual void StopAll() = 0;
    // One voice held where it is (a source's Pause).
    virtual void SetVoicePaused(VoiceId voice, bool paused) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    // Every voice held where it is (the game's pause on focus loss); voices
    // stay active while held.
    virtual void SetAllPaused(bool paused) = 0;

    // Started and not yet ended or stopped; held voices are active.
    virtual bool IsActive(VoiceId voice) const = 0;
    virtual bool IsVoicePaused(VoiceId voice) const = 0;
    // Seconds into the clip; 0 for an absent voice.
    virtual float Position(VoiceId voice) const = 0;
    virtual float Gain(VoiceId voice) const = 0;
    virtual int ActiveVoiceCount() const = 0;

    // Once per frame with the real (unscaled) frame duration: voices that
    // reached the end of their clip end here.
    virtual void Update(float unscaledDt) = 0;
};

}  // namespace eng
