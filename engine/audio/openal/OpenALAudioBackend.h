#pragma once
// The device backend: sounds the voices through OpenAL (OpenAL Soft on the
// desktop, Web Audio under Emscripten). It owns the device and its context,
// a fixed pool of AL sources made once (one per voice slot) and one AL buffer
// per clip, made on the clip's first play and kept, with the clip, until the
// backend goes. Playing state follows the AudioBackend contract exactly as
// the silent backend keeps it; voices that reached their end are let go in
// Update. It does no spatial mixing: every source plays at the listener.
// One device backend at a time: it makes its context the current one.
#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoicePool.h"

namespace eng {

class OpenALAudioBackend final : public AudioBackend {
public:
    // Opens `deviceName` (null: the default device) with up to `voices`
    // sources; null, with the reason in `whyNot`, when there is no device.
    static std::unique_ptr<OpenALAudioBackend> Open(int voices, const char* deviceName, std::string& whyNot);
    ~OpenALAudioBackend() override;
    OpenALAudioBackend(const OpenALAudioBackend&) = delete;
    OpenALAudioBackend& operator=(const OpenALAudioBackend&) = delete;

    const char* Name() const override { return "openal"; }
    int VoiceCapacity() const override { return voices_.Capacity(); }
    VoiceId Start(AudioClipPtr clip, bool loop, float gain) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    void SetVoicePaused(VoiceId voice, bool paused) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void SetAllPaused(bool paused) override;
    bool IsActive(VoiceId voice) const override { return voices_.Find(voice) != nullptr; }
    bool IsVoicePaused(VoiceId voice) const override;
    float Position(VoiceId voice) const override;
    float Gain(VoiceId voice) const override;
    int ActiveVoiceCount() const override { return voices_.LiveCount(); }
    void Update(float unscaledDt) override;

    // AL buffers made so far: one per distinct clip played.
    int BufferCount() const { return static_cast<int>(buffers_.size()); }

private:
    struct Voice {
        AudioClipPtr clip;
        float gain = 1;
        bool loop = false;
        bool paused = false;  // the voice's own pause
        bool held = false;    // stopped by the global pause; played again when it lifts
        bool audible = false;  // has a buffer; a clip without samples ends at the next Update
    };
    struct ClipBuffer {
        AudioClipPtr clip;  // kept so the key cannot be reused by another clip
        ALuint buffer = 0;  // 0 when the clip has no samples or the device refused it
    };

    OpenALAudioBackend(ALCdevice* device, ALCcontext* context, std::vector<ALuint> sources);
    ALuint BufferFor(const AudioClipPtr& clip);
    ALint State(VoiceId voice) const;
    void Release(VoiceId voice);

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<ALuint> sources_;  // by voice slot
    VoicePool<Voice> voices_;
    std::vector<ClipBuffer> buffers_;
    std::vector<ALuint> batch_;   // sources paused or played together; sized once
    std::vector<int16_t> pcm_;    // float clips converted for upload
    bool allPaused_ = false;
};

// The backend the app runs on: OpenAL when a device opens, else (after one
// log line saying why) the silent backend, so the game always runs.
std::unique_ptr<AudioBackend> MakeOpenALBackend(int voices = kDefaultVoiceCapacity, const char* deviceName = nullptr);

}  // namespace eng
