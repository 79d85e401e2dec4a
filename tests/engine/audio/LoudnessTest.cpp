#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Loudness.h"

namespace {

constexpr int kRate = 44100;

std::vector<float> Sine(double hz, float amp, double seconds, double silenceAfter = 0) {
    std::vector<float> x(static_cast<size_t>((seconds + silenceAfter) * kRate), 0.0f);
    for (size_t i = 0; i < static_cast<size_t>(seconds * kRate); ++i)
        x[i] = amp * static_cast<float>(std::sin(6.283185307179586 * hz * static_cast<double>(i) / kRate));
    return x;
}

}  // namespace

TEST(Loudness, ReadsLevelWeightsPitchAndIgnoresSilence) {
    const float full = eng::LoudnessDb(Sine(1000, 1.0f, 0.5), kRate);
    EXPECT_NEAR(full, -3.0f, 1.0f);  // a full-scale sine's mean power is a half
    EXPECT_NEAR(eng::LoudnessDb(Sine(1000, 0.5f, 0.5), kRate), full - 6.02f, 0.1f);
    // A short sound followed by a long silence is as loud as it was.
    EXPECT_NEAR(eng::LoudnessDb(Sine(1000, 1.0f, 0.05, 2.0), kRate), full, 0.3f);
    // Low rumble counts for less, as it does to the ear; brightness for more.
    EXPECT_LT(eng::LoudnessDb(Sine(40, 1.0f, 0.5), kRate), full - 6.0f);
    EXPECT_GT(eng::LoudnessDb(Sine(4000, 1.0f, 0.5), kRate), full + 2.0f);
    EXPECT_EQ(eng::LoudnessDb(std::vector<float>(1000, 0.0f), kRate), -120.0f);
    EXPECT_EQ(eng::LoudnessDb(nullptr, 0, kRate), -120.0f);
}
