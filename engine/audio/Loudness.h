#pragma once
// How loud a sound is to a listener, for balancing synthesised sounds
// against each other: a weighted, gated mean power in the manner of
// broadcast loudness meters. A pre-filter (a high-pass near 60 Hz and a
// +4 dB shelf above 1.5 kHz) weighs frequencies roughly as the ear does; the
// power is averaged over 10 ms blocks (short enough for a 40 ms click),
// silent blocks are dropped and so are blocks 10 dB or more below the mean
// of the rest, so a long tail or a gap does not make a sound read quieter
// than it is heard. Mono samples in [-1, 1]; the result is dB of full scale
// power (a full-scale 1 kHz sine reads about -3 dB).
#include <cstddef>
#include <vector>

namespace eng {

// Silence (or no samples) reads -120 dB.
float LoudnessDb(const float* samples, size_t count, int sampleRate);
inline float LoudnessDb(const std::vector<float>& samples, int sampleRate) {
    return LoudnessDb(samples.data(), samples.size(), sampleRate);
}

}  // namespace eng
