#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "game/foundation/Synth.h"

namespace synth = tarrowin::synth;

namespace {

constexpr int kRate = 44100;

// The loudest |sample| within one millisecond either side: the level a
// listener follows, for tones of 1 kHz and below.
std::vector<float> Envelope(const std::vector<float>& x) {
    const long half = kRate / 1000;
    std::vector<float> e(x.size(), 0.0f);
    for (long i = 0; i < static_cast<long>(x.size()); ++i)
        for (long j = std::max(0L, i - half); j < std::min<long>(static_cast<long>(x.size()), i + half); ++j)
            e[static_cast<size_t>(i)] = std::max(e[static_cast<size_t>(i)], std::fabs(x[static_cast<size_t>(j)]));
    return e;
}

// Seconds the envelope takes from 1% to 90% of its peak on the way up, and
// from 90% down to 1% at the end.
struct Edges {
    double rise, fall;
};
Edges MeasureEdges(const std::vector<float>& x) {
    std::vector<float> e = Envelope(x);
    const float peak = *std::max_element(e.begin(), e.end());
    auto first = [&](float level) {
        return static_cast<double>(std::find_if(e.begin(), e.end(), [&](float v) { return v >= level; }) - e.begin());
    };
    auto last = [&](float level) {
        return static_cast<double>(e.rend() - std::find_if(e.rbegin(), e.rend(), [&](float v) { return v >= level; }));
    };
    return {(first(0.9f * peak) - first(0.01f * peak)) / kRate, (last(0.01f * peak) - last(0.9f * peak)) / kRate};
}

}  // namespace

// An edge shorter than about 3 ms is heard as a click whatever the sound.
// Voices asked for 0.2 ms edges (sharper than anything the bank asks for)
// still ramp in and out over several milliseconds.
TEST(Synth, PitchedVoicesRampInAndOutOverSeveralMilliseconds) {
    const synth::Adsr sharp{0.0002, 0.01, 0.8, 0.0002};
    const std::function<void(synth::Buffer&)> voices[] = {
        [&](synth::Buffer& b) { synth::AddNote(b, 0.01, 0.1, 1000, 0.8f, sharp, {}); },
        [&](synth::Buffer& b) { synth::AddNote(b, 0.01, 0.1, 660, 0.8f, sharp, {1, 0.3f, 0.1f, 2, 1.5f, 0.05f}); },
        [&](synth::Buffer& b) { synth::AddGlide(b, 0.01, 0.1, [](double) { return 440.0; }, 0.8f, sharp, 0.5f); },
    };
    for (size_t i = 0; i < std::size(voices); ++i) {
        SCOPED_TRACE(i);
        synth::Buffer b(0.2, kRate, false);
        voices[i](b);
        Edges edges = MeasureEdges(b.x);
        EXPECT_GE(edges.rise, 0.0025);
        EXPECT_GE(edges.fall, 0.0025);
    }
}

// A drum hit starts at once but not as a step: its first millisecond stays
// well under the hit's peak.
TEST(Synth, DrumHitsRiseRatherThanJump) {
    synth::Rng rng{7};
    const std::function<void(synth::Buffer&)> hits[] = {
        [](synth::Buffer& b) { synth::AddKick(b, 0.0, 0.8f); },
        [&](synth::Buffer& b) { synth::AddSnare(b, 0.0, 0.8f, rng); },
        [&](synth::Buffer& b) { synth::AddHat(b, 0.0, 0.8f, rng); },
    };
    for (size_t i = 0; i < std::size(hits); ++i) {
        SCOPED_TRACE(i);
        synth::Buffer b(0.3, kRate, false);
        hits[i](b);
        float peak = 0, firstMs = 0;
        for (size_t k = 0; k < b.x.size(); ++k) {
            peak = std::max(peak, std::fabs(b.x[k]));
            if (k < kRate / 1000) firstMs = std::max(firstMs, std::fabs(b.x[k]));
        }
        EXPECT_LT(firstMs, 0.5f * peak);
    }
}
