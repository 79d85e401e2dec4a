#pragma once
// Wraps a device backend and holds every voice started before Release():
// the voice reads as playing (active, at its start, with its gain), and is
// started for real, in order, by the first Update after Release(). The web
// page uses it so the menu's first frame is drawn before the menu's track is
// synthesised and uploaded; nothing is heard before the first tap anyway,
// as phones keep the page's sound suspended until then.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace tarrowin::app {

class HeldAudioBackend final : public eng::AudioBackend {
public:
    explicit HeldAudioBackend(std::unique_ptr<eng::AudioBackend> inner);

    // Voices started from now on start at once; held ones at the next Update.
    void Release() { released_ = true; }
    bool Holding() const { return !pending_.empty(); }

    const char* Name() const override { return inner_->Name(); }
    int VoiceCapacity() const override { return inner_->VoiceCapacity(); }
    eng::VoiceId Start(eng::AudioClipPtr clip, bool loop, float gain) override;
    void Stop(eng::VoiceId voice) override;
    void StopAll() override;
    void SetVoicePaused(eng::VoiceId voice, bool paused) override;
    void SetGain(eng::VoiceId voice, float gain) override;
    void SetLoop(eng::VoiceId voice, bool loop) override;
    void SetAllPaused(bool paused) override;
    bool IsActive(eng::VoiceId voice) const override;
    bool IsVoicePaused(eng::VoiceId voice) const override;
    float Position(eng::VoiceId voice) const override;
    float Gain(eng::VoiceId voice) const override;
    int ActiveVoiceCount() const override;
    void Update(float unscaledDt) override;

private:
    struct Held {
        eng::VoiceId id;  // the id handed out; its serial is in a range of its own
        eng::AudioClipPtr clip;
        bool loop = false;
        float gain = 1;
        bool paused = false;
    };
    struct Started {
        eng::VoiceId held, real;
    };
    // The voice as the inner backend knows it: a started held voice's real
    // id, any other id as it is.
    eng::VoiceId Real(eng::VoiceId voice) const;
    Held* Find(eng::VoiceId voice);
    const Held* Find(eng::VoiceId voice) const;

    std::unique_ptr<eng::AudioBackend> inner_;
    std::vector<Held> pending_;
    std::vector<Started> started_;  // a handful: the voices held before the first frame
    uint32_t nextSerial_ = 0x80000000u;
    bool released_ = false;
};

}  // namespace tarrowin::app
