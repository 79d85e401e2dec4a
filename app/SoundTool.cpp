/*
 * Writes the clips of the sound bank as WAV files into one folder and prints a line on each.
 * RunSoundTool checks its argument, creates the folder, and then names, encodes, writes and
 * measures one clip after another. The whole file is built in memory before it is written.
 */
#include "app/SoundTool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "engine/audio/AudioClip.h"
#include "engine/storage/Files.h"
#include "game/foundation/SoundBank.h"

namespace tarrowin::app {
namespace {

// NaN is caught first because clamp would let it through and lround has no defined result for it.
// The scale is symmetric: 1 gives 32767, -1 gives -32767, and 0.5 gives 16383.5, rounded to 16384.
int16_t ToInt16(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Low byte first, as RIFF requires, whatever the byte order of the machine. 44100 (0xAC44) becomes
// 44 AC.
void PutU16(std::string& b, uint32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// The clip as a 16-bit PCM RIFF WAVE file, whatever its sample format.
std::string EncodeWav(const eng::AudioClip& clip) {
    const uint32_t channels = static_cast<uint32_t>(clip.Channels());
    const uint32_t rate = static_cast<uint32_t>(clip.SampleRate());
    // Counts samples over all channels. One second of stereo at 44100 Hz has 88200 samples, so
    // 176400 data bytes.
    const size_t count = clip.FrameCount() * channels;
    const uint32_t dataBytes = static_cast<uint32_t>(count * 2);
    std::string b;
    b.reserve(44 + dataBytes);
    b += "RIFF";
    // The RIFF size leaves out its own 8-byte chunk header: 44 header bytes less 8 is 36.
    PutU32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    PutU32(b, 16);
    PutU16(b, 1);  // PCM
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, rate * channels * 2);
    PutU16(b, channels * 2);
    PutU16(b, 16);
    b += "data";
    PutU32(b, dataBytes);
    // 16-bit samples are copied bit for bit; only float samples are clamped and rounded.
    if (clip.Format() == eng::SampleFormat::Int16) {
        for (int16_t v : clip.Int16Samples()) PutU16(b, static_cast<uint16_t>(v));
    } else {
        for (float v : clip.FloatSamples()) PutU16(b, static_cast<uint16_t>(ToInt16(v)));
    }
    return b;
}

// Measures the clip itself, before the clamping in ToInt16. A NaN sample leaves the peak
// unchanged, because max keeps its first argument when the comparison is false.
float Peak(const eng::AudioClip& clip) {
    float peak = 0;
    for (size_t f = 0; f < clip.FrameCount(); ++f)
        for (int c = 0; c < clip.Channels(); ++c) peak = std::max(peak, std::fabs(clip.SampleAt(f, c)));
    return peak;
}

// The clip's name, with anything a file name cannot safely hold replaced.
std::string FileName(const std::string& clipName) {
    std::string name;
    for (char ch : clipName) {
        const bool safe = std::isalnum(static_cast<unsigned char>(ch)) || ch == ' ' || ch == '-' || ch == '_';
        name += safe ? ch : '_';
    }
    // Replaced characters still count, so only an empty clip name gets here.
    if (name.empty()) name = "clip";
    return name + ".wav";
}

}  // namespace

std::string SoundToolUsage() {
    return "usage: tarrowin sounds DIR\n"
           "  Writes every sound and music track of the game into DIR (made if missing)\n"
           "  as a 16-bit PCM WAV file named after it, and prints each file's length and peak.\n";
}

int RunSoundTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << SoundToolUsage();
        return 0;
    }
    // A leading dash is refused so that a mistyped option does not become a folder. The empty test
    // must come before args[0][0].
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        err << (args.empty() ? "tarrowin sounds: which folder should the sounds go to?\n"
                             : "tarrowin sounds: expected one folder, got '" + args[0] + "'" +
                                   (args.size() > 1 ? " and more" : "") + ".\n")
            << SoundToolUsage();
        return 2;
    }
    const std::filesystem::path dir = args[0];
    if (!eng::files::CreateFolder(dir)) {
        err << "tarrowin sounds: could not create the folder " << dir.string() << ".\n";
        return 1;
    }
    // A failed write is remembered while the remaining clips are still exported.
    int rc = 0;
    for (const eng::AudioClipPtr& clip : SoundBank::Get().Clips()) {
        if (!clip) continue;
        const std::string name = FileName(clip->Name());
        if (!eng::files::WriteWholeFile(dir / name, EncodeWav(*clip))) {
            err << "tarrowin sounds: could not write " << (dir / name).string() << ".\n";
            rc = 1;
            continue;
        }
        const float peak = Peak(*clip);
        char line[160];
        // A peak of 0.5 prints as -6.0 dBFS; silence is given as minus infinity without taking the
        // logarithm of 0. snprintf cuts a line that outgrows the buffer.
        std::snprintf(line, sizeof line, "%-20s %7.3f s  peak %.3f (%.1f dBFS)", name.c_str(),
                      static_cast<double>(clip->Length()), static_cast<double>(peak),
                      peak > 0 ? 20 * std::log10(static_cast<double>(peak)) : -INFINITY);
        out << line << "\n";
    }
    return rc;
}

}  // namespace tarrowin::app
