#pragma once
// The backend for headless runs: sounds nothing, but keeps exactly the
// playing state a device would. A voice advances by the real frame duration
// and ends when its clip's length has passed; a looping voice wraps and
// never ends; held voices do not advance.
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoicePool.h"

namespace eng {

class SilentAudioBackend final : public AudioBackend {
public:
    explicit SilentAudioBackend(int voiceCapacity = kDefaultVoiceCapacity);

    const char* Name() const override { return "silent"; }
    int VoiceCapacity() const override { return voices_.Capacity(); }
    VoiceId Start(AudioClipPtr clip, bool loop, float gain) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    void SetVoicePaused(VoiceId voice, bool paused) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void SetAllPaused(bool paused) override { allPaused_ = paused; }
    bool IsActive(VoiceId voice) const override { return voices_.Find(voice) != nullptr; }
    bool IsVoicePaused(VoiceId voice) const override;
    float Position(VoiceId voice) const override;
    float Gain(VoiceId voice) const override;
    int ActiveVoiceCount() const override { return voices_.LiveCount(); }
    void Update(float unscaledDt) override;

private:
    struct Voice {
        AudioClipPtr clip;
        double position = 0;  // double: a looping track runs for the whole session
        float gain = 1;
        bool loop = false;
        bool paused = false;
    };
    VoicePool<Voice> voices_;
    bool allPaused_ = false;
};

}  // namespace eng
