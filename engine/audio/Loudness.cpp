/*
 * Runs the samples in order through a shelf and a high-pass filter, stores the mean power of each
 * block, then averages the blocks in two gated passes and converts the result to dB. Filter state
 * carries over from sample to sample, so each call builds fresh filters.
 */
#include "engine/audio/Loudness.h"

#include <cmath>

namespace eng {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSilent = -120.0;

// A direct-form-I biquad; coefficients from the usual bilinear-transform
// formulas, so the weighting is the same at any sample rate.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double Step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must move first: x2 takes x1 before x1 is overwritten, and likewise for
        // y.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
    // Dividing by a0 here lets Step leave that coefficient out.
    static Biquad FromAnalog(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad q;
        q.b0 = b0 / a0, q.b1 = b1 / a0, q.b2 = b2 / a0, q.a1 = a1 / a0, q.a2 = a2 / a0;
        return q;
    }
};

Biquad HighShelf(double rate, double hz, double gainDb) {
    // The divisor is 40 because a is the square root of the shelf's amplitude gain: 4 dB gives a
    // of about 1.259, and a squared is about 1.585, which is 4 dB.
    const double a = std::pow(10.0, gainDb / 40.0), w = 2 * kPi * hz / rate;
    const double cw = std::cos(w), alpha = std::sin(w) / 2 * std::sqrt(2.0), sa = 2 * std::sqrt(a) * alpha;
    return Biquad::FromAnalog(a * ((a + 1) + (a - 1) * cw + sa), -2 * a * ((a - 1) + (a + 1) * cw),
                              a * ((a + 1) + (a - 1) * cw - sa), (a + 1) - (a - 1) * cw + sa,
                              2 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - sa);
}

Biquad HighPass(double rate, double hz) {
    const double w = 2 * kPi * hz / rate, cw = std::cos(w), alpha = std::sin(w) / 2 * std::sqrt(2.0);
    return Biquad::FromAnalog((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

}  // namespace

float LoudnessDb(const float* samples, size_t count, int sampleRate) {
    if (!samples || count == 0 || sampleRate <= 0) return static_cast<float>(kSilent);
    Biquad shelf = HighShelf(sampleRate, 1500, 4.0), cut = HighPass(sampleRate, 60);
    // 441 samples at 44100 Hz; rates under 100 Hz would give 0, so the block is at least one
    // sample.
    const size_t block = static_cast<size_t>(sampleRate / 100 > 0 ? sampleRate / 100 : 1);
    std::vector<double> powers;
    powers.reserve(count / block + 1);
    double sum = 0;
    size_t inBlock = 0;
    for (size_t i = 0; i < count; ++i) {
        double y = cut.Step(shelf.Step(samples[i]));
        sum += y * y;
        if (++inBlock == block) {
            powers.push_back(sum / static_cast<double>(block));
            sum = 0, inBlock = 0;
        }
    }
    // A leftover partial block counts only when the sound is shorter than one block; otherwise it
    // is dropped.
    if (inBlock > 0 && powers.empty()) powers.push_back(sum / static_cast<double>(inBlock));

    auto meanAbove = [&](double floor) {
        double total = 0;
        size_t n = 0;
        for (double p : powers)
            if (p > floor) total += p, ++n;
        return n ? total / static_cast<double>(n) : 0.0;
    };
    const double audible = meanAbove(1e-7);  // -70 dB: silence does not count
    if (audible <= 0) return static_cast<float>(kSilent);
    // A tenth of the power is 10 dB down. Blocks of 0.1, 0.1 and 0.001 average 0.067, so the floor
    // is 0.0067, the last one drops out and the result is 0.1, or -10 dB.
    const double gated = meanAbove(audible / 10);
    return static_cast<float>(gated > 0 ? 10 * std::log10(gated) : kSilent);
}

}  // namespace eng
