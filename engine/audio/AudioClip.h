#pragma once
// A sound clip: interleaved PCM samples (mono or stereo, float or 16-bit) at
// a sample rate, with a name for logs. Clips are immutable once made and
// shared, so a voice keeps its samples alive while it plays.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class SampleFormat : uint8_t { Float32, Int16 };

class AudioClip {
public:
    // One sample in [-1, 1] at `seconds` from the start, for one channel.
    using Generator = std::function<float(double seconds, int channel)>;

    // Bad input (rate not positive, not 1 or 2 channels, a sample count that
    // is not whole frames) logs an error and gives null.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<float> samples);
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<int16_t> samples);
    // Samples `seconds` of sound from a function, the way every sound of the
    // game is made. Values outside [-1, 1] are clipped.
    static std::shared_ptr<const AudioClip> Generate(std::string name, float seconds, int sampleRate, int channels,
                                                     const Generator& generator,
                                                     SampleFormat format = SampleFormat::Float32);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    SampleFormat Format() const { return format_; }
    size_t FrameCount() const { return frames_; }
    float Length() const { return static_cast<float>(static_cast<double>(frames_) / sampleRate_); }

    // Only the vector of the clip's format holds samples.
    const std::vector<float>& FloatSamples() const { return floats_; }
    const std::vector<int16_t>& Int16Samples() const { return ints_; }
    // One sample as a float in [-1, 1], whatever the format.
    float SampleAt(size_t frame, int channel) const;

private:
    AudioClip(std::string name, int sampleRate, int channels, SampleFormat format);

    std::string name_;
    int sampleRate_;
    int channels_;
    SampleFormat format_;
    size_t frames_ = 0;
    std::vector<float> floats_;
    std::vector<int16_t> ints_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace eng
