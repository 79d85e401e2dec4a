#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

using namespace eng;

TEST(AudioClip, GenerateSamplesTheFunctionPerChannelInEitherFormat) {
    struct Case {
        SampleFormat format;
        float tolerance;
    };
    for (Case c : {Case{SampleFormat::Float32, 0.0f}, Case{SampleFormat::Int16, 1.0f / 32767}}) {
        SCOPED_TRACE(static_cast<int>(c.format));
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
        const size_t stored = c.format == SampleFormat::Float32 ? clip->FloatSamples().size() : clip->Int16Samples().size();
        EXPECT_EQ(stored, 1000u);
    }
}

TEST(AudioClip, SamplesGivenWholeKeepTheirRateAndLength) {
    auto clip = AudioClip::FromSamples("tick", 4, 1, std::vector<int16_t>{0, 32767, 0, -32767});
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    EXPECT_EQ(clip->SampleAt(1, 0), 1.0f);
    EXPECT_EQ(clip->SampleAt(3, 0), -1.0f);
}

TEST(AudioClip, BadClipsAreRefusedWithAnError) {
    auto silence = [](double, int) { return 0.0f; };
    LogCapture log;
    EXPECT_FALSE(AudioClip::Generate("a", 1.0f, 0, 1, silence));
    EXPECT_FALSE(AudioClip::Generate("b", 1.0f, 8000, 3, silence));
    EXPECT_FALSE(AudioClip::Generate("c", -1.0f, 8000, 1, silence));
    EXPECT_FALSE(AudioClip::Generate("d", 1.0f, 8000, 1, nullptr));
    EXPECT_FALSE(AudioClip::FromSamples("e", 8000, 2, std::vector<float>{0, 0, 0}));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 5);
    EXPECT_TRUE(log.Contains("Audio clip 'e' couldn't be made: 3 samples are not whole frames of 2 channels."));
}
