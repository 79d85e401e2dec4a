#pragma once
// Shared pieces of the round tests: a store on a temporary file installed as
// the current one, a silent audio backend that also records which clips were
// started (and in which frame), short silent clips, an audio controller
// dressed with named clips, and the reset of the statics a test may change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/AudioController.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/snake/CountdownText.h"
#include "game/snake/GameManager.h"
#include "game/snake/TutorialScript.h"
#include "tests/support/TempDir.h"

namespace tarrowin::roundtest {

struct Played {
    std::string clip;
    long frame;
};

// The silent backend, plus a list of every clip started.
class RecordingBackend final : public eng::AudioBackend {
public:
    explicit RecordingBackend(std::vector<Played>* played) : played_(played) {}
    const char* Name() const override { return "recording"; }
    int VoiceCapacity() const override { return inner_.VoiceCapacity(); }
    eng::VoiceId Start(eng::AudioClipPtr clip, bool loop, float gain) override {
        if (clip) played_->push_back({clip->Name(), eng::Time::FrameCount()});
        return inner_.Start(std::move(clip), loop, gain);
    }
    void Stop(eng::VoiceId v) override { inner_.Stop(v); }
    void StopAll() override { inner_.StopAll(); }
    void SetVoicePaused(eng::VoiceId v, bool p) override { inner_.SetVoicePaused(v, p); }
    void SetGain(eng::VoiceId v, float g) override { inner_.SetGain(v, g); }
    void SetLoop(eng::VoiceId v, bool l) override { inner_.SetLoop(v, l); }
    void SetAllPaused(bool p) override { inner_.SetAllPaused(p); }
    bool IsActive(eng::VoiceId v) const override { return inner_.IsActive(v); }
    bool IsVoicePaused(eng::VoiceId v) const override { return inner_.IsVoicePaused(v); }
    float Position(eng::VoiceId v) const override { return inner_.Position(v); }
    float Gain(eng::VoiceId v) const override { return inner_.Gain(v); }
    int ActiveVoiceCount() const override { return inner_.ActiveVoiceCount(); }
    void Update(float dt) override { inner_.Update(dt); }

private:
    std::vector<Played>* played_;
    eng::SilentAudioBackend inner_;
};

inline eng::AudioClipPtr Clip(const std::string& name, float seconds = 0.5f) {
    return eng::AudioClip::Generate(name, seconds, 8000, 1, [](double, int) { return 0.0f; });
}

// Statics that outlive a test's runtime.
inline void ResetRoundStatics() {
    CountdownText::LOADING_TIME = 4;
    CountdownText::firstLoadingTimeMultiplier = 2;
    GameManager::OnAddScoreToLeaderboard = nullptr;
    SnakeLooksCollection::OnCurrencyChanged = nullptr;
    TutorialScript::pagesSkipped = 0;
}

// A fresh store for the test, installed as the current one.
struct StoreGuard {
    tw_test::TempDir dir;
    eng::KeyValueStore store{dir.Path() / "prefs.json"};
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    ~StoreGuard() { eng::KeyValueStore::SetCurrent(previous); }
};

inline eng::TimeSettings LongFrames() {
    eng::TimeSettings s;
    s.maximumDeltaTime = 4.0f;  // lets a test play one very long frame
    return s;
}

struct RoundFixture : ::testing::Test {
    StoreGuard storeGuard;
    eng::KeyValueStore& store = storeGuard.store;
    std::vector<Played> played;
    eng::Runtime rt{LongFrames(), std::make_unique<RecordingBackend>(&played)};

    void SetUp() override { eng::Random::Seed(20240611); }
    void TearDown() override { ResetRoundStatics(); }

    // A persistent audio controller whose clips are named after their fields.
    AudioController* MakeAudio(int tracks = 2, float effectSeconds = 0.5f) {
        return rt.Scene().CreateNode("audio")->AddComponentWith<AudioController>([&](AudioController& a) {
            for (int i = 0; i < tracks; ++i) a._backgroundMusic.push_back(Clip("track" + std::to_string(i), 30));
            a._mainMenuMusic = Clip("menu", 30);
            a._buttonClickSoundEffect = Clip("click", effectSeconds);
            a._pickupSoundEffect = Clip("pickup", effectSeconds);
            a._startingSoundEffect = Clip("start", effectSeconds);
            a._endCountdownEffect = Clip("beep", effectSeconds);
            a._lostEnemyHit = Clip("enemy", effectSeconds);
            a._lostSelfHit = Clip("self", effectSeconds);
            a._lostTimeOut = Clip("timeout", effectSeconds);
        });
    }

    int Count(const std::string& clip) const {
        int n = 0;
        for (const Played& p : played) n += p.clip == clip;
        return n;
    }
};

}  // namespace tarrowin::roundtest
