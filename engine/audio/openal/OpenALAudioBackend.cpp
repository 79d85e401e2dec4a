#include "engine/audio/openal/OpenALAudioBackend.h"

#include <cmath>

#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

// AL refuses a negative gain; NaN would poison the mix.
ALfloat DeviceGain(float gain) { return std::isnan(gain) || gain < 0 ? 0.0f : gain; }

int16_t ToInt16(float v) {
    if (std::isnan(v)) return 0;
    v = v < -1 ? -1 : (v > 1 ? 1 : v);
    return static_cast<int16_t>(std::lround(v * 32767.0f));
}

std::string DeviceLabel(const char* deviceName) {
    return deviceName ? Str("device '", deviceName, "'") : std::string("the default device");
}

}  // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Open(int voices, const char* deviceName, std::string& whyNot) {
    ALCdevice* device = alcOpenDevice(deviceName);
    if (!device) {
        whyNot = Str(DeviceLabel(deviceName), " did not open");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        whyNot = Str("no context on ", DeviceLabel(deviceName), ": ", alcGetString(device, alcGetError(device)));
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    alGetError();
    // One at a time, so a device with fewer sources than asked still gives
    // every one it has.
    std::vector<ALuint> sources;
    sources.reserve(voices > 0 ? static_cast<size_t>(voices) : 0);
    for (int i = 0; i < voices; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0);
        sources.push_back(source);
    }
    if (voices > 0 && sources.empty()) {
        whyNot = Str(DeviceLabel(deviceName), " gave no sources");
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    if (static_cast<int>(sources.size()) < voices)
        Log::Warning("The sound device has ", sources.size(), " voices of the ", voices, " asked for.");
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(device, context, std::move(sources)));
}

namespace {

// Emscripten's OpenAL (3.1.6) breaks the batched calls: alSourcePlayv and
// its kin pass a source's id where its record belongs and throw. There,
// the sources go one at a time.
void SourcesDo(void (*all)(ALsizei, const ALuint*), void (*one)(ALuint), const std::vector<ALuint>& ids) {
#ifdef __EMSCRIPTEN__
    (void)all;
    for (ALuint id : ids) one(id);
#else
    (void)one;
    all(static_cast<ALsizei>(ids.size()), ids.data());
#endif
}

}  // namespace

OpenALAudioBackend::OpenALAudioBackend(ALCdevice* device, ALCcontext* context, std::vector<ALuint> sources)
    : device_(device), context_(context), sources_(std::move(sources)), voices_(static_cast<int>(sources_.size())) {
    batch_.reserve(sources_.size());
}

OpenALAudioBackend::~OpenALAudioBackend() {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    // Sources first (they hold the buffers), then buffers, context, device.
    if (!sources_.empty()) {
        SourcesDo(alSourceStopv, alSourceStop, sources_);
        for (ALuint source : sources_) alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    }
    for (const ClipBuffer& b : buffers_)
        if (b.buffer) alDeleteBuffers(1, &b.buffer);
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

ALuint OpenALAudioBackend::BufferFor(const AudioClipPtr& clip) {
    for (const ClipBuffer& b : buffers_)
        if (b.clip.get() == clip.get()) return b.buffer;

    ClipBuffer made{clip, 0};
    if (clip->FrameCount() > 0) {
        // Reading the samples is what makes a deferred clip synthesise them.
        const int16_t* data = nullptr;
        size_t count = 0;
        if (clip->Format() == SampleFormat::Int16) {
            data = clip->Int16Samples().data();
            count = clip->Int16Samples().size();
        } else {
            const std::vector<float>& floats = clip->FloatSamples();
            pcm_.resize(floats.size());
            for (size_t i = 0; i < floats.size(); ++i) pcm_[i] = ToInt16(floats[i]);
            data = pcm_.data();
            count = pcm_.size();
        }
        alGetError();
        alGenBuffers(1, &made.buffer);
        alBufferData(made.buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data,
                     static_cast<ALsizei>(count * sizeof(int16_t)), clip->SampleRate());
        if (ALenum error = alGetError(); error != AL_NO_ERROR) {
            Log::Error("The sound device refused clip '", clip->Name(), "' (OpenAL: ", alGetString(error),
                       "); it plays silently.");
            alDeleteBuffers(1, &made.buffer);
            made.buffer = 0;
        }
    }
    buffers_.push_back(std::move(made));
    return buffers_.back().buffer;
}

VoiceId OpenALAudioBackend::Start(AudioClipPtr clip, bool loop, float gain) {
    if (!clip) return {};
    const VoiceId id = voices_.Acquire();
    Voice* v = voices_.Find(id);
    if (!v) return {};
    const ALuint buffer = BufferFor(clip);
    const ALuint source = sources_[id.index];
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, DeviceGain(gain));
    *v = {std::move(clip), gain, loop, false, allPaused_, buffer != 0};
    if (v->audible && !allPaused_) alSourcePlay(source);
    return id;
}

void OpenALAudioBackend::Release(VoiceId voice) {
    const ALuint source = sources_[voice.index];
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    voices_.Release(voice);
}

void OpenALAudioBackend::Stop(VoiceId voice) {
    if (voices_.Find(voice)) Release(voice);
}

void OpenALAudioBackend::StopAll() {
    voices_.ForEachLive([this](VoiceId id, Voice&) { Release(id); });
}

ALint OpenALAudioBackend::State(VoiceId voice) const {
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[voice.index], AL_SOURCE_STATE, &state);
    return state;
}

void OpenALAudioBackend::SetVoicePaused(VoiceId voice, bool paused) {
    Voice* v = voices_.Find(voice);
    if (!v || v->paused == paused) return;
    v->paused = paused;
    if (allPaused_) {
        // Already held by the global pause; this only decides whether it
        // plays again when that lifts.
        v->held = !paused;
        return;
    }
    if (!v->audible) return;
    const ALuint source = sources_[voice.index];
    if (paused) {
        alSourcePause(source);
    } else {
        // A source that already ran out stays stopped until Update lets it go.
        const ALint state = State(voice);
        if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(source);
    }
}

void OpenALAudioBackend::SetGain(VoiceId voice, float gain) {
    if (Voice* v = voices_.Find(voice)) {
        v->gain = gain;
        alSourcef(sources_[voice.index], AL_GAIN, DeviceGain(gain));
    }
}

void OpenALAudioBackend::SetLoop(VoiceId voice, bool loop) {
    if (Voice* v = voices_.Find(voice)) {
        v->loop = loop;
        alSourcei(sources_[voice.index], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void OpenALAudioBackend::SetAllPaused(bool paused) {
    if (paused == allPaused_) return;
    allPaused_ = paused;
    batch_.clear();
    if (paused) {
        // Only what is sounding now is held, so lifting the pause resumes
        // exactly these and leaves paused voices paused.
        voices_.ForEachLive([this](VoiceId id, Voice& v) {
            if (v.paused || !v.audible || State(id) != AL_PLAYING) return;
            v.held = true;
            batch_.push_back(sources_[id.index]);
        });
        if (!batch_.empty()) SourcesDo(alSourcePausev, alSourcePause, batch_);
    } else {
        voices_.ForEachLive([this](VoiceId id, Voice& v) {
            if (!v.held) return;
            v.held = false;
            if (v.audible && !v.paused) batch_.push_back(sources_[id.index]);
        });
        if (!batch_.empty()) SourcesDo(alSourcePlayv, alSourcePlay, batch_);
    }
}

bool OpenALAudioBackend::IsVoicePaused(VoiceId voice) const {
    const Voice* v = voices_.Find(voice);
    return v && v->paused;
}

float OpenALAudioBackend::Position(VoiceId voice) const {
    const Voice* v = voices_.Find(voice);
    if (!v || !v->audible) return 0;
    // Ran out but not yet let go: it stands at its end.
    if (State(voice) == AL_STOPPED) return v->clip->Length();
    ALint frame = 0;
    alGetSourcei(sources_[voice.index], AL_SAMPLE_OFFSET, &frame);
    return static_cast<float>(static_cast<double>(frame) / v->clip->SampleRate());
}

float OpenALAudioBackend::Gain(VoiceId voice) const {
    const Voice* v = voices_.Find(voice);
    return v ? v->gain : 0.0f;
}

void OpenALAudioBackend::Update(float unscaledDt) {
    // As in the silent backend, nothing ends while everything is held or in a
    // frame that took no time.
    if (allPaused_ || !(unscaledDt > 0)) return;
    voices_.ForEachLive([this](VoiceId id, Voice& v) {
        // A clip without samples is over as soon as time passes, as a clip
        // of length zero is in the silent backend.
        const bool ended = v.audible ? State(id) == AL_STOPPED : !v.loop && !v.paused;
        if (ended) Release(id);
    });
}

std::unique_ptr<AudioBackend> MakeOpenALBackend(int voices, const char* deviceName) {
    std::string whyNot;
    if (auto backend = OpenALAudioBackend::Open(voices, deviceName, whyNot)) return backend;
    Log::Warning("No sound device (OpenAL: ", whyNot, "); playing silently.");
    return std::make_unique<SilentAudioBackend>(voices);
}

}  // namespace eng
