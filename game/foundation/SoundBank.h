#pragma once
// Every sound the player hears, synthesised in code: the short effects, a
// looping music track per level and the menu's track. Each clip is a pure
// function of fixed seeds, so every launch sounds the same. Playback is not
// here: AudioController plays what FillController hands it.
//
// Music is mono 22050 Hz 16-bit to keep memory small; every track is a whole
// number of bars whose notes wrap around the loop point, so the end of the
// clip runs straight into its start without a fade or a click. The music
// tracks are deferred clips: building the bank costs only the effects, and
// a track is rendered when first sampled (when a device backend uploads it
// for its first play; the web page holds that until its first frame, and
// the silent backend of a headless run never does).
#include <vector>

#include "engine/audio/AudioClip.h"

namespace tarrowin {

class AudioController;

struct SoundBank {
    static constexpr int kLevelTracks = 9;  // one per level index plus one more
    static constexpr int kMusicRate = 22050;
    static constexpr int kEffectRate = 44100;
    static constexpr float kMinLoopSeconds = 30.0f;

    enum class Synthesis { Deferred, Immediate };

    // The shared bank, built on first use.
    static const SoundBank& Get();
    // A freshly built bank; Get() keeps one of these.
    static SoundBank Build();
    // Level track `index` (0 .. kLevelTracks - 1) alone, rendered now or on
    // first read; the same samples either way. Null for any other index.
    static eng::AudioClipPtr LevelTrack(int index, Synthesis when);

    eng::AudioClipPtr buttonClick, pickup, start, countdownBeep, lostEnemyHit, lostSelfHit, lostTimeOut,
        achievementChime, menuMusic;
    std::vector<eng::AudioClipPtr> levelMusic;

    // Every clip: the effects, the menu's track, then the level tracks.
    std::vector<eng::AudioClipPtr> Clips() const;

    // Sets every clip field of the controller (the achievement chime has no
    // field there; whoever shows achievements plays it).
    void FillController(AudioController& controller) const;
};

}  // namespace tarrowin
