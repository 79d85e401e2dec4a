#pragma once
// Reads back a RIFF WAVE file, as OpenAL Soft's wave writer and the sound
// tool write them: 16-bit PCM or 32-bit float, plain or extensible header.
// Header-only so any test folder can check a written sound.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tw_test {

struct Wav {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    bool isFloat = false;
    std::vector<float> samples;  // interleaved, 16-bit scaled by 1/32767

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float At(size_t frame, int channel) const {
        return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
    }
};

namespace wav_detail {
inline uint32_t U32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline uint16_t U16(const std::string& b, size_t at) {
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
}  // namespace wav_detail

// nullopt, with the reason in `error`, for anything but a readable WAV of
// those formats. A data size left unfinished is taken to the end of file.
inline std::optional<Wav> ParseWav(const std::string& b, std::string* error = nullptr) {
    using namespace wav_detail;
    auto fail = [&](const char* why) -> std::optional<Wav> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return fail("not RIFF WAVE");
    Wav w;
    uint16_t tag = 0;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        size_t size = U32(b, at + 4);
        const size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + size > b.size()) return fail("short fmt chunk");
            tag = U16(b, body);
            w.channels = U16(b, body + 2);
            w.rate = static_cast<int>(U32(b, body + 4));
            w.bits = U16(b, body + 14);
            if (tag == 0xFFFE) {
                if (size < 40) return fail("short extensible fmt chunk");
                tag = U16(b, body + 24);  // the subformat GUID starts with the plain tag
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("data before fmt");
            if (size == 0 || body + size > b.size()) size = b.size() - body;
            if (tag == 1 && w.bits == 16) {
                w.samples.resize(size / 2);
                for (size_t i = 0; i < w.samples.size(); ++i)
                    w.samples[i] = static_cast<float>(static_cast<int16_t>(U16(b, body + 2 * i))) / 32767.0f;
            } else if (tag == 3 && w.bits == 32) {
                w.isFloat = true;
                w.samples.resize(size / 4);
                std::memcpy(w.samples.data(), b.data() + body, w.samples.size() * 4);
            } else {
                return fail("not 16-bit PCM or 32-bit float");
            }
            if (w.channels < 1 || w.rate <= 0) return fail("bad channel count or rate");
            return w;
        }
        at = body + size + (size & 1);
    }
    return fail("no data chunk");
}

inline std::optional<Wav> ReadWav(const std::filesystem::path& path, std::string* error = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return ParseWav(bytes.str(), error);
}

}  // namespace tw_test
