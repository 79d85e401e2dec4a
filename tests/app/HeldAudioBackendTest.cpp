/*
 * Checks an audio backend that holds voices back until it is released, by driving it and watching
 * the silent device it wraps. Before the release the wrapper itself answers for the voices and
 * takes their gain, pause and stop. Release alone starts nothing: the next Update passes the
 * surviving voices to the device in the state they were left in. The ids handed out earlier stay
 * valid across that step, and later voices start on the device at once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/HeldAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"

using tarrowin::app::HeldAudioBackend;

namespace {

// At 1000 mono samples a second, the lengths come out as whole sample counts: 0.5 s is 500
// samples.
eng::AudioClipPtr Clip(const char* name, float seconds) {
    return eng::AudioClip::FromSamples(name, 1000, 1, std::vector<float>(size_t(seconds * 1000), 0.25f));
}

struct Held {
    // Must stay declared before backend: members initialise in this order, and s.get() has to run
    // before s is moved away. The backend owns the device; this pointer only looks at it.
    eng::SilentAudioBackend* inner;
    HeldAudioBackend backend;
    Held() : Held(std::make_unique<eng::SilentAudioBackend>(4)) {}
    explicit Held(std::unique_ptr<eng::SilentAudioBackend> s) : inner(s.get()), backend(std::move(s)) {}
};

}  // namespace

TEST(HeldAudioBackend, AVoiceStartedBeforeReleaseReadsAsPlayingAndStartsAsLeftAtTheFirstUpdateAfter) {
    Held h;
    const eng::VoiceId music = h.backend.Start(Clip("music", 10), true, 0.5f);
    const eng::VoiceId gone = h.backend.Start(Clip("click", 0.1f), false, 1);
    ASSERT_TRUE(music && gone);
    EXPECT_NE(music, gone);
    h.backend.SetGain(music, 0.3f);
    h.backend.SetVoicePaused(music, true);
    h.backend.Stop(gone);
    h.backend.Update(1.0f);
    EXPECT_EQ(h.inner->ActiveVoiceCount(), 0) << "nothing reaches the device before Release";
    EXPECT_TRUE(h.backend.IsActive(music));
    EXPECT_FALSE(h.backend.IsActive(gone));
    EXPECT_EQ(h.backend.ActiveVoiceCount(), 1);
    EXPECT_EQ(h.backend.Position(music), 0.0f);
    EXPECT_EQ(h.backend.Gain(music), 0.3f);
    EXPECT_TRUE(h.backend.IsVoicePaused(music));

    h.backend.Release();
    EXPECT_TRUE(h.backend.Holding());
    // A step of zero completes the handover without moving any voice forward.
    h.backend.Update(0.0f);
    EXPECT_FALSE(h.backend.Holding());
    ASSERT_EQ(h.inner->ActiveVoiceCount(), 1) << "the stopped voice never starts";
    EXPECT_TRUE(h.backend.IsActive(music)) << "the id handed out still names the voice";
    EXPECT_EQ(h.backend.Gain(music), 0.3f);
    EXPECT_TRUE(h.backend.IsVoicePaused(music));
    h.backend.SetVoicePaused(music, false);
    h.backend.Update(2.0f);
    EXPECT_FLOAT_EQ(h.backend.Position(music), 2.0f) << "it plays from its start once unpaused";
    h.backend.Stop(music);
    EXPECT_FALSE(h.backend.IsActive(music));
    EXPECT_EQ(h.inner->ActiveVoiceCount(), 0);
}

TEST(HeldAudioBackend, AfterReleaseVoicesGoStraightToTheDeviceAndIdsOfEndedVoicesReadAbsent) {
    Held h;
    const eng::VoiceId early = h.backend.Start(Clip("short", 0.5f), false, 1);
    h.backend.Release();
    h.backend.Update(0.0f);
    const eng::VoiceId late = h.backend.Start(Clip("late", 1), false, 1);
    EXPECT_TRUE(h.inner->IsActive(late)) << "started at once";
    // 0.75 s lies between the two clips' lengths, 0.5 and 1, so just the early one runs out.
    h.backend.Update(0.75f);
    EXPECT_FALSE(h.backend.IsActive(early)) << "ended on the device";
    EXPECT_TRUE(h.backend.IsActive(late));

    // Null clips, a full pool and StopAll behave as on the device.
    Held full;
    EXPECT_FALSE(full.backend.Start(nullptr, false, 1));
    // Held voices already count against the device's limit of four, though none has reached it
    // yet.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(full.backend.Start(Clip("v", 1), false, 1)) << i;
    EXPECT_FALSE(full.backend.Start(Clip("fifth", 1), false, 1)) << "every voice is busy";
    full.backend.StopAll();
    EXPECT_EQ(full.backend.ActiveVoiceCount(), 0);
    full.backend.Release();
    full.backend.Update(0.0f);
    EXPECT_EQ(full.inner->ActiveVoiceCount(), 0);
}
