/*
 * Builds clips from a function of time, from finished samples and from a deferred synthesis, then
 * checks their shape and sample values in both formats. Arguments that make no valid clip give an
 * empty pointer and a logged error, which LogCapture counts. A deferred clip knows its length,
 * rate and channels from the start, but its samples are made by the first read, through whichever
 * accessor that comes. The synthesis must run once even when threads race for it, and its result
 * is made to fit the stated length.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

using namespace eng;

TEST(AudioClip, GenerateSamplesTheFunctionPerChannelInEitherFormat) {
    struct Case {
        SampleFormat format;
        float tolerance;
    };
    // Float samples must come back exactly; 16-bit ones may be off by one step of 1/32767.
    for (Case c : {Case{SampleFormat::Float32, 0.0f}, Case{SampleFormat::Int16, 1.0f / 32767}}) {
        SCOPED_TRACE(static_cast<int>(c.format));
        // The left channel is t and the right one -4t, so swapped channels would show. Frame 100
        // is t = 0.1, giving 0.1 and -0.4. Frame 400 is t = 0.4, where the right channel would be
        // -1.6 and has to be clipped to -1.
        auto clip = AudioClip::Generate("ramp", 0.5f, 1000, 2,
                                        [](double t, int ch) { return static_cast<float>(ch == 0 ? t : -4 * t); },
                                        c.format);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), "ramp");
        EXPECT_EQ(clip->Format(), c.format);
        EXPECT_EQ(clip->Channels(), 2);
        EXPECT_EQ(clip->FrameCount(), 500u);
        EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
        EXPECT_NEAR(clip->SampleAt(100, 0), 0.1f, c.tolerance);
        EXPECT_NEAR(clip->SampleAt(100, 1), -0.4f, c.tolerance);
        EXPECT_EQ(clip->SampleAt(400, 1), -1.0f) << "clipped to [-1, 1]";
        EXPECT_EQ(clip->SampleAt(500, 0), 0.0f) << "past the end reads silence";
        // 0.5 s at 1000 frames a second is 500 frames, and with two channels interleaved 1000
        // stored values.
        const size_t stored = c.format == SampleFormat::Float32 ? clip->FloatSamples().size() : clip->Int16Samples().size();
        EXPECT_EQ(stored, 1000u);
    }
}

TEST(AudioClip, SamplesGivenWholeKeepTheirRateAndLength) {
    // Four frames at four a second last one second. Full scale is 32767 in both directions, so
    // these extremes read as exactly 1 and -1.
    auto clip = AudioClip::FromSamples("tick", 4, 1, std::vector<int16_t>{0, 32767, 0, -32767});
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    EXPECT_EQ(clip->SampleAt(1, 0), 1.0f);
    EXPECT_EQ(clip->SampleAt(3, 0), -1.0f);
}

TEST(AudioClip, BadClipsAreRefusedWithAnError) {
    auto silence = [](double, int) { return 0.0f; };
    LogCapture log;
    // In turn: a rate of zero, three channels, a negative length, no function, and three samples
    // that can't fill frames of two channels. One error is expected for each.
    EXPECT_FALSE(AudioClip::Generate("a", 1.0f, 0, 1, silence));
    EXPECT_FALSE(AudioClip::Generate("b", 1.0f, 8000, 3, silence));
    EXPECT_FALSE(AudioClip::Generate("c", -1.0f, 8000, 1, silence));
    EXPECT_FALSE(AudioClip::Generate("d", 1.0f, 8000, 1, nullptr));
    EXPECT_FALSE(AudioClip::FromSamples("e", 8000, 2, std::vector<float>{0, 0, 0}));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 5);
    EXPECT_TRUE(log.Contains("Audio clip 'e' couldn't be made: 3 samples are not whole frames of 2 channels."));
}

TEST(AudioClip, DeferredClipKnowsItsShapeAndMakesItsSamplesOnceOnFirstRead) {
    struct Case {
        const char* name;
        SampleFormat format;
        // The read that sets off the synthesis. All the cases reach frame 3 on the right channel,
        // by index 3 x 2 + 1 = 7 in the vectors, so they share one expected value.
        std::function<float(const AudioClip&)> firstRead;
    };
    const Case cases[] = {
        {"float by SampleAt", SampleFormat::Float32, [](const AudioClip& c) { return c.SampleAt(3, 1); }},
        {"float by vector", SampleFormat::Float32, [](const AudioClip& c) { return c.FloatSamples()[7]; }},
        {"int16 by vector", SampleFormat::Int16,
         [](const AudioClip& c) { return static_cast<float>(c.Int16Samples()[7]) / 32767; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // Frame f, channel ch holds (f + 1) / 10, negated on the right.
        std::shared_ptr<const AudioClip> clip;
        // The clip's format follows from the kind of synthesis it is given, so each format needs
        // its own function.
        if (c.format == SampleFormat::Float32) {
            clip = AudioClip::Deferred("late", 8, 4, 2, AudioClip::FloatSynthesis([&](std::vector<float>& s) {
                                           ++calls;
                                           // The vector arrives already sized, 8 frames x 2
                                           // channels. In it i / 2 is the frame and i % 2 the
                                           // channel: i = 7 gives (3 + 1) / 10, negated, which is
                                           // -0.4.
                                           ASSERT_EQ(s.size(), 16u);
                                           for (size_t i = 0; i < s.size(); ++i)
                                               s[i] = static_cast<float>(i / 2 + 1) / 10 * (i % 2 ? -1 : 1);
                                       }));
        } else {
            clip = AudioClip::Deferred("late", 8, 4, 2, AudioClip::Int16Synthesis([&](std::vector<int16_t>& s) {
                                           ++calls;
                                           // 3277 is about a tenth of 32767. Index 7 holds -4 x
                                           // 3277 = -13108, which reads as -0.40004 and so falls
                                           // within the 1e-4 allowed below.
                                           ASSERT_EQ(s.size(), 16u);
                                           for (size_t i = 0; i < s.size(); ++i)
                                               s[i] = static_cast<int16_t>(static_cast<int>(i / 2 + 1) * 3277 *
                                                                           (i % 2 ? -1 : 1));
                                       }));
        }
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Format(), c.format);
        EXPECT_EQ(clip->FrameCount(), 8u);
        EXPECT_FLOAT_EQ(clip->Length(), 2.0f);
        EXPECT_EQ(clip->Channels(), 2);
        EXPECT_EQ(clip->SampleRate(), 4);
        EXPECT_FALSE(clip->SamplesReady());
        EXPECT_EQ(calls, 0) << "knowing the shape must not make the samples";

        EXPECT_NEAR(c.firstRead(*clip), -0.4f, 1e-4f);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(clip->SamplesReady());
        EXPECT_NEAR(clip->SampleAt(0, 0), 0.1f, 1e-4f);
        EXPECT_NEAR(clip->SampleAt(7, 1), -0.8f, 1e-4f);
        EXPECT_EQ(clip->SampleAt(8, 0), 0.0f);
        (void)clip->FloatSamples();
        (void)clip->Int16Samples();
        // The reads above also ask for the vector of the other format, and even that must not run
        // the synthesis again.
        EXPECT_EQ(calls, 1) << "later reads reuse the samples";
    }
}

TEST(AudioClip, DeferredClipIsMadeOnceWhenThreadsReadItTogether) {
    // Atomic because the synthesis runs on whichever reader thread comes first, and a second run
    // at the same time must be counted too.
    std::atomic<int> calls{0};
    auto clip = AudioClip::Deferred("shared", 1000, 1000, 1, AudioClip::FloatSynthesis([&](std::vector<float>& s) {
                                        ++calls;
                                        // Long enough that every reader arrives while it runs.
                                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                        for (float& v : s) v = 0.5f;
                                    }));
    ASSERT_TRUE(clip);
    std::atomic<int> right{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&, i] {
            // A reader let through before the synthesis had finished could find something other
            // than 0.5, so this counts the threads that waited for finished samples.
            if (clip->SampleAt(static_cast<size_t>(i * 100), 0) == 0.5f) ++right;
        });
    // The threads use the clip and both counters by reference, so they must end before the results
    // are read and before those locals go away.
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(right.load(), 4);
}

TEST(AudioClip, BadDeferredClipsAreRefusedOrMadeToFit) {
    LogCapture log;
    // Does nothing, and needs to do nothing: the clips it is given to are refused on their shape
    // alone.
    auto fill = AudioClip::FloatSynthesis([](std::vector<float>&) {});
    EXPECT_FALSE(AudioClip::Deferred("a", 10, 8000, 3, fill));
    EXPECT_FALSE(AudioClip::Deferred("b", 10, 8000, 1, AudioClip::FloatSynthesis()));
    // An hour at 8000 frames a second, 28,800,000 frames, is longer than a deferred clip may be.
    EXPECT_FALSE(AudioClip::Deferred("c", size_t{8000} * 3600, 8000, 1, fill));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 3);
    EXPECT_TRUE(log.Contains("Audio clip 'b' couldn't be made: a deferred clip needs a function to make its samples."));

    // A synthesis that breaks its promise still gives a clip of the stated length.
    log.Clear();
    auto shortOne = AudioClip::Deferred("short", 6, 8000, 1, AudioClip::Int16Synthesis([](std::vector<int16_t>& s) {
                                            s.assign(4, 1000);
                                        }));
    auto longOne = AudioClip::Deferred("long", 2, 8000, 2, AudioClip::FloatSynthesis([](std::vector<float>& s) {
                                           s.assign(9, 0.25f);
                                       }));
    ASSERT_TRUE(shortOne && longOne);
    // This read and the next run the two syntheses, so their errors can be checked only
    // afterwards. Four samples for a length of six gain two zeros at the end.
    EXPECT_EQ(shortOne->Int16Samples(), (std::vector<int16_t>{1000, 1000, 1000, 1000, 0, 0}));
    // Two frames of two channels hold 4 values, so 5 of the 9 made are dropped.
    EXPECT_EQ(longOne->FloatSamples().size(), 4u);
    EXPECT_EQ(longOne->FrameCount(), 2u);
    EXPECT_TRUE(log.Contains("Audio clip 'short' made 4 samples instead of 6; it is cut or padded with silence to its length."));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
}
