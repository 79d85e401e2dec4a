#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/audio/openal/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "tests/support/WavReader.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TempDir.h"

using eng::AudioClip;
using eng::AudioClipPtr;
using eng::OpenALAudioBackend;
using eng::VoiceId;

namespace {

constexpr double kTau = 6.283185307179586;

// OpenAL Soft reads its settings once per process, so every test of the
// process records to the same file; each test closes its device (which
// finishes the file) before reading it.
const std::filesystem::path& RecordingFile() {
    static tw_test::TempDir dir;
    static const std::filesystem::path file = [] {
        const std::string conf = dir.File("alsoft.conf");
        std::ofstream(conf) << "[wave]\nfile = " << dir.File("out.wav") << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        return dir.Path() / "out.wav";
    }();
    return file;
}

// A sine of whole cycles, so that it loops without a click.
AudioClipPtr Tone(double hz, float amp, float seconds, eng::SampleFormat format = eng::SampleFormat::Int16) {
    return AudioClip::Generate(
        "tone " + std::to_string(static_cast<int>(hz)), seconds, 22050, 1,
        [=](double t, int) { return static_cast<float>(amp * std::sin(kTau * hz * t)); }, format);
}

// Amplitude of the `hz` component of the recording over [from, to) seconds,
// both channels together (a centred mono voice is split between them).
// Hann-windowed so a neighbouring tone does not leak in.
double ToneLevel(const tw_test::Wav& w, double hz, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * w.rate);
    const size_t b = std::min(w.Frames(), static_cast<size_t>(to * w.rate));
    if (b <= a + 1) return 0;
    double power = 0;
    for (int ch = 0; ch < w.channels; ++ch) {
        double re = 0, im = 0, weights = 0;
        for (size_t f = a; f < b; ++f) {
            const double hann = 0.5 - 0.5 * std::cos(kTau * static_cast<double>(f - a) / static_cast<double>(b - a - 1));
            const double phase = kTau * hz * static_cast<double>(f) / w.rate;
            re += hann * w.At(f, ch) * std::cos(phase);
            im += hann * w.At(f, ch) * std::sin(phase);
            weights += hann;
        }
        const double amp = 2 * std::sqrt(re * re + im * im) / weights;
        power += amp * amp;
    }
    return std::sqrt(power);
}

// Loudest sample over [from, to) seconds, any channel.
double PeakOf(const tw_test::Wav& w, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * w.rate);
    const size_t b = std::min(w.Frames(), static_cast<size_t>(to * w.rate));
    double peak = 0;
    for (size_t f = a; f < b; ++f)
        for (int ch = 0; ch < w.channels; ++ch) peak = std::max(peak, static_cast<double>(std::fabs(w.At(f, ch))));
    return peak;
}

constexpr double kStep = 0.01;    // seconds between level readings
constexpr double kWindow = 0.04;  // seconds each reading covers

// Start of the first reading at which the tone is louder than `level`, or -1.
double FirstAbove(const tw_test::Wav& w, double hz, double level, double from = 0) {
    for (double t = from; t + kWindow < static_cast<double>(w.Frames()) / w.rate; t += kStep)
        if (ToneLevel(w, hz, t, t + kWindow) > level) return t;
    return -1;
}

// Start of the first reading from `from` at which the tone is quieter than `level`, or -1.
double FirstBelow(const tw_test::Wav& w, double hz, double level, double from) {
    for (double t = from; t + kWindow < static_cast<double>(w.Frames()) / w.rate; t += kStep)
        if (ToneLevel(w, hz, t, t + kWindow) < level) return t;
    return -1;
}

class OpenALBackend : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingFile();
        std::string why;
        backend = OpenALAudioBackend::Open(4, nullptr, why);
        ASSERT_NE(backend, nullptr) << "OpenAL Soft's wave writer did not open: " << why;
        last = std::chrono::steady_clock::now();
    }

    // The device mixes in real time on its own thread: let time pass in
    // short frames, handing Update the real frame duration as the loop would.
    void Pump(double seconds, const std::function<bool()>& until = nullptr) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto now = std::chrono::steady_clock::now();
            backend->Update(std::chrono::duration<float>(now - last).count());
            last = now;
            if (until && until()) return;
        }
    }

    // Closes the device, which finishes the file, and reads what it recorded.
    tw_test::Wav Recording() {
        backend.reset();
        std::string why;
        std::optional<tw_test::Wav> wav = tw_test::ReadWav(RecordingFile(), &why);
        EXPECT_TRUE(wav) << why;
        return wav ? *wav : tw_test::Wav{};
    }

    std::unique_ptr<OpenALAudioBackend> backend;
    std::chrono::steady_clock::time_point last;
};

}  // namespace

TEST_F(OpenALBackend, PlaysADeferredToneAtItsLevelAndAGainChangeIsHeard) {
    // Made on first play, the way the level music is.
    AudioClipPtr tone = AudioClip::Deferred("deferred tone", 11025, 22050, 1,
                                            AudioClip::FloatSynthesis([](std::vector<float>& s) {
                                                for (size_t i = 0; i < s.size(); ++i)
                                                    s[i] = static_cast<float>(0.5 * std::sin(kTau * 440 * i / 22050.0));
                                            }));
    ASSERT_TRUE(tone);
    EXPECT_FALSE(tone->SamplesReady());
    VoiceId voice = backend->Start(tone, true, 1.0f);
    ASSERT_TRUE(voice);
    EXPECT_TRUE(tone->SamplesReady()) << "uploading the clip made its samples";
    Pump(0.5);
    backend->SetGain(voice, 0.25f);
    EXPECT_FLOAT_EQ(backend->Gain(voice), 0.25f);
    Pump(0.5);
    backend->Stop(voice);
    EXPECT_FALSE(backend->IsActive(voice));
    Pump(0.2);
    tw_test::Wav wav = Recording();
    ASSERT_GE(wav.channels, 1);

    const double on = FirstAbove(wav, 440, 0.05);
    ASSERT_GE(on, 0) << "the tone is in the recording";
    const double off = FirstBelow(wav, 440, 0.02, on + 0.2);
    ASSERT_GT(off, on + 0.6) << "it sounded for the whole second it played";
    // Readings well inside each half, so the exact moment of the change
    // (which the device's mixing period blurs) does not matter.
    const double loud = ToneLevel(wav, 440, on + 0.1, on + 0.35);
    const double quiet = ToneLevel(wav, 440, off - 0.35, off - 0.1);
    EXPECT_GT(loud, 0.5 * 0.7) << "about the level it was made at";
    EXPECT_LT(loud, 0.5 * 1.45);
    EXPECT_NEAR(quiet / loud, 0.25, 0.06) << "the gain change is heard";
    EXPECT_LT(PeakOf(wav, off + 0.05, off + 0.15), 0.01) << "silent once stopped";
}

TEST_F(OpenALBackend, GlobalPauseHoldsEveryVoiceSilentlyAndResumesOnlyWhatItPaused) {
    VoiceId music = backend->Start(Tone(440, 0.5f, 0.5f), true, 1.0f);
    VoiceId ownPause = backend->Start(Tone(660, 0.5f, 0.5f), true, 1.0f);
    ASSERT_TRUE(music && ownPause);
    backend->SetVoicePaused(ownPause, true);
    Pump(0.3);

    backend->SetAllPaused(true);
    const float heldAt = backend->Position(music);
    // Started during the pause: held at its start until the pause lifts.
    VoiceId late = backend->Start(Tone(880, 0.5f, 2.0f), false, 1.0f);
    ASSERT_TRUE(late);
    Pump(0.6);
    EXPECT_TRUE(backend->IsActive(music) && backend->IsActive(late) && backend->IsActive(ownPause));
    EXPECT_FALSE(backend->IsVoicePaused(music));
    EXPECT_NEAR(backend->Position(music), heldAt, 1e-4);
    EXPECT_EQ(backend->Position(late), 0.0f);

    backend->SetAllPaused(false);
    Pump(0.4);
    EXPECT_TRUE(backend->IsVoicePaused(ownPause)) << "its own pause outlives the global one";
    EXPECT_GT(backend->Position(late), 0.1f);
    backend->StopAll();
    EXPECT_EQ(backend->ActiveVoiceCount(), 0);
    tw_test::Wav wav = Recording();

    const double on = FirstAbove(wav, 440, 0.05);
    ASSERT_GE(on, 0);
    const double paused = FirstBelow(wav, 440, 0.02, on);
    ASSERT_GT(paused, on + 0.15);
    const double resumed = FirstAbove(wav, 440, 0.05, paused);
    ASSERT_GT(resumed, paused);
    EXPECT_GT(resumed - paused, 0.35) << "the pause lasted 0.6 s";
    EXPECT_LT(PeakOf(wav, paused + kWindow, resumed - 0.01), 0.01) << "a paused stretch is silence";
    EXPECT_GT(ToneLevel(wav, 440, resumed + 0.05, resumed + 0.25), 0.3) << "the music came back";
    EXPECT_GT(ToneLevel(wav, 880, resumed + 0.05, resumed + 0.25), 0.3) << "the held voice started";
    EXPECT_LT(ToneLevel(wav, 880, on, paused), 0.02) << "and not before";
    EXPECT_LT(ToneLevel(wav, 660, resumed + 0.05, resumed + 0.25), 0.02) << "its own pause was kept";
}

TEST_F(OpenALBackend, LoopingVoiceOutlivesItsClipWhileAOneShotEnds) {
    AudioClipPtr loopClip = Tone(440, 0.4f, 0.2f), shotClip = Tone(1000, 0.4f, 0.2f, eng::SampleFormat::Float32);
    VoiceId loop = backend->Start(loopClip, true, 1.0f);
    VoiceId shot = backend->Start(shotClip, false, 1.0f);
    ASSERT_TRUE(loop && shot);
    const auto started = std::chrono::steady_clock::now();
    Pump(3.0, [&] { return !backend->IsActive(shot); });
    EXPECT_FALSE(backend->IsActive(shot)) << "the one-shot ended in an Update after its end";
    EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0.1);
    EXPECT_EQ(backend->Position(shot), 0.0f);
    Pump(0.6);
    EXPECT_TRUE(backend->IsActive(loop));
    EXPECT_LT(backend->Position(loop), loopClip->Length()) << "a looping voice wraps";
    backend->Stop(loop);
    tw_test::Wav wav = Recording();

    const double on = FirstAbove(wav, 440, 0.05);
    ASSERT_GE(on, 0);
    EXPECT_GT(ToneLevel(wav, 1000, on, on + 0.15), 0.2) << "the one-shot played";
    EXPECT_LT(ToneLevel(wav, 1000, on + 0.3, on + 0.7), 0.02) << "and ended with its clip";
    EXPECT_GT(ToneLevel(wav, 440, on + 0.5, on + 0.7), 0.2) << "the loop sounds past its clip's length";
}

TEST_F(OpenALBackend, FullPoolGivesANullIdAndStaleIdsAreIgnored) {
    EXPECT_EQ(backend->Name(), std::string("openal"));
    ASSERT_EQ(backend->VoiceCapacity(), 4);
    AudioClipPtr a = Tone(300, 0.2f, 1.0f), b = Tone(500, 0.2f, 1.0f, eng::SampleFormat::Float32);
    std::vector<VoiceId> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(backend->Start(i % 2 ? b : a, true, 0.5f));
    for (VoiceId id : ids) ASSERT_TRUE(id);
    EXPECT_FALSE(backend->Start(a, false, 1.0f)) << "every voice is busy";
    EXPECT_FALSE(backend->Start(nullptr, false, 1.0f));
    EXPECT_EQ(backend->BufferCount(), 2) << "one buffer per clip, however often it plays";

    const VoiceId stale = ids[1];
    backend->Stop(stale);
    const VoiceId reused = backend->Start(a, false, 0.75f);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused.index, stale.index);
    EXPECT_NE(reused, stale);
    // Every call on the old id leaves the voice now in its slot alone.
    backend->Stop(stale);
    backend->SetGain(stale, 0.0f);
    backend->SetLoop(stale, true);
    backend->SetVoicePaused(stale, true);
    EXPECT_FALSE(backend->IsActive(stale));
    EXPECT_FALSE(backend->IsVoicePaused(stale));
    EXPECT_EQ(backend->Position(stale), 0.0f);
    EXPECT_EQ(backend->Gain(stale), 0.0f);
    EXPECT_TRUE(backend->IsActive(reused));
    EXPECT_FALSE(backend->IsVoicePaused(reused));
    EXPECT_FLOAT_EQ(backend->Gain(reused), 0.75f);
    EXPECT_EQ(backend->ActiveVoiceCount(), 4);

    // A clip with no samples has nothing to upload and ends at the next
    // frame, unless it loops, as in the silent backend.
    backend->Stop(ids[2]);
    backend->Stop(ids[3]);
    AudioClipPtr empty = AudioClip::FromSamples("empty", 22050, 1, std::vector<int16_t>{});
    VoiceId once = backend->Start(empty, false, 1.0f), looped = backend->Start(empty, true, 1.0f);
    ASSERT_TRUE(once && looped);
    backend->Update(0.0f);
    EXPECT_TRUE(backend->IsActive(once)) << "no time passed";
    backend->Update(0.016f);
    EXPECT_FALSE(backend->IsActive(once));
    EXPECT_TRUE(backend->IsActive(looped));

    // Per-frame work allocates nothing.
    Pump(0.05);
    tw_test::AllocationScope allocations;
    for (int i = 0; i < 50; ++i) backend->Update(0.016f);
    EXPECT_EQ(allocations.Count(), 0u);
}

TEST(OpenALBackendFallback, NoDeviceMeansTheSilentBackendAfterOneLine) {
    RecordingFile();
    eng::LogCapture log;
    std::unique_ptr<eng::AudioBackend> backend = eng::MakeOpenALBackend(8, "no such device");
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->Name(), std::string("silent"));
    EXPECT_EQ(backend->VoiceCapacity(), 8);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "No sound device (OpenAL: device 'no such device' did not open); playing silently.");

    // And the default device, which this process records to, is a real one.
    std::unique_ptr<eng::AudioBackend> device = eng::MakeOpenALBackend();
    EXPECT_EQ(device->Name(), std::string("openal"));
    EXPECT_EQ(device->VoiceCapacity(), eng::kDefaultVoiceCapacity);
}
