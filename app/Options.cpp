/*
 * Turns the command line into an Options value and builds the help text. ParseOptions walks the
 * arguments once from left to right, passes values to small checking helpers, and stops at the
 * first argument it refuses. Rules that join two options are tested only after that walk, so
 * options may come in any order. Nothing is printed here: a failure comes back as a non-empty
 * error, and the options beside it are then only partly filled in.
 */
#include "app/Options.h"

#include "engine/services/HttpClient.h"
#include "game/scenes/DailyRun.h"

#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tarrowin::app {
namespace {
// Accepts the text only when all of it is a number: from_chars stops at the first character that
// does not fit, so "12x" leaves r.ptr short of the end and fails. Empty text, a leading space or
// plus sign, and a value too large for T fail as well, as does a minus sign when T is unsigned. A
// failed call may still have changed out: "12x" writes 12.
template <class T> bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

bool ParseFloat(const std::string& text, float& out) {
    // from_chars for floats is not in every standard library we build with,
    // and strtof, unlike stof, never throws (the browser build cannot catch).
    if (text.empty()) return false;
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an ERANGE left by an
    // earlier call would make a good number fail.
    errno = 0;
    out = std::strtof(text.c_str(), &end);
    // "1.5s" fails because end stops at the s, and "1e50" fails with ERANGE. The isfinite test
    // refuses "nan" and "inf", which strtof does read; a NaN would slip through the callers' range
    // tests, since comparing it with < or > is false.
    return errno != ERANGE && end == text.c_str() + text.size() && std::isfinite(out);
}

// The window and frame limits are also typed out in HelpText and in the error messages of
// ParseOptions; change them together.
constexpr int kMinWindowSide = 64;
// Bounds that keep a headless run finite and its frame counts in range:
// ten million frames are 46 hours of play at 60 a second.
constexpr int kMaxFrames = 10000000;
// Typed as a float so that "0.0001" on the command line parses to this same value and passes the <
// test in ParseOptions.
constexpr float kMinFrameDt = 0.0001f;
constexpr int kMaxWindowSide = 8192;

// "1280x720": two whole numbers around an x.
bool ParseSize(const std::string& text, int& width, int& height) {
    // The first x splits the text: "1280x720" gives 1280 and 720, while "1280x720x2" leaves
    // "720x2" for the height, which ParseNumber refuses.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    // The range tests run only once both numbers have parsed. Width may already be written when
    // the height fails, so a false result says nothing about the two outputs.
    return ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height) &&
           width >= kMinWindowSide && width <= kMaxWindowSide && height >= kMinWindowSide &&
           height <= kMaxWindowSide;
}

bool EndsWithPng(const std::string& path) {
    // Refuses a bare ".png", and keeps the unsigned size() - 4 below from wrapping round on
    // shorter text.
    if (path.size() <= 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // Lower-cases the copy so that "shot.PNG" passes. The cast matters because tolower is
    // undefined for negative values, which a char above 0x7f can be.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}
// A label of a local profile: it is written into the boards file and shown.
bool IsProfileName(const std::string& name) {
    // The length is counted in bytes. Bytes from 0x80 up are accepted, so UTF-8 names pass;
    // without the unsigned cast below they could be negative and be refused as control characters.
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}
}  // namespace

// Adjacent literals join into one string. The defaults shown (600 frames, 1/60, 8 seconds, "Local
// Player") are copies of the initial values in Options and have to follow them.
std::string HelpText() {
    return "Usage: tarrowin [options]\n"
           "\n"
           "Without --headless the game opens a window and needs a display (X11 or Wayland).\n"
           "\n"
           "  --headless          run without a window, sound device or GPU\n"
           "  --windowed WxH      window size in screen coordinates, each 64-8192 (e.g. 1280x720)\n"
           "  --fullscreen        start fullscreen on the primary monitor\n"
           "  --screenshot FILE   save one frame to FILE (.png), rendered at a fixed frame step\n"
           "                      (--frame-dt) so the picture is repeatable\n"
           "  --at SECONDS        with --screenshot: game time from the start to the picture (default 8)\n"
           "  --profile           print frame-time statistics at exit\n"
           "  --diagnostics       diagnostic aids: a frame-rate counter in the corner and the journal's\n"
           "                      test keys (Q, L, P add progress, U reveals, S saves)\n"
           "  --shade-per-pixel   light and fog the world per pixel, the reference the game's\n"
           "                      per-vertex shading is checked against (for measuring)\n"
           "  --frames N          headless: number of frame ticks to run, up to 10000000 (default 600)\n"
           "  --frame-dt SECONDS  duration of one frame tick, 0.0001-1, headless or with --screenshot\n"
           "                      (default 1/60)\n"
           "  --seed S            seed the random source so a run can be replayed\n"
           "  --data-dir DIR      folder for saves and settings\n"
           "                      (default $XDG_DATA_HOME/tarrowin, else ~/.local/share/tarrowin)\n"
           "  --level N           start level N (1-8) the way the menu does (loading pass, countdown);\n"
           "                      headless, all plays the levels in turn, one run each\n"
           "  --daily YYYY-MM-DD  play that day's daily run (its level and world, the same for everyone)\n"
           "  --autopilot         the code player steers (headless level runs)\n"
           "  --runs K            with --level: play K runs, restarting after each game over\n"
           "  --report json       with --level: print one JSON object per run; with --input: the\n"
           "                      final state (scene, balance, look, best times, volumes, steering)\n"
           "  --state-hash        with --report json: each run's state fingerprints, one per 600 ticks\n"
           "  --input FILE        replay a JSON list of timed events (actions, keys, pointer, select);\n"
           "                      the run ends at the last event plus --frames frames\n"
           "  --player NAME       local games-service profile that signs in (default \"Local Player\")\n"
           "  --sign-in-fails     the local games service refuses every sign-in\n"
           "  --scores URL        the scores server to sign in to and post to (http://host:port), or\n"
           "                      off for the boards on this device only (default: data/services.json)\n"
           "  --quiet             log warnings and errors only\n"
           "  --help              show this help\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // The default of screenshotAt is itself a valid time, so the value cannot show whether --at
    // was given; this flag can.
    bool atGiven = false;
    bool levelGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value of the current option, whatever it looks like: in
        // "--frames -5" the "-5" is consumed here and then refused by the range test. When nothing
        // follows, it sets the error and the caller's break leaves the argument loop.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            // Moving i on keeps the loop from reading the value as an option. The reference a
            // still names the option itself.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Only sets a flag: parsing goes on, so a bad option after --help still yields an
            // error.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--profile") {
            o.profile = true;
        } else if (a == "--diagnostics") {
            o.diagnostics = true;
        } else if (a == "--state-hash") {
            o.stateHash = true;
        } else if (a == "--sign-in-fails") {
            o.signInFails = true;
        } else if (a == "--player") {
            if (!value(v)) break;
            if (!IsProfileName(v)) {
                r.error = "--player takes a name of 1 to 32 printable characters (got '" + v + "')";
                break;
            }
            o.player = v;
        } else if (a == "--scores") {
            if (!value(v)) break;
            if (v != "off" && !eng::services::IsHttpUrl(v)) {
                r.error = "--scores takes an http:// or https:// address, or off (got '" + v + "')";
                break;
            }
            // An engaged but empty optional means no server, which is different from leaving
            // scores unset.
            o.scores = v == "off" ? std::string() : v;
        } else if (a == "--shade-per-pixel") {
            o.shadePerPixel = true;
        } else if (a == "--windowed") {
            if (!value(v)) break;
            if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
                // ParseSize may have stored one side before it failed. Zero is the "not given"
                // value that the --fullscreen check relies on.
                o.windowWidth = o.windowHeight = 0;
                r.error = "--windowed takes a size WxH, each from 64 to 8192 (got '" + v + "')";
                break;
            }
        } else if (a == "--screenshot") {
            if (!value(v)) break;
            if (!EndsWithPng(v)) {
                r.error = "--screenshot takes a .png file path (got '" + v + "')";
                break;
            }
            o.screenshot = v;
        } else if (a == "--at") {
            atGiven = true;
            if (!value(v)) break;
            if (!ParseFloat(v, o.screenshotAt) || o.screenshotAt < 0 || o.screenshotAt > 3600) {
                r.error = "--at takes seconds from 0 to 3600 (got '" + v + "')";
                break;
            }
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--runs") {
            if (!value(v)) break;
            if (!ParseNumber(v, o.runs) || o.runs < 1 || o.runs > 100000) {
                r.error = "--runs takes a count from 1 to 100000 (got '" + v + "')";
                break;
            }
        } else if (a == "--report") {
            if (!value(v)) break;
            if (v != "json") {
                r.error = "--report takes json (got '" + v + "')";
                break;
            }
            o.reportJson = true;
        } else if (a == "--input") {
            if (!value(v)) break;
            // An empty inputFile means no journey, so an empty value would otherwise be ignored
            // without a word.
            if (v.empty()) {
                r.error = "--input needs a file";
                break;
            }
            o.inputFile = v;
        } else if (a == "--frames") {
            o.framesGiven = true;
            if (!value(v)) break;
            if (!ParseNumber(v, o.frames) || o.frames < 0 || o.frames > kMaxFrames) {
                r.error = "--frames takes a whole number of frames from 0 to 10000000 (got '" + v + "')";
                break;
            }
        } else if (a == "--frame-dt") {
            if (!value(v)) break;
            if (!ParseFloat(v, o.frameDt) || o.frameDt < kMinFrameDt || o.frameDt > 1) {
                r.error = "--frame-dt takes seconds from 0.0001 to 1 (got '" + v + "')";
                break;
            }
        } else if (a == "--seed") {
            if (!value(v)) break;
            // Parsed into a plain integer first, so the optional becomes engaged only after the
            // whole text was accepted. "-1" is refused because the type is unsigned.
            uint64_t s;
            if (!ParseNumber(v, s)) {
                r.error = "--seed takes a whole number (got '" + v + "')";
                break;
            }
            o.seed = s;
        } else if (a == "--data-dir") {
            if (!value(v)) break;
            // An empty dataDir selects the default folder, so accepting one here would quietly
            // send saves there.
            if (v.empty()) {
                r.error = "--data-dir needs a folder";
                break;
            }
            o.dataDir = v;
        } else if (a == "--daily") {
            if (!value(v)) break;
            // An unengaged result marks a day that was refused; the text itself stays in v for the
            // message.
            o.daily = daily::ParseDate(v);
            if (!o.daily) {
                r.error = "--daily takes a day as YYYY-MM-DD from 2000-01-01 (got '" + v + "')";
                break;
            }
        } else if (a == "--level") {
            if (!value(v)) break;
            levelGiven = true;
            if (v == "all") {
                // Sets a real level number as well, so code that reads only level starts with the
                // first one.
                o.level = 1;
                o.allLevels = true;
            } else if (!ParseNumber(v, o.level) || o.level < 1 || o.level > 8) {
                r.error = "--level takes a level number from 1 to 8, or all (got '" + v + "')";
                break;
            }
        } else {
            r.error = "unknown option '" + a + "' (see --help)";
            break;
        }
    }
    // Returns before the combined checks, which could otherwise replace the first error with a
    // less useful one.
    if (!r.error.empty()) return r;
    if (o.daily && levelGiven) {
        r.error = "--daily picks its own level; it cannot be used with --level";
        return r;
    }
    // Runs after the conflict check, so it cannot overwrite a level the user chose. The index is
    // moved up by one to match --level: index 0 becomes level 1.
    if (o.daily) o.level = daily::LevelIndex(*o.daily) + 1;
    // Only the first conflict found is reported. A windowWidth above 0 proves --windowed was
    // given, since accepted sizes start at 64.
    if (atGiven && o.screenshot.empty()) r.error = "--at is only used with --screenshot";
    else if (o.fullscreen && o.windowWidth > 0) r.error = "--windowed and --fullscreen cannot be used together";
    else if (o.allLevels && !o.headless) r.error = "--level all is for headless runs";
    else if (o.headless && !o.screenshot.empty()) r.error = "--screenshot needs a window; it cannot be used with --headless";
    return r;
}

}  // namespace tarrowin::app
