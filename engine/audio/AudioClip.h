#pragma once
// A sound clip: interleaved PCM samples (mono or stereo, float or 16-bit) at
// a sample rate, with a name for logs. Clips are immutable once made and
// shared, so a voice keeps its samples alive while it plays. A deferred clip
// knows its length from the start but makes its samples on first access, so
// long music costs nothing until it is first played.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

    // Fills `samples`, handed over as frames x channels zeros, with the clip.
    using FloatSynthesis = std::function<void(std::vector<float>& samples)>;
    using Int16Synthesis = std::function<void(std::vector<int16_t>& samples)>;
    // A clip of `frames` frames whose samples `synthesise` makes on the first
    // call that reads them (FloatSamples, Int16Samples, SampleAt), once, even
    // when threads race; the function is dropped afterwards. The sample
    // format follows the function's. Bad input (as FromSamples, no function,
    // over an hour long) logs an error and gives null.
    static std::shared_ptr<const AudioClip> Deferred(std::string name, size_t frames, int sampleRate, int channels,
                                                     FloatSynthesis synthesise);
    static std::shared_ptr<const AudioClip> Deferred(std::string name, size_t frames, int sampleRate, int channels,
                                                     Int16Synthesis synthesise);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    SampleFormat Format() const { return format_; }
    size_t FrameCount() const { return frames_; }
    float Length() const { return static_cast<float>(static_cast<double>(frames_) / sampleRate_); }

    // Only the vector of the clip's format holds samples.
    const std::vector<float>& FloatSamples() const {
        Realise();
        return floats_;
    }
    const std::vector<int16_t>& Int16Samples() const {
        Realise();
        return ints_;
    }
    // One sample as a float in [-1, 1], whatever the format.
    float SampleAt(size_t frame, int channel) const;
    // False while a deferred clip has not made its samples yet.
    bool SamplesReady() const { return ready_.load(std::memory_order_acquire); }

private:
    AudioClip(std::string name, int sampleRate, int channels, SampleFormat format);

    void Realise() const {
        if (!SamplesReady()) Synthesise();
    }
    void Synthesise() const;

    std::string name_;
    int sampleRate_;
    int channels_;
    SampleFormat format_;
    size_t frames_ = 0;
    // Written once, by a deferred clip's synthesis, before ready_ is set;
    // never changed after that.
    mutable std::vector<float> floats_;
    mutable std::vector<int16_t> ints_;
    mutable FloatSynthesis floatSynthesis_;
    mutable Int16Synthesis intSynthesis_;
    mutable std::once_flag synthesised_;
    mutable std::atomic<bool> ready_{true};
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace eng
