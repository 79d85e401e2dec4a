/*
 * Drives AudioSource against an audio system in simulated time, so clip ends and loop wraps fall
 * at exact, repeatable moments. A test makes clips and sources through the fixture, starts or
 * holds them, advances the clock with Run, then compares the source's own view (IsPlaying, Time,
 * Voice) with the number of busy voices. The two can differ: Voice and Time follow the source's
 * own clip, while IsPlaying and the voice count also cover one-shots. Later tests cover ids that
 * outlive their voice, a full voice pool and misuse that must only log a warning.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/audio/AudioFixture.h"

using namespace eng;
using tw_test::AudioFixture;

namespace {
// Slack in seconds for positions reached by running time; a position that was reset is compared
// with exactly 0.
constexpr float kTol = 1e-3f;
}

TEST_F(AudioFixture, AClipPlayedOncePlaysForItsLengthInRealTime) {
    clock.timeScale = 0;  // the frozen game still hears its countdown
    AudioSource* s = Source(Clip(1.0f));
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    Run(0.9f);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->Time(), 0.9f, kTol);
    EXPECT_EQ(Voices(), 1);
    // 0.9 + 0.15 = 1.05 s passes the clip's end, which frees the voice, nulls the id and resets
    // the time.
    Run(0.15f);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(Voices(), 0);
    EXPECT_FALSE(s->Voice());
    EXPECT_EQ(s->Time(), 0.0f);
}

TEST_F(AudioFixture, LoopingFollowsTheLoopFlagEvenMidPlay) {
    AudioSource* s = Source(Clip(1.0f));
    s->Play();
    Run(0.5f);
    s->SetLoop(true);
    // 0.5 + 9.75 = 10.25 s: ten whole passes and a quarter of the next.
    Run(9.75f);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->Time(), 0.25f, kTol);

    s->SetLoop(false);  // the pass under way is the last
    // From 0.25 this reaches 0.95, still inside the last pass; the next 0.1 crosses its end.
    Run(0.7f);
    EXPECT_TRUE(s->IsPlaying());
    Run(0.1f);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioFixture, OneShotsOverlapAndKeepTheSourcePlayingWithoutReplacingItsClip) {
    AudioClipPtr main = Clip(1.0f, "main");
    AudioSource* s = Source(main);
    s->Play();
    EXPECT_TRUE(s->PlayOneShot(Clip(0.3f, "short")));
    EXPECT_TRUE(s->PlayOneShot(Clip(0.3f, "short")));
    EXPECT_TRUE(s->PlayOneShot(Clip(2.0f, "long")));
    EXPECT_EQ(Voices(), 4);
    EXPECT_EQ(s->Clip(), main);

    // Both 0.3 s one-shots have ended, leaving the main clip and the 2 s one.
    Run(0.5f);
    EXPECT_EQ(Voices(), 2);
    EXPECT_NEAR(s->Time(), 0.5f, kTol) << "Time follows the clip, not a one-shot";
    Run(0.6f);
    EXPECT_EQ(Voices(), 1);
    EXPECT_FALSE(s->Voice()) << "the clip has ended";
    EXPECT_TRUE(s->IsPlaying()) << "a one-shot still plays";
    Run(1.0f);
    EXPECT_FALSE(s->IsPlaying());

    AudioSource* bare = Source();
    bare->PlayOneShot(main);
    EXPECT_TRUE(bare->IsPlaying()) << "a source needs no clip of its own for one-shots";
    EXPECT_EQ(bare->Clip(), nullptr);
}

TEST_F(AudioFixture, PlayRestartsTheClipAndStopEndsEverything) {
    AudioSource* s = Source(Clip(1.0f));
    s->Play();
    s->PlayOneShot(Clip(5.0f));
    Run(0.5f);
    // Kept because Play gives the source a new voice, and the old one must still be asked about.
    const VoiceId first = s->Voice();
    s->Play();
    EXPECT_EQ(s->Time(), 0.0f);
    EXPECT_NE(s->Voice(), first);
    EXPECT_FALSE(audio.Backend().IsActive(first)) << "replaced, not overlapped";
    EXPECT_EQ(Voices(), 2);
    // 1.45 s after the first Play but only 0.95 s after the second, so a clip that had kept its
    // old position would have ended.
    Run(0.95f);
    EXPECT_TRUE(s->Voice()) << "the restarted clip runs its full length";

    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(Voices(), 0) << "Stop ends the one-shots too";
    EXPECT_EQ(s->Time(), 0.0f);
}

TEST_F(AudioFixture, PauseHoldsTheSourceUntilUnPause) {
    AudioSource* s = Source(Clip(1.0f));
    s->Play();
    s->PlayOneShot(Clip(1.0f));
    Run(0.4f);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(Voices(), 2) << "held voices are kept";
    // Far longer than either clip, so a countdown still running would end both.
    Run(5.0f);
    EXPECT_NEAR(s->Time(), 0.4f, kTol);

    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    Run(0.5f);
    EXPECT_TRUE(s->IsPlaying());
    Run(0.2f);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioFixture, PausingAllAudioFreezesTimeAndSilences) {
    AudioSource* music = Source(Clip(1.0f));
    music->Play();
    Run(0.5f);
    AudioListener::SetPaused(true);
    EXPECT_TRUE(AudioListener::Paused());
    VoiceId late = music->PlayOneShot(Clip(0.2f));
    Run(10.0f);
    EXPECT_TRUE(music->IsPlaying()) << "a paused game still counts its sounds as playing";
    EXPECT_NEAR(music->Time(), 0.5f, kTol);
    EXPECT_EQ(audio.Backend().Position(late), 0.0f) << "a voice started while paused starts held";
    EXPECT_EQ(audio.Backend().Gain(music->Voice()), 0.0f);

    AudioListener::SetPaused(false);
    EXPECT_EQ(audio.Backend().Gain(music->Voice()), 1.0f);
    // Resumes from 0.5: 0.95 is still inside the clip, and 0.1 more ends it.
    Run(0.45f);
    EXPECT_TRUE(music->IsPlaying());
    Run(0.1f);
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioFixture, AStaleVoiceIdNeverReachesTheVoiceThatReusedItsSlot) {
    AudioSource* a = Source(Clip(0.1f));
    AudioSource* b = Source(Clip(1.0f));
    a->Play();
    const VoiceId stale = a->Voice();
    Run(0.2f);
    b->Play();
    // Without the shared slot, the calls below could not touch b's voice and would prove nothing.
    ASSERT_EQ(b->Voice().index, stale.index) << "the freed slot is reused";

    a->SetLoop(true);
    a->Pause();
    a->Stop();
    EXPECT_TRUE(b->IsPlaying());
    // Had a's loop flag reached b's voice, it would still be playing after its 1 s clip.
    Run(1.05f);
    EXPECT_FALSE(b->IsPlaying()) << "b kept its own settings: not looping";
}

TEST_F(AudioFixture, APlayWithNoFreeVoiceIsDroppedAndTheOthersPlayOn) {
    // Built while the fixture's system is alive, it takes over as the current one, so the source's
    // one-shots land here.
    AudioSystem small(std::make_unique<SilentAudioBackend>(3));
    AudioSource* s = Source();
    AudioClipPtr beep = Clip(0.5f, "beep");
    LogCapture log;
    for (int i = 0; i < 4; ++i) s->PlayOneShot(beep);
    EXPECT_EQ(small.Backend().ActiveVoiceCount(), 3);
    EXPECT_TRUE(log.Contains("All 3 voices are busy; 'beep' was not played."));
    EXPECT_EQ(Voices(), 0) << "the newest system is the current one";
    small.Update(0.6f);
    EXPECT_TRUE(s->PlayOneShot(beep)) << "ended voices free their slots";
}

TEST_F(AudioFixture, MisusedSourcesWarnAndPlayNothing) {
    LogCapture log;
    AudioSource* empty = Source(nullptr, "empty");
    empty->Play();
    empty->PlayOneShot(nullptr);
    EXPECT_TRUE(log.Contains("The audio source on 'empty' has no clip to play."));
    EXPECT_TRUE(log.Contains("PlayOneShot was called on 'empty' with no clip."));

    AudioSource* off = Source(Clip(1.0f), "off");
    // Deactivating the node is enough to make its source count as disabled.
    off->GetNode()->SetActive(false);
    off->Play();
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source on 'off'."));

    Node* tpl = scene.CreateTemplate("tpl");
    tpl->AddComponent<AudioSource>(Clip(1.0f))->Play();
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source on 'tpl'."));
    EXPECT_EQ(Voices(), 0);
}
