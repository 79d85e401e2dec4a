#pragma once
// The synthesiser behind every sound of the game: a seeded noise source, a
// sine table, envelopes and voices (FM notes, glides and three drums) mixed
// into mono float buffers. Every onset and ending is a smooth ramp of at
// least a few milliseconds, whatever a caller asks for, so no note clicks.
// What is played, and when, is the sound bank's business.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarrowin::synth {

inline constexpr double kTau = 6.283185307179586;

// xorshift32: tiny, seedable and the same on every platform.
struct Rng {
    uint32_t s;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    float Signed() { return static_cast<float>(Next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
};

// Music renders millions of oscillator samples; a table is several times
// faster than std::sin and indistinguishable at these levels.
class SineTable {
public:
    SineTable() {
        for (int i = 0; i <= kSize; ++i) table_[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTau * i / kSize));
    }
    // `cycles` is the phase in turns.
    float operator()(double cycles) const {
        // Scaling by the power-of-two size is exact, so the whole part of x
        // holds the table index in its low bits and the fraction is exact.
        // A truncation corrected downwards is std::floor without its cost
        // on targets that lack a rounding instruction (it was a third of
        // the music's render time).
        const double x = cycles * kSize;
        int64_t whole = static_cast<int64_t>(x);
        double floored = static_cast<double>(whole);
        if (floored > x) {
            floored -= 1;
            whole -= 1;
        }
        const float frac = static_cast<float>(x - floored);
        const size_t i = static_cast<size_t>(whole & (kSize - 1));
        const float a = table_[i];
        return a + (table_[i + 1] - a) * frac;
    }

private:
    static constexpr int kSize = 4096;  // a power of two: the index is a mask
    std::array<float, kSize + 1> table_{};
};

inline const SineTable& Sin() {
    static const SineTable table;
    return table;
}

// 0 -> 1 with no corner at either end. A linear ramp's corners splash a
// burst of every frequency across the spectrum (a click); this one's
// slope starts and ends at zero.
inline double Smooth(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

// Shortest onset of a pitched note and of a drum hit: below these a ramp is
// heard as a click however smooth its shape.
inline constexpr double kMinAttack = 0.004, kMinHitAttack = 0.003, kMinRelease = 0.01;

inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Zero at both ends of every note (attack from silence, release to silence),
// which is what keeps notes from clicking.
struct Adsr {
    double attack, decay, sustain, release;
    double Held(double t) const {
        if (t < attack) return Smooth(t / attack);
        if (t < attack + decay) return 1.0 - (1.0 - sustain) * (t - attack) / decay;
        return sustain;
    }
    double At(double t, double gate) const {
        if (t < 0) return 0;
        if (t < gate) return Held(t);
        double left = 1.0 - (t - gate) / release;
        return left > 0 ? Held(gate) * Smooth(left) : 0;
    }
    double Length(double gate) const { return gate + release; }
};

// A simple voice: an FM carrier whose brightness decays, plus two harmonics.
struct Timbre {
    float fundamental = 1, second = 0, third = 0;
    float fmRatio = 1, fmIndex = 0, fmDecay = 0.1f;
};

// A mono buffer; a looping one wraps writes past its end round to the start,
// so a note that rings over the loop point is heard at the start instead.
struct Buffer {
    std::vector<float> x;
    int rate;
    bool loop;

    Buffer(double seconds, int sampleRate, bool looping)
        : x(static_cast<size_t>(std::lround(seconds * sampleRate)), 0.0f), rate(sampleRate), loop(looping) {}
    Buffer(size_t frames, int sampleRate, bool looping) : x(frames, 0.0f), rate(sampleRate), loop(looping) {}

    long Frame(double seconds) const { return std::lround(seconds * rate); }
};

// Mixes consecutive samples into a buffer from a start frame on; stepping
// instead of taking a remainder per sample keeps the wrap cheap.
class Writer {
public:
    Writer(Buffer& b, long first) : x_(b.x), n_(static_cast<long>(b.x.size())), loop_(b.loop) {
        i_ = loop_ ? ((first % n_) + n_) % n_ : first;
    }
    void Put(float v) {
        if (i_ >= 0 && i_ < n_) x_[static_cast<size_t>(i_)] += v;
        if (++i_ == n_ && loop_) i_ = 0;
    }

private:
    std::vector<float>& x_;
    long n_;
    bool loop_;
    long i_;
};

void AddNote(Buffer& b, double start, double gate, double hz, float amp, const Adsr& env, const Timbre& tone);

// A tone whose pitch follows `hzAt(t)`; the phase is integrated so glides
// and wobbles stay smooth. `brightness` mixes in the upper harmonics.
template <class HzAt>
inline void AddGlide(Buffer& b, double start, double gate, HzAt hzAt, float amp, const Adsr& env, float brightness) {
    Writer out(b, b.Frame(start));
    Adsr shaped = env;
    shaped.attack = std::max(env.attack, kMinAttack);
    shaped.release = std::max(env.release, kMinRelease);
    long count = static_cast<long>(std::ceil(shaped.Length(gate) * b.rate));
    double phase = 0;
    for (long k = 0; k < count; ++k) {
        double t = static_cast<double>(k) / b.rate;
        double s = std::sin(kTau * phase);
        double v = s + brightness * std::sin(2 * kTau * phase) * 0.5 + brightness * std::sin(3 * kTau * phase) * 0.25;
        out.Put(static_cast<float>(amp * shaped.At(t, gate) * v));
        phase += hzAt(t) / b.rate;
    }
}

// Fades the last few ms of a percussive hit so it always ends at zero.
inline double Tail(double t, double length) { return Smooth((length - t) / 0.01); }
inline double Onset(double t) { return Smooth(t / kMinHitAttack); }

void AddKick(Buffer& b, double start, float amp);

void AddSnare(Buffer& b, double start, float amp, Rng& rng);

void AddHat(Buffer& b, double start, float amp, Rng& rng);

void Normalize(std::vector<float>& x, float peak);


}  // namespace tarrowin::synth
