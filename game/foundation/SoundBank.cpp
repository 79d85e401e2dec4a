/*
 * Synthesises the game's effects and music in code. Each effect maker mixes notes, glides or noise
 * into a Buffer and passes it to EffectClip, which evens out the loudness. Music starts from a
 * TrackStyle and a seed: RenderTrack draws patterns and a melody from the seeded Rng, adds the
 * parts bar by bar and converts the mix to 16-bit samples. Get builds the bank once, with effects
 * rendered at once and music deferred, and FillController hands the clips to the AudioController.
 */
#include "game/foundation/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/audio/Loudness.h"
#include "game/foundation/Synth.h"
#include "game/foundation/AudioController.h"

namespace tarrowin {
namespace {

using namespace synth;

// Every effect is brought to one loudness so none jumps out of the mix (a
// peak normaliser left them 9 dB apart: a thin whine reads far louder than
// a low thump of the same peak). A sound that cannot reach it without
// passing the ceiling stops at the ceiling.
constexpr float kEffectLoudnessDb = -14.0f;
constexpr float kEffectPeakCeiling = 0.89f;

eng::AudioClipPtr EffectClip(std::string name, Buffer& b) {
    Normalize(b.x, 1.0f);
    float gain = std::pow(10.0f, (kEffectLoudnessDb - eng::LoudnessDb(b.x, b.rate)) / 20.0f);
    // The peak is 1 after Normalize, so the gain is also the final peak and can be compared with
    // the ceiling directly. A clip measured at -8 dB gets -6 dB, a gain of about 0.5; one at -20
    // dB would need about 2 and is held at 0.89.
    gain = std::min(gain, kEffectPeakCeiling);
    for (float& v : b.x) v *= gain;
    return eng::AudioClip::FromSamples(std::move(name), b.rate, 1, std::move(b.x));
}

// ---- Effects --------------------------------------------------------------

eng::AudioClipPtr MakeClick() {
    Buffer b(0.04, SoundBank::kEffectRate, false);
    AddNote(b, 0, 0.004, 1900, 1.0f, {0.0008, 0.01, 0.2, 0.025}, {1, 0.2f, 0, 1.5f, 1.2f, 0.004f});
    AddNote(b, 0, 0.003, 620, 0.5f, {0.0008, 0.008, 0.1, 0.02}, {});
    return EffectClip("Button Click", b);
}

eng::AudioClipPtr MakePickup() {
    Buffer b(0.25, SoundBank::kEffectRate, false);
    const Timbre bell{1, 0.25f, 0.1f, 3.5f, 1.5f, 0.05f};
    AddNote(b, 0.0, 0.06, MidiHz(88), 0.8f, {0.003, 0.05, 0.4, 0.05}, bell);   // E6
    AddNote(b, 0.07, 0.08, MidiHz(95), 1.0f, {0.003, 0.06, 0.4, 0.09}, bell);  // B6
    return EffectClip("Pickup", b);
}

eng::AudioClipPtr MakeStart() {
    Buffer b(0.6, SoundBank::kEffectRate, false);
    const Timbre tone{1, 0.3f, 0.12f, 2, 1.2f, 0.08f};
    const int notes[] = {72, 76, 79, 84};  // C major, rising
    for (int i = 0; i < 4; ++i) {
        double at = 0.1 * i;
        // The last note is held longer to close the run. It starts at 0.3 s, and its gate of 0.12
        // and release of 0.16 end it at 0.58 s, inside the 0.6 s buffer; longer notes need a
        // longer buffer.
        double gate = i == 3 ? 0.12 : 0.08;
        AddNote(b, at, gate, MidiHz(notes[i]), 0.7f + 0.1f * i, {0.004, 0.06, 0.55, i == 3 ? 0.16 : 0.06}, tone);
    }
    return EffectClip("Starting", b);
}

eng::AudioClipPtr MakeCountdownBeep() {
    Buffer b(0.12, SoundBank::kEffectRate, false);
    AddNote(b, 0, 0.09, 880, 1.0f, {0.004, 0.02, 0.8, 0.025}, {1, 0, 0.2f, 1, 0.6f, 0.05f});
    return EffectClip("Countdown Beep", b);
}

eng::AudioClipPtr MakeLostEnemyHit() {
    Buffer b(0.9, SoundBank::kEffectRate, false);
    AddGlide(
        b, 0, 0.05, [](double t) { return 45 + 110 * std::exp(-t / 0.04); }, 1.0f, {0.002, 0.05, 0.6, 0.18}, 0.1f);
    // A fixed seed gives the same noise, and so the same clip, in every run.
    Rng rng{0xBADC0DEu};
    Buffer noise(0.12, b.rate, false);
    float smooth = 0;
    for (size_t i = 0; i < noise.x.size(); ++i) {
        double t = static_cast<double>(i) / b.rate;
        smooth += 0.15f * (rng.Signed() - smooth);  // a dull, low thump of noise
        noise.x[i] = static_cast<float>(0.9 * smooth * Onset(t) * std::exp(-t / 0.03) * Tail(t, 0.12));
    }
    // The noise shares b's rate and is shorter than b, so the index stays within both buffers.
    for (size_t i = 0; i < noise.x.size(); ++i) b.x[i] += noise.x[i];
    AddGlide(
        b, 0.12, 0.55, [](double t) { return 520 * std::pow(0.25, t / 0.7); }, 0.35f, {0.01, 0.1, 0.8, 0.2}, 0.5f);
    return EffectClip("Lost Enemy Hit", b);
}

eng::AudioClipPtr MakeLostSelfHit() {
    Buffer b(0.85, SoundBank::kEffectRate, false);
    // The pitch falls from 700 Hz towards 30% of that at 0.75 s, while a 9 Hz wobble swings it 12%
    // either way.
    AddGlide(
        b, 0, 0.7,
        [](double t) { return 700 * std::pow(0.3, t / 0.75) * (1 + 0.12 * std::sin(kTau * 9 * t)); }, 0.6f,
        {0.01, 0.05, 0.9, 0.14}, 0.7f);
    return EffectClip("Lost Self Hit", b);
}

eng::AudioClipPtr MakeLostTimeOut() {
    Buffer b(1.0, SoundBank::kEffectRate, false);
    const Timbre soft{1, 0.35f, 0.1f, 1, 0.8f, 0.2f};
    const int notes[] = {67, 64, 60};  // G, E, C: a slow fall home
    for (int i = 0; i < 3; ++i) {
        // The final note starts at 0.56 s and, with gate 0.32 and release 0.1, ends at 0.98 s,
        // just inside the one-second buffer.
        double gate = i == 2 ? 0.32 : 0.24;
        AddNote(b, 0.28 * i, gate, MidiHz(notes[i]), 0.8f, {0.015, 0.1, 0.6, i == 2 ? 0.1 : 0.06}, soft);
    }
    return EffectClip("Lost Time Out", b);
}

eng::AudioClipPtr MakeAchievementChime() {
    Buffer b(1.0, SoundBank::kEffectRate, false);
    const Timbre bell{1, 0.2f, 0.15f, 3.5f, 2.0f, 0.08f};
    const int notes[] = {84, 88, 91, 96, 100, 103, 108};  // a bright major run upward
    for (int i = 0; i < 7; ++i) {
        double at = 0.06 * i;
        // Starts are 0.06 s apart but each release is 0.04 s shorter than the one before, so the
        // notes die away close together, from 0.55 s for the first to 0.67 s for the last.
        AddNote(b, at, 0.05, MidiHz(notes[i]), 0.5f, {0.002, 0.04, 0.35, 0.5 - 0.04 * i}, bell);
    }
    // A soft chord underneath so the sparkle lands somewhere.
    for (int n : {72, 76, 79}) AddNote(b, 0.0, 0.45, MidiHz(n), 0.18f, {0.03, 0.2, 0.6, 0.5}, {1, 0.2f});
    return EffectClip("Achievement", b);
}

// ---- Music ----------------------------------------------------------------

struct TrackStyle {
    int root;  // MIDI note of the key's tonic, around middle C
    int bpm;
    int mode;  // index into kModes
};

// Semitones above the tonic for the seven degrees of one octave; DegreeSemis adds the octaves, so
// each row needs exactly seven entries.
constexpr int kModes[3][7] = {
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 4, 5, 7, 9, 10},  // mixolydian: major with a relaxed seventh
    {0, 2, 3, 5, 7, 9, 10},  // dorian: minor but still light
};

// Level tracks 0..8, then the menu track.
constexpr TrackStyle kStyles[SoundBank::kLevelTracks + 1] = {
    {60, 112, 0}, {62, 118, 1}, {65, 104, 0}, {57, 108, 2}, {67, 122, 0},
    {63, 100, 1}, {64, 116, 0}, {58, 110, 2}, {61, 124, 0}, {60, 92, 0},
};

// Chord roots as scale degrees counted from 0, one a bar: {0, 4, 5, 3} in major is I, V, vi, IV.
constexpr int kProgressions[][4] = {
    {0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 5, 4}, {5, 3, 0, 4}, {0, 2, 3, 4}, {0, 3, 0, 4}, {3, 4, 2, 5}, {0, 1, 3, 4},
};

// Eight eighth-note slots a bar: 'x' starts a note, '-' holds it, '.' rests.
constexpr const char* kMelodyRhythms[] = {"x.x.xx-.", "x-x-x.x.", "x..xx.x.", "x-.xx-x.", "xx.x.xx.", "x-x.x-..",
                                          ".xx.x.x-", "x.xxx-.."};
// Bass: 'R' root, 'F' fifth, 'O' octave, '-' hold, '.' rest.
constexpr const char* kBassPatterns[] = {"R-.RF-.F", "R.RRF.FO", "R---F---", "R.OR.FR.", "R-RFO-F."};
// Sixteen steps a bar.
constexpr const char* kKicks[] = {"x.......x.......", "x.....x.x.......", "x...x...x...x...", "x......xx.x....."};
constexpr const char* kSnares[] = {"....x.......x...", "....x.......x..x", "....x..x....x..."};
constexpr const char* kHats[] = {"x.x.x.x.x.x.x.x.", "..x...x...x...x.", "xxx.xxx.xxx.xxx.", "x.xxx.xxx.xxx.xx"};

// Each call takes one draw from rng, and N follows the table, so adding an entry to a table can
// change the tracks that existing seeds produce.
template <class T, size_t N>
const T& Pick(const T (&table)[N], Rng& rng) {
    return table[rng.Below(static_cast<int>(N))];
}

// Semitones above the tonic of scale degree `d` (any integer).
int DegreeSemis(const int* scale, int d) {
    // Division rounds down for negative degrees too, which keeps the index in 0..6. In major, d =
    // -1 gives octave -1 and index 6, so 11 - 12 = -1; d = 9 gives octave 1 and index 2, so 4 + 12
    // = 16.
    int oct = d >= 0 ? d / 7 : -((-d + 6) / 7);
    return scale[d - oct * 7] + 12 * oct;
}

// The bar grid of a track. Whole samples a beat, so every bar line, the loop
// point included, falls on an exact sample.
struct TrackShape {
    long bar;  // frames
    int bars;
    size_t Frames() const { return static_cast<size_t>(bar) * static_cast<size_t>(bars); }
};

TrackShape ShapeOf(const TrackStyle& style) {
    // Rounding happens once, on the beat, and the bar is four of those beats, so no error builds
    // up along the track.
    const long beat = std::lround(SoundBank::kMusicRate * 60.0 / style.bpm);
    const long bar = beat * 4;
    const double barSeconds = static_cast<double>(bar) / SoundBank::kMusicRate;
    int bars = static_cast<int>(std::ceil(SoundBank::kMinLoopSeconds / barSeconds));
    // Rounds up to a multiple of four: 13 bars become 16, and 12 stay 12.
    bars = (bars + 3) / 4 * 4;  // whole passes of the progression
    return {bar, bars};
}

// Composes the track and renders it into `pcm`, ShapeOf(style).Frames() samples.
void RenderTrack(const TrackStyle& style, uint32_t seed, std::vector<int16_t>& pcm) {
    // One generator serves the whole track, the drum noise included, so the order of the draws is
    // part of the composition. Adding, removing or moving a draw changes everything that follows
    // it for every seed.
    Rng rng{seed};
    const int* scale = kModes[style.mode];
    const int rate = SoundBank::kMusicRate;
    const TrackShape shape = ShapeOf(style);
    const int bars = shape.bars;
    const double barSeconds = static_cast<double>(shape.bar) / rate;
    Buffer b(shape.Frames(), rate, true);
    const double eighth = barSeconds / 8;
    const double sixteenth = barSeconds / 16;

    const int* progression = Pick(kProgressions, rng);
    const char* bassPattern = Pick(kBassPatterns, rng);
    const char* kick = Pick(kKicks, rng);
    const char* snare = Pick(kSnares, rng);
    const char* hat = Pick(kHats, rng);
    const bool stabs = rng.Below(2) == 0;

    const Timbre lead{1, 0.15f, 0.05f, static_cast<float>(1 + rng.Below(3)), 1.0f + 0.4f * rng.Below(3), 0.15f};
    const Adsr leadEnv{0.006, 0.12, 0.55, 0.07};
    const Timbre bassTone{1, 0.35f, 0.12f, 1, 0.6f, 0.08f};
    const Adsr bassEnv{0.005, 0.1, 0.7, 0.03};
    const Timbre padTone{1, 0.12f, 0.04f};
    const Adsr padEnv{0.12, 0.3, 0.7, 0.3};
    const Timbre stabTone{1, 0.25f, 0.1f, 2, 0.8f, 0.03f};
    const Adsr stabEnv{0.004, 0.05, 0.3, 0.05};

    // An eight-bar melody: slots of (degree or rest, length in eighths).
    struct Note {
        int bar, slot, length, degree;
    };
    std::vector<Note> phrase;
    // The melody starts from degree 2 or 4, the third or the fifth of the scale.
    int degree = 2 + 2 * rng.Below(2);
    for (int pb = 0; pb < 8; ++pb) {
        const int chord = progression[pb % 4];
        const char* rhythm = Pick(kMelodyRhythms, rng);
        // The pick above is still drawn for this bar although its result is replaced. The fixed
        // rhythm gives notes at slots 0, 2 and 4, the last one held for four slots.
        if (pb == 7) rhythm = "x-x-x---";  // the phrase ends settled
        for (int s = 0; s < 8; ++s) {
            if (rhythm[s] != 'x') continue;
            int length = 1;
            while (s + length < 8 && rhythm[s + length] == '-') ++length;
            if (s % 4 == 0) {
                // Strong slots land on the nearest chord tone.
                int best = degree, bestDist = 99;
                for (int c = chord - 7; c <= chord + 14; ++c) {
                    // Adding 7 before the second modulo keeps the result in 0..6 for degrees below
                    // the chord root. Offsets 0, 2 and 4 are the chord's root, third and fifth.
                    int inChord = ((c - chord) % 7 + 7) % 7;
                    if (inChord != 0 && inChord != 2 && inChord != 4) continue;
                    // Distance counts double and the draw adds 0 to 2, so chance mainly settles
                    // equal distances. With chord 0 and degree 3, tones 2 and 4 both cost 2 to 4
                    // and either may win; from degree 2 the melody stays, since the next tones
                    // cost at least 4.
                    int dist = std::abs(c - degree) * 2 + rng.Below(3);
                    if (dist < bestDist) bestDist = dist, best = c;
                }
                degree = best;
            } else {
                // Repeated entries are weights: one step down or up comes up twice as often as a
                // leap of two or a repeated note.
                const int steps[] = {-2, -1, -1, 1, 1, 2, 0};
                degree += Pick(steps, rng);
            }
            // Goes to whichever tonic is on the melody's side: degree 5 becomes 7, degree 3
            // becomes 0.
            if (pb == 7 && s == 4) degree = 7 * (degree >= 4 ? 1 : 0);  // home on the tonic
            // Holds the melody between one degree below the tonic and two above its octave, so the
            // random steps cannot wander off.
            degree = std::clamp(degree, -1, 9);
            phrase.push_back({pb, s, length, degree});
        }
    }

    // The chords repeat every four bars and the melody every eight, so each phrase passes over the
    // progression twice.
    for (int bi = 0; bi < bars; ++bi) {
        const double at = bi * barSeconds;
        const int chord = progression[bi % 4];
        const int rootSemis = DegreeSemis(scale, chord);

        for (const Note& n : phrase) {
            if (n.bar != bi % 8) continue;
            double start = at + n.slot * eighth;
            // Sounding for 85% of the written length leaves a short gap that separates repeated
            // notes.
            double gate = n.length * eighth * 0.85;
            double hz = MidiHz(style.root + 12 + DegreeSemis(scale, n.degree));
            AddNote(b, start, gate, hz, 0.2f, leadEnv, lead);
            AddNote(b, start + 3 * eighth, gate, hz, 0.07f, leadEnv, lead);  // a soft echo, wrapping at the end
        }

        for (int s = 0; s < 8; ++s) {
            char c = bassPattern[s];
            // A hold is already counted in the length of the note before it, so it starts nothing
            // here.
            if (c == '.' || c == '-') continue;
            int length = 1;
            while (s + length < 8 && bassPattern[s + length] == '-') ++length;
            // The 'F' case cancels rootSemis and uses the fifth of the chord within the mode,
            // which is not always 7 semitones up: for chord 2 in mixolydian the root is 4 and the
            // fifth 10, only 6 apart.
            int semis = rootSemis + (c == 'F' ? DegreeSemis(scale, chord + 4) - rootSemis : 0) + (c == 'O' ? 12 : 0);
            // The bass sits two octaves below the key's root and the chords at the root, while the
            // melody is an octave above, which keeps the parts out of each other's range.
            AddNote(b, at + s * eighth, length * eighth * 0.8, MidiHz(style.root - 24 + semis), 0.3f, bassEnv,
                    bassTone);
        }

        for (int k = 0; k < 3; ++k) {
            // Stacking every second degree on the chord root builds the triad: chord 3 uses
            // degrees 3, 5 and 7.
            double hz = MidiHz(style.root + DegreeSemis(scale, chord + 2 * k));
            if (stabs) {
                // Odd eighth slots are the off-beats, so the stabs fall between the beats.
                for (int s = 1; s < 8; s += 2) AddNote(b, at + s * eighth, eighth * 0.3, hz, 0.045f, stabEnv, stabTone);
            } else {
                AddNote(b, at, barSeconds * 0.9, hz, 0.05f, padEnv, padTone);
            }
        }

        // The drum strings are indexed without a length check, so each table entry must hold at
        // least 16 characters; the rhythm and bass strings need 8 in the same way.
        for (int s = 0; s < 16; ++s) {
            double t = at + s * sixteenth;
            if (kick[s] == 'x') AddKick(b, t, 0.5f);
            if (snare[s] == 'x') AddSnare(b, t, 0.22f, rng);
            if (hat[s] == 'x') AddHat(b, t, s % 4 == 0 ? 0.09f : 0.06f, rng);
        }
    }

    // The parts are simply summed, so the level is brought down only once the whole mix is there.
    Normalize(b.x, 0.85f);
    pcm.resize(b.x.size());
    // The cast cuts towards zero, so half a step is added away from zero first to round to the
    // nearest value. A peak of 0.85 becomes 27852, well within 16 bits.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(b.x[i] * 32767.0f + (b.x[i] < 0 ? -0.5f : 0.5f));
}

eng::AudioClipPtr ComposeTrack(std::string name, const TrackStyle& style, uint32_t seed, SoundBank::Synthesis when) {
    if (when == SoundBank::Synthesis::Deferred) {
        // The frame count is announced before anything is rendered, so it must match what
        // RenderTrack writes; both take it from ShapeOf. Style and seed are captured by value
        // because the synthesis can run after this call has returned.
        return eng::AudioClip::Deferred(std::move(name), ShapeOf(style).Frames(), SoundBank::kMusicRate, 1,
                                        eng::AudioClip::Int16Synthesis([style, seed](std::vector<int16_t>& pcm) {
                                            RenderTrack(style, seed, pcm);
                                        }));
    }
    std::vector<int16_t> pcm;
    RenderTrack(style, seed, pcm);
    return eng::AudioClip::FromSamples(std::move(name), SoundBank::kMusicRate, 1, std::move(pcm));
}

}  // namespace

// An index outside the level tracks gives a null clip. The seed uses index + 1, so track 0 does
// not get seed 0, and the unsigned product wraps harmlessly: index 1 gives 0x3C6EF372. Deferred or
// not, the same index renders the same samples.
eng::AudioClipPtr SoundBank::LevelTrack(int index, Synthesis when) {
    if (index < 0 || index >= kLevelTracks) return nullptr;
    return ComposeTrack("Level Music " + std::to_string(index), kStyles[index],
                        0x9E3779B9u * static_cast<uint32_t>(index + 1), when);
}

SoundBank SoundBank::Build() {
    SoundBank bank;
    bank.buttonClick = MakeClick();
    bank.pickup = MakePickup();
    bank.start = MakeStart();
    bank.countdownBeep = MakeCountdownBeep();
    bank.lostEnemyHit = MakeLostEnemyHit();
    bank.lostSelfHit = MakeLostSelfHit();
    bank.lostTimeOut = MakeLostTimeOut();
    bank.achievementChime = MakeAchievementChime();
    // Each track waits for its first play (a level's for its level); a run
    // with the silent backend renders none.
    for (int i = 0; i < kLevelTracks; ++i) bank.levelMusic.push_back(LevelTrack(i, Synthesis::Deferred));
    // The menu's style is the extra entry after the level tracks, at index kLevelTracks.
    bank.menuMusic = ComposeTrack("Menu Music", kStyles[kLevelTracks], 0x5EEDF00Du, Synthesis::Deferred);
    return bank;
}

const SoundBank& SoundBank::Get() {
    // Built on the first call and kept for the rest of the program, so all callers share one set
    // of clips.
    static const SoundBank bank = Build();
    return bank;
}

std::vector<eng::AudioClipPtr> SoundBank::Clips() const {
    std::vector<eng::AudioClipPtr> all = {buttonClick, pickup,      start,       countdownBeep,    lostEnemyHit,
                                          lostSelfHit, lostTimeOut, achievementChime, menuMusic};
    // Level tracks come last, in index order, after the eight effects and the menu track.
    all.insert(all.end(), levelMusic.begin(), levelMusic.end());
    return all;
}

void SoundBank::FillController(AudioController& controller) const {
    // The order matters: PlayBackgroundMusic uses its index straight into this list. The
    // achievement chime is not passed on, as the controller has no field for it.
    controller._backgroundMusic = levelMusic;
    controller._mainMenuMusic = menuMusic;
    controller._buttonClickSoundEffect = buttonClick;
    controller._pickupSoundEffect = pickup;
    controller._startingSoundEffect = start;
    controller._endCountdownEffect = countdownBeep;
    controller._lostEnemyHit = lostEnemyHit;
    controller._lostSelfHit = lostSelfHit;
    controller._lostTimeOut = lostTimeOut;
}

}  // namespace tarrowin
