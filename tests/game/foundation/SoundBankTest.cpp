/*
 * Checks the synthesised clips by reading their samples back and comparing levels, lengths and
 * edges with fixed limits. The helpers reduce a clip to a few numbers, and the tests apply them to
 * the short effects and to the looping music, whose level tracks and menu track are gathered into
 * one list. Tests that only inspect sound read the shared bank, while those about repeatability
 * and late rendering build their own, because sampling a music track is what renders it. The
 * remaining test checks that an audio controller receives the bank's clips.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/Loudness.h"
#include "engine/loop/Runtime.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/SoundBank.h"

using tarrowin::AudioController;
using tarrowin::SoundBank;

namespace {

// Linear amplitudes taken over the samples of all channels together, not decibels.
struct Levels {
    float peak = 0, rms = 0, mean = 0;
};

Levels Measure(const eng::AudioClip& clip) {
    Levels l;
    // The sums are doubles because a music track adds up so many samples that a float total would
    // start to lose the small ones.
    double sum = 0, squares = 0;
    const size_t n = clip.FrameCount();
    for (size_t f = 0; f < n; ++f)
        for (int c = 0; c < clip.Channels(); ++c) {
            float v = clip.SampleAt(f, c);
            l.peak = std::max(l.peak, std::fabs(v));
            sum += v;
            squares += static_cast<double>(v) * v;
        }
    // This counts samples, not frames: 1000 stereo frames give 2000. A clip with no frames would
    // give 0 here and make rms and mean NaN, which fails the comparisons made with them.
    const double count = static_cast<double>(n * static_cast<size_t>(clip.Channels()));
    l.rms = static_cast<float>(std::sqrt(squares / count));
    l.mean = static_cast<float>(sum / count);
    return l;
}

// Seconds from the start to the first sample above a tenth of the peak.
double OnsetSeconds(const eng::AudioClip& clip, float peak) {
    for (size_t f = 0; f < clip.FrameCount(); ++f)
        if (std::fabs(clip.SampleAt(f, 0)) > 0.1f * peak) return static_cast<double>(f) / clip.SampleRate();
    // A silent clip ends up here: its peak is 0 and no sample is above 0. Returning the whole
    // length makes it fail the limit on the lead-in instead of passing as an instant start.
    return clip.Length();
}

// The loudest sample of the last `seconds` of the clip.
float TailPeak(const eng::AudioClip& clip, double seconds) {
    const size_t n = clip.FrameCount();
    // The window is cut to the clip's length because n - window is unsigned and would wrap round
    // for a shorter clip. At 44100 frames a second, 0.005 s gives 220 frames, the half frame being
    // dropped.
    const size_t window = std::min(n, static_cast<size_t>(seconds * clip.SampleRate()));
    float peak = 0;
    for (size_t f = n - window; f < n; ++f) peak = std::max(peak, std::fabs(clip.SampleAt(f, 0)));
    return peak;
}

// The menu track comes last, after the level tracks in their own order, so an index in a failure
// message equals the level track's index except for the final one.
std::vector<eng::AudioClipPtr> AllMusic(const SoundBank& bank) {
    std::vector<eng::AudioClipPtr> music = bank.levelMusic;
    music.push_back(bank.menuMusic);
    return music;
}

}  // namespace

TEST(SoundBank, EveryEffectIsPresentAudibleBelowFullScaleAndOfItsLength) {
    const SoundBank& bank = SoundBank::Get();
    struct Case {
        const char* name;
        eng::AudioClipPtr clip;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"click", bank.buttonClick, 0.02f, 0.06f},         {"pickup", bank.pickup, 0.2f, 0.3f},
        {"start", bank.start, 0.5f, 0.7f},                 {"countdown", bank.countdownBeep, 0.09f, 0.15f},
        {"enemy hit", bank.lostEnemyHit, 0.7f, 1.0f},      {"self hit", bank.lostSelfHit, 0.7f, 1.0f},
        {"time out", bank.lostTimeOut, 0.7f, 1.0f},        {"achievement", bank.achievementChime, 0.8f, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing clip has to end the test here, since the lines below dereference it.
        ASSERT_NE(c.clip, nullptr);
        EXPECT_GE(c.clip->Length(), c.minSeconds);
        EXPECT_LE(c.clip->Length(), c.maxSeconds);
        Levels l = Measure(*c.clip);
        EXPECT_GT(l.rms, 0.02f);
        EXPECT_LT(l.peak, 0.9f);
        // A DC offset wastes headroom and thumps when the sound starts and stops.
        EXPECT_LT(std::fabs(l.mean), 0.005f);
        // Notes start from silence and release to it, so neither end clicks.
        EXPECT_LT(std::fabs(c.clip->SampleAt(0, 0)), 0.01f);
        // Only the first channel is looked at for the edges, the lead-in and the tail, while the
        // levels above cover all channels.
        EXPECT_LT(std::fabs(c.clip->SampleAt(c.clip->FrameCount() - 1, 0)), 0.01f);
        // An effect answers a tap or a hit: no dead lead-in before it sounds,
        // and the whole last 5 ms already faded (a cut-off clicks even when
        // the very last sample happens to be near zero).
        EXPECT_LT(OnsetSeconds(*c.clip, l.peak), 0.005);
        // The limit is absolute and not relative to the peak, so a loud effect has to fade just as
        // far down as a quiet one.
        EXPECT_LT(TailPeak(*c.clip, 0.005), 0.01f);
    }
}

TEST(SoundBank, MusicTracksAreLongCompactAudibleLoopsWithASmoothSeam) {
    const SoundBank& bank = SoundBank::Get();
    ASSERT_EQ(bank.levelMusic.size(), static_cast<size_t>(SoundBank::kLevelTracks));
    std::vector<eng::AudioClipPtr> music = AllMusic(bank);
    for (size_t i = 0; i < music.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(music[i], nullptr);
        const eng::AudioClip& clip = *music[i];
        EXPECT_GE(clip.Length(), SoundBank::kMinLoopSeconds);
        EXPECT_EQ(clip.SampleRate(), SoundBank::kMusicRate);
        EXPECT_EQ(clip.Format(), eng::SampleFormat::Int16);
        Levels l = Measure(clip);
        EXPECT_GT(l.rms, 0.05f);
        EXPECT_LT(l.peak, 0.9f);
        EXPECT_LT(std::fabs(l.mean), 0.005f) << "no DC offset";

        // Played as a loop the last sample is followed by the first; that
        // step must be no bigger than an average step of the waveform. Notes
        // cut off at the loop point instead of ringing on into the start
        // leave a step well above the mean on most tracks.
        const size_t n = clip.FrameCount();
        // The yardstick is the mean absolute difference between neighbouring frames of channel 0.
        // There are n - 1 such pairs in n frames, and the same mean is then used to judge the seam
        // of each channel.
        double meanStep = 0;
        for (size_t f = 1; f < n; ++f) meanStep += std::fabs(clip.SampleAt(f, 0) - clip.SampleAt(f - 1, 0));
        meanStep /= static_cast<double>(n - 1);
        for (int c = 0; c < clip.Channels(); ++c) {
            double seam = std::fabs(clip.SampleAt(0, c) - clip.SampleAt(n - 1, c));
            EXPECT_LT(seam, meanStep) << "channel " << c << ", mean step " << meanStep;
        }
        // The audio either side of the seam is as loud as the rest: nothing
        // fades out into the loop point or in from it.
        size_t window = static_cast<size_t>(clip.SampleRate()) / 2;
        // Level of half a second of channel 0 beginning at the given frame. At least window frames
        // must follow that frame; n - window, the latest start used below, leaves exactly that
        // many.
        auto rmsOf = [&](size_t from) {
            double s = 0;
            for (size_t f = from; f < from + window; ++f) s += clip.SampleAt(f, 0) * clip.SampleAt(f, 0);
            return std::sqrt(s / static_cast<double>(window));
        };
        // A factor of 0.3 is about 10.5 dB below the level of the whole track, which leaves room
        // for a quieter passage at either end.
        EXPECT_GT(rmsOf(n - window), 0.3 * l.rms);
        EXPECT_GT(rmsOf(0), 0.3 * l.rms);
    }
}

TEST(SoundBank, TracksDifferFromEachOther) {
    std::vector<eng::AudioClipPtr> music = AllMusic(SoundBank::Get());
    for (size_t a = 0; a < music.size(); ++a)
        for (size_t b = a + 1; b < music.size(); ++b) {
            // Tracks may differ in length, so they are compared over the shorter one; reading on
            // would run past its end.
            size_t n = std::min(music[a]->FrameCount(), music[b]->FrameCount());
            double diff = 0;
            for (size_t f = 0; f < n; ++f) diff += std::fabs(music[a]->SampleAt(f, 0) - music[b]->SampleAt(f, 0));
            // This is the mean absolute difference per frame. Two identical tracks would give 0,
            // and the limit also rejects tracks that differ by only a trace.
            EXPECT_GT(diff / static_cast<double>(n), 0.03) << "tracks " << a << " and " << b;
        }
}

TEST(SoundBank, BuildingTwiceGivesTheSameSamples) {
    SoundBank first = SoundBank::Build();
    SoundBank second = SoundBank::Build();
    // Lists the clips in one fixed order, effects first and then music, so that the same index
    // means the same clip in the three lists compared below.
    auto clips = [](const SoundBank& b) {
        std::vector<eng::AudioClipPtr> all = {b.buttonClick, b.pickup,      b.start,       b.countdownBeep,
                                              b.lostEnemyHit, b.lostSelfHit, b.lostTimeOut, b.achievementChime};
        for (const auto& m : AllMusic(b)) all.push_back(m);
        return all;
    };
    std::vector<eng::AudioClipPtr> a = clips(first), b = clips(second), shared = clips(SoundBank::Get());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i]->Name());
        // Samples are compared exactly, with no tolerance: the synthesis has to be deterministic,
        // so noise must start from the same state in each build.
        EXPECT_EQ(a[i]->FloatSamples(), b[i]->FloatSamples());
        EXPECT_EQ(a[i]->Int16Samples(), b[i]->Int16Samples());
        EXPECT_EQ(a[i]->Int16Samples(), shared[i]->Int16Samples());
    }
    // The same address twice means one shared bank, not a copy for each call.
    EXPECT_EQ(&SoundBank::Get(), &SoundBank::Get());
}

TEST(SoundBank, TracksAreRenderedOnlyWhenFirstSampledAndSoundTheSameAsRenderedAtOnce) {
    // A bank of its own is needed here. Other tests sample the tracks of the shared bank, which
    // would leave them already rendered, so the checks for unrendered tracks would depend on the
    // order in which tests run.
    SoundBank bank = SoundBank::Build();
    for (const eng::AudioClipPtr& clip : {bank.buttonClick, bank.pickup, bank.achievementChime})
        EXPECT_TRUE(clip->SamplesReady()) << clip->Name();
    std::vector<eng::AudioClipPtr> tracks = bank.levelMusic;
    tracks.push_back(bank.menuMusic);
    for (const eng::AudioClipPtr& track : tracks) {
        SCOPED_TRACE(track->Name());
        // Readiness is checked before and after asking for the length, because a length obtained
        // by rendering would show up only in the second check.
        EXPECT_FALSE(track->SamplesReady());
        EXPECT_GE(track->Length(), SoundBank::kMinLoopSeconds);
        EXPECT_FALSE(track->SamplesReady()) << "its length is known without rendering it";
    }

    // The following track is used below as the untouched neighbour, so index + 1 must also be a
    // valid level track.
    const int index = 4;
    eng::AudioClipPtr now = SoundBank::LevelTrack(index, SoundBank::Synthesis::Immediate);
    const eng::AudioClip& late = *bank.levelMusic[index];
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->SamplesReady());
    EXPECT_EQ(late.Name(), now->Name());
    EXPECT_EQ(late.FrameCount(), now->FrameCount());
    // Reading the samples is what makes the late track render. The name and frame count above come
    // first, and the readiness check after it shows the change.
    EXPECT_EQ(late.Int16Samples(), now->Int16Samples());
    EXPECT_TRUE(late.SamplesReady());
    EXPECT_FALSE(bank.levelMusic[index + 1]->SamplesReady()) << "only the sampled track is rendered";

    // One below the first index and one past the last both give null, and each is tried with a
    // different synthesis mode.
    EXPECT_EQ(SoundBank::LevelTrack(-1, SoundBank::Synthesis::Immediate), nullptr);
    EXPECT_EQ(SoundBank::LevelTrack(SoundBank::kLevelTracks, SoundBank::Synthesis::Deferred), nullptr);
}

TEST(SoundBank, FillControllerHandsOverEveryClipBeforeTheControllerWakes) {
    eng::Runtime rt;
    const SoundBank& bank = SoundBank::Get();
    // The clips are assigned inside the initialiser because it runs before the component wakes;
    // filling them in afterwards would let the controller wake without its clips.
    auto* audio = rt.Scene().CreateNode("Audio")->AddComponentWith<AudioController>(
        [](AudioController& a) { SoundBank::Get().FillController(a); });
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetBackgroundTrackCount(), SoundBank::kLevelTracks);
    EXPECT_EQ(audio->_backgroundMusic, bank.levelMusic);
    EXPECT_EQ(audio->_mainMenuMusic, bank.menuMusic);
    EXPECT_EQ(audio->_buttonClickSoundEffect, bank.buttonClick);
    EXPECT_EQ(audio->_pickupSoundEffect, bank.pickup);
    EXPECT_EQ(audio->_startingSoundEffect, bank.start);
    EXPECT_EQ(audio->_endCountdownEffect, bank.countdownBeep);
    EXPECT_EQ(audio->_lostEnemyHit, bank.lostEnemyHit);
    EXPECT_EQ(audio->_lostSelfHit, bank.lostSelfHit);
    EXPECT_EQ(audio->_lostTimeOut, bank.lostTimeOut);
    // The last track is chosen because an off-by-one in the track count or in the index check
    // would show there first.
    audio->PlayBackgroundMusic(SoundBank::kLevelTracks - 1);
    EXPECT_TRUE(audio->IsBackgroundMusicPlaying());
}

// Effects are heard against each other and over the music: none may jump
// out. Peak-normalised they were 9 dB apart (the self hit's whine over the
// enemy hit's thump).
TEST(SoundBank, EffectsShareOneLoudness) {
    const SoundBank& bank = SoundBank::Get();
    const eng::AudioClipPtr effects[] = {bank.buttonClick,  bank.pickup,      bank.start,       bank.countdownBeep,
                                         bank.lostEnemyHit, bank.lostSelfHit, bank.lostTimeOut, bank.achievementChime};
    // The starting values lie far outside any real loudness, so the first clip replaces both.
    float quietest = 1e9f, loudest = -1e9f;
    std::string table;
    for (const eng::AudioClipPtr& clip : effects) {
        // The loudness function takes one channel as a plain list of floats, so channel 0 is
        // copied out through SampleAt, which reads a clip whatever its sample format.
        std::vector<float> mono(clip->FrameCount());
        for (size_t f = 0; f < mono.size(); ++f) mono[f] = clip->SampleAt(f, 0);
        float db = eng::LoudnessDb(mono, clip->SampleRate());
        // A bare spread would not say which effect is out of line, so the failure message lists
        // the loudness of each one by name.
        table += clip->Name() + " " + std::to_string(db) + " dB; ";
        quietest = std::min(quietest, db);
        loudest = std::max(loudest, db);
    }
    EXPECT_LE(loudest - quietest, 3.0f) << table;
}
