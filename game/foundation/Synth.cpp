#include "game/foundation/Synth.h"

namespace tarrowin::synth {

void AddNote(Buffer& b, double start, double gate, double hz, float amp, const Adsr& env, const Timbre& tone) {
    Writer sink(b, b.Frame(start));
    const double release = std::max(env.release, kMinRelease);
    long count = static_cast<long>(std::ceil((gate + release) * b.rate));
    const SineTable& sn = Sin();
    // Music renders tens of millions of voice samples at start-up, so the
    // fundamental is a rotating phasor (its harmonics follow from it by
    // identities) and decays are running products rather than std::exp.
    const double w = kTau * hz / b.rate, cw = std::cos(w), sw = std::sin(w);
    double s = 0, c = 1;
    const double indexFall = std::exp(-1.0 / (tone.fmDecay * b.rate));
    double index = tone.fmIndex / kTau;
    const int ratio = static_cast<int>(tone.fmRatio);
    const bool wholeRatio = static_cast<float>(ratio) == tone.fmRatio && ratio >= 1 && ratio <= 3;
    const double dt = 1.0 / b.rate;
    const double attack = std::max(env.attack, kMinAttack);
    const double attackStep = dt / attack, decayStep = dt * (1 - env.sustain) / env.decay;
    const long gateFrames = std::lround(gate * b.rate);
    // `e` is the envelope's level while the note is held; the release
    // shapes a linear fall `left` (1 -> 0) from the level at the gate.
    double e = 0, out = 0, atGate = 0, left = 1;
    const double releaseStep = dt / release;
    for (long k = 0; k < count; ++k) {
        double t = static_cast<double>(k) * dt;
        // The envelope steps linearly sample by sample, the same shape as
        // Adsr::At without its divisions.
        if (k < gateFrames) {
            if (t < attack) {
                e = std::min(1.0, static_cast<double>(k) * attackStep);
                out = Smooth(e);
            } else {
                e = std::max(env.sustain, e - decayStep);
                out = e;
            }
        } else {
            if (k == gateFrames) atGate = out;
            left -= releaseStep;
            if (left <= 0) break;
            out = atGate * Smooth(left);
        }
        double s2 = 2 * s * c, s3 = s * (3 - 4 * s * s);
        double v;
        // Once the modulation has died away (below -80 dB) the plain phasor
        // is the same sound for far less work.
        if (index > 1e-5) {
            double p = hz * t;
            double mod = !wholeRatio ? sn(p * tone.fmRatio) : ratio == 1 ? s : ratio == 2 ? s2 : s3;
            v = sn(p + index * mod);
            index *= indexFall;
        } else {
            v = s;
        }
        v = tone.fundamental * v + tone.second * s2 + tone.third * s3;
        sink.Put(static_cast<float>(amp * out * v));
        double next = s * cw + c * sw;
        c = c * cw - s * sw;
        s = next;
    }
}

void AddKick(Buffer& b, double start, float amp) {
    constexpr double kLen = 0.22;
    Writer out(b, b.Frame(start));
    long count = b.Frame(kLen);
    const SineTable& sn = Sin();
    const double sweepFall = std::exp(-1.0 / (0.03 * b.rate)), ampFall = std::exp(-1.0 / (0.07 * b.rate));
    double sweep = 1, decay = 1;
    for (long k = 0; k < count; ++k) {
        double t = static_cast<double>(k) / b.rate;
        // Pitch falls 150 -> 50 Hz; this is its phase integrated in closed form.
        double cycles = 50 * t + 100 * 0.03 * (1 - sweep);
        double e = Onset(t) * decay * Tail(t, kLen);
        out.Put(static_cast<float>(amp * e * sn(cycles)));
        sweep *= sweepFall;
        decay *= ampFall;
    }
}

void AddSnare(Buffer& b, double start, float amp, Rng& rng) {
    constexpr double kLen = 0.16;
    Writer out(b, b.Frame(start));
    long count = b.Frame(kLen);
    const SineTable& sn = Sin();
    const double noiseFall = std::exp(-1.0 / (0.045 * b.rate)), toneFall = std::exp(-1.0 / (0.03 * b.rate));
    double noiseLevel = 0.7, toneLevel = 0.5;
    float smooth = 0;
    for (long k = 0; k < count; ++k) {
        double t = static_cast<double>(k) / b.rate;
        smooth += 0.6f * (rng.Signed() - smooth);  // takes the harsh top off the noise
        double a = Onset(t) * Tail(t, kLen);
        double v = noiseLevel * smooth + toneLevel * sn(185 * t);
        out.Put(static_cast<float>(amp * a * v));
        noiseLevel *= noiseFall;
        toneLevel *= toneFall;
    }
}

void AddHat(Buffer& b, double start, float amp, Rng& rng) {
    constexpr double kLen = 0.045;
    Writer out(b, b.Frame(start));
    long count = b.Frame(kLen);
    const double fall = std::exp(-1.0 / (0.012 * b.rate));
    double decay = 1;
    float prev = 0;
    for (long k = 0; k < count; ++k) {
        double t = static_cast<double>(k) / b.rate;
        float n = rng.Signed();
        float high = n - prev;  // a first difference keeps only the hiss
        prev = n;
        double e = Onset(t) * decay * Tail(t, kLen);
        out.Put(static_cast<float>(amp * 0.5 * e * high));
        decay *= fall;
    }
}

void Normalize(std::vector<float>& x, float peak) {
    float top = 0;
    for (float v : x) top = std::max(top, std::fabs(v));
    if (top <= 0) return;
    float g = peak / top;
    for (float& v : x) v *= g;
}

}  // namespace tarrowin::synth
