#pragma once
// One run of a level as the menu starts it: a fresh loading pass, the reload,
// the countdown, then play until game over, with what happened in it. On a
// first launch it turns the help's pages with a key, as a player would.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Runtime;
}

namespace tarrowin {

struct RunReport {
    bool ended = false;      // false: the frame cap came first
    std::string reason;      // TIMEOUT, ENEMY_COLLISION, SELF_COLLISION
    float totalTime = 0;     // the clock's time survived
    int pickups = 0;         // pickups taken (the coins they paid)
    int pieces = 0;          // body pieces behind the head at the end
    int startPieces = 0;
    float distance = 0;      // world units the head travelled while playing
    int originShifts = 0;
    int noiseOffset = 0;     // the play pass's
    bool newHighscore = false;
    int balance = 0;         // the coins held after the run
    bool saved = false;      // everything the run won reached the disk
    long frames = 0;
    std::vector<uint64_t> stateHashes;  // StateHash every kStateHashInterval ticks of the run
};

// The scenes must be registered and a scene loaded (the menu). Ticks `rt`
// with frames of `dt` seconds, at most `frameCap` of them.
RunReport PlayLevelRun(eng::Runtime& rt, int levelIndex, float dt, long frameCap);

}  // namespace tarrowin
