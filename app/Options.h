#pragma once
// The command line of the tarrowin executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/scenes/DailyRun.h"

namespace tarrowin::app {

struct Options {
    bool help = false;
    bool headless = false;
    int frames = 600;
    float frameDt = 1.0f / 60.0f;
    std::optional<uint64_t> seed;
    std::string dataDir;  // empty: the default data folder
    int level = -1;       // build index of a level to start, -1: the menu
    std::optional<daily::Date> daily;  // --daily: that day's run (level set from it)
    bool allLevels = false;  // --level all: headless runs go through every level in turn (level is 1)
    bool quiet = false;
    bool autopilot = false;  // the code player steers
    int runs = 1;            // with --level: runs to play, restarting after each game over
    bool reportJson = false; // one JSON object per run on standard output
    bool framesGiven = false;
    int windowWidth = 0, windowHeight = 0;  // screen coordinates; 0: the default size
    bool fullscreen = false;
    std::string screenshot;   // a PNG to save; empty: none
    float screenshotAt = 8;   // seconds of game time after the start when the picture is taken
    bool profile = false;     // print frame-time statistics at exit
    bool stateHash = false;   // with --report json: the state fingerprints of each run
    std::string player = "Local Player";  // the local games-service profile that signs in
    bool signInFails = false;             // the local games service refuses every sign-in
    std::optional<std::string> scores;    // the scores server's address; "" for none; unset: data/services.json's
    bool shadePerPixel = false;  // the reference shading, for measuring
    bool diagnostics = false;    // diagnostic aids: the frame-rate counter, the journal's test keys
    std::string inputFile;    // a scripted journey to replay; empty: none
};

struct ParseResult {
    Options options;
    std::string error;  // empty on success
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace tarrowin::app
