/*
 * Makes audio clips in three ways: from finished samples, from a generator sampled at once, or
 * from a function kept until the samples are first needed. Each factory checks its arguments
 * before constructing anything, and logs an error and returns null when they don't hold. Samples
 * are interleaved by channel in one of two vectors, chosen by the clip's format, and the frame
 * count is set at creation even for a deferred clip. A deferred clip fills its vector once, under
 * a once-flag, so threads that share the clip get the same samples.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

#include "engine/core/Log.h"

namespace eng {
namespace {
constexpr int kMaxSampleRate = 384000;
constexpr size_t kMaxDeferredSeconds = 3600;

// Has to pass before any other check or size calculation, because those divide by the channel
// count or the sample rate and a zero would be undefined behaviour.
bool CheckFormat(const std::string& name, int sampleRate, int channels) {
    if (sampleRate <= 0 || sampleRate > kMaxSampleRate) {
        Log::Error("Audio clip '", name, "' couldn't be made: sample rate ", sampleRate, " is out of range.");
        return false;
    }
    if (channels != 1 && channels != 2) {
        Log::Error("Audio clip '", name, "' couldn't be made: ", channels, " channels (1 or 2 are supported).");
        return false;
    }
    return true;
}

// Stereo data of 7 samples is refused, since its last frame would lack a channel. An empty vector
// passes and gives a clip of zero frames.
bool CheckWholeFrames(const std::string& name, size_t samples, int channels) {
    if (samples % static_cast<size_t>(channels) == 0) return true;
    Log::Error("Audio clip '", name, "' couldn't be made: ", samples, " samples are not whole frames of ", channels,
               " channels.");
    return false;
}

float Clip1(float v) {
    // NaN compares false with everything, so it would slip through the clamp below and reach
    // lround, whose result is then unspecified. Infinities need no such care: they clamp to -1 or
    // 1.
    if (std::isnan(v)) return 0;
    return v < -1 ? -1 : (v > 1 ? 1 : v);
}

// Full scale is 32767 on both sides, so -1 becomes -32767 and -32768 is never produced; 0.5 gives
// 16383.5, which rounds away from zero to 16384.
int16_t ToInt16(float v) { return static_cast<int16_t>(std::lround(Clip1(v) * 32767.0f)); }
}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, SampleFormat format)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), format_(format) {}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<float> samples) {
    // The order matters twice: the format check guards the modulo by channels in the second check,
    // and both need the name for their messages before it is moved into the clip.
    if (!CheckFormat(name, sampleRate, channels) || !CheckWholeFrames(name, samples.size(), channels)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), sampleRate, channels, SampleFormat::Float32));
    clip->frames_ = samples.size() / static_cast<size_t>(channels);
    clip->floats_ = std::move(samples);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<int16_t> samples) {
    if (!CheckFormat(name, sampleRate, channels) || !CheckWholeFrames(name, samples.size(), channels)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), sampleRate, channels, SampleFormat::Int16));
    clip->frames_ = samples.size() / static_cast<size_t>(channels);
    clip->ints_ = std::move(samples);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Generate(std::string name, float seconds, int sampleRate, int channels,
                                                     const Generator& generator, SampleFormat format) {
    if (!CheckFormat(name, sampleRate, channels)) return nullptr;
    // Written as a negated comparison so that a NaN length fails along with negative ones. Zero
    // seconds is allowed and gives an empty clip.
    if (!(seconds >= 0) || !std::isfinite(seconds) || !generator) {
        Log::Error("Audio clip '", name, "' couldn't be made: it needs a generator and a length of 0 seconds or more.");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), sampleRate, channels, format));
    // Rounded rather than truncated, because a float length may lie just under the intended one:
    // 0.7f at 1000 Hz is about 699.99999 frames, which must come out as 700.
    const size_t frames = static_cast<size_t>(std::llround(static_cast<double>(seconds) * sampleRate));
    clip->frames_ = frames;
    const size_t count = frames * static_cast<size_t>(channels);
    if (format == SampleFormat::Float32) clip->floats_.resize(count);
    else clip->ints_.resize(count);
    for (size_t f = 0; f < frames; ++f) {
        // Time from the frame index, not a running sum, so long tracks keep their pitch.
        const double t = static_cast<double>(f) / sampleRate;
        for (int c = 0; c < channels; ++c) {
            const float v = Clip1(generator(t, c));
            // Interleaved position: in a stereo clip, frame 3 of channel 1 lands at 3 * 2 + 1 = 7.
            const size_t i = f * static_cast<size_t>(channels) + static_cast<size_t>(c);
            if (format == SampleFormat::Float32) clip->floats_[i] = v;
            else clip->ints_[i] = ToInt16(v);
        }
    }
    return clip;
}

namespace {
template <class Synthesis>
bool CheckDeferred(const std::string& name, size_t frames, int sampleRate, int channels, const Synthesis& synthesise) {
    if (!CheckFormat(name, sampleRate, channels)) return false;
    if (!synthesise) {
        Log::Error("Audio clip '", name, "' couldn't be made: a deferred clip needs a function to make its samples.");
        return false;
    }
    // Whole-second division, so the limit itself is refused: at 22050 Hz, 79380000 frames fail and
    // one frame fewer passes. The cap also keeps the later product of frames and channels from
    // overflowing.
    if (frames / static_cast<size_t>(sampleRate) >= kMaxDeferredSeconds) {
        Log::Error("Audio clip '", name, "' couldn't be made: ", frames, " frames at ", sampleRate,
                   " Hz is over an hour long.");
        return false;
    }
    return true;
}

// A synthesis that hands back the wrong number of samples is cut or padded
// with silence, so the clip's length stays what it said it was.
template <class T> void FitSamples(const std::string& name, std::vector<T>& samples, size_t count) {
    if (samples.size() == count) return;
    Log::Error("Audio clip '", name, "' made ", samples.size(), " samples instead of ", count,
               "; it is cut or padded with silence to its length.");
    samples.resize(count);
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Deferred(std::string name, size_t frames, int sampleRate, int channels,
                                                     FloatSynthesis synthesise) {
    if (!CheckDeferred(name, frames, sampleRate, channels, synthesise)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), sampleRate, channels, SampleFormat::Float32));
    clip->frames_ = frames;
    clip->floatSynthesis_ = std::move(synthesise);
    // Relaxed order is enough here, as no other thread can hold the clip before it is returned.
    clip->ready_.store(false, std::memory_order_relaxed);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Deferred(std::string name, size_t frames, int sampleRate, int channels,
                                                     Int16Synthesis synthesise) {
    if (!CheckDeferred(name, frames, sampleRate, channels, synthesise)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), sampleRate, channels, SampleFormat::Int16));
    clip->frames_ = frames;
    clip->intSynthesis_ = std::move(synthesise);
    clip->ready_.store(false, std::memory_order_relaxed);
    return clip;
}

// Concurrent callers wait until the one running the synthesis is done. If the function throws, the
// once-flag stays unset and a later call starts again from a freshly zeroed buffer.
void AudioClip::Synthesise() const {
    std::call_once(synthesised_, [this] {
        const size_t count = frames_ * static_cast<size_t>(channels_);
        if (format_ == SampleFormat::Float32) {
            // The function receives a silent buffer of the full size, so it can write in place and
            // leave quiet stretches untouched.
            floats_.assign(count, 0.0f);
            floatSynthesis_(floats_);
            FitSamples(name_, floats_, count);
            // Dropping the function after use frees whatever it captured; the once-flag ensures it
            // isn't called again.
            floatSynthesis_ = nullptr;
        } else {
            ints_.assign(count, 0);
            intSynthesis_(ints_);
            FitSamples(name_, ints_, count);
            intSynthesis_ = nullptr;
        }
        // Stored last and with release order, so a thread that sees the flag set through an
        // acquire load also sees the finished samples.
        ready_.store(true, std::memory_order_release);
    });
}

float AudioClip::SampleAt(size_t frame, int channel) const {
    // Out-of-range reads return silence before the samples are asked for, so they don't set off a
    // deferred synthesis.
    if (frame >= frames_ || channel < 0 || channel >= channels_) return 0;
    Realise();
    const size_t i = frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel);
    // Dividing by 32767 mirrors the scale used when storing. A clip made from ready 16-bit samples
    // may hold -32768, which reads slightly below -1.
    return format_ == SampleFormat::Float32 ? floats_[i] : static_cast<float>(ints_[i]) / 32767.0f;
}

}  // namespace eng
