#include "app/Options.h"

#include <charconv>
#include <cmath>

namespace tarrowin::app {
namespace {
template <class T> bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

bool ParseFloat(const std::string& text, float& out) {
    // from_chars for floats is not in every standard library we build with.
    try {
        size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
}  // namespace

std::string HelpText() {
    return "Usage: tarrowin [options]\n"
           "\n"
           "  --headless          run without a window, sound device or GPU\n"
           "  --frames N          headless: number of frame ticks to run (default 600)\n"
           "  --frame-dt SECONDS  headless: duration of one frame tick (default 1/60)\n"
           "  --seed S            seed the random source so a run can be replayed\n"
           "  --data-dir DIR      folder for saves and settings\n"
           "                      (default $XDG_DATA_HOME/tarrowin, else ~/.local/share/tarrowin)\n"
           "  --level N           start level N (1-8) the way the menu does (loading pass, countdown)\n"
           "  --autopilot         the code player steers (headless level runs)\n"
           "  --runs K            with --level: play K runs, restarting after each game over\n"
           "  --report json       with --level: print one JSON object per run\n"
           "  --quiet             log warnings and errors only\n"
           "  --help              show this help\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--quiet") {
            o.quiet = true;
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
        } else if (a == "--frames") {
            o.framesGiven = true;
            if (!value(v)) break;
            if (!ParseNumber(v, o.frames) || o.frames < 0) {
                r.error = "--frames takes a whole number of frames, 0 or more (got '" + v + "')";
                break;
            }
        } else if (a == "--frame-dt") {
            if (!value(v)) break;
            if (!ParseFloat(v, o.frameDt) || o.frameDt <= 0 || o.frameDt > 1) {
                r.error = "--frame-dt takes seconds above 0 and at most 1 (got '" + v + "')";
                break;
            }
        } else if (a == "--seed") {
            if (!value(v)) break;
            uint64_t s;
            if (!ParseNumber(v, s)) {
                r.error = "--seed takes a whole number (got '" + v + "')";
                break;
            }
            o.seed = s;
        } else if (a == "--data-dir") {
            if (!value(v)) break;
            if (v.empty()) {
                r.error = "--data-dir needs a folder";
                break;
            }
            o.dataDir = v;
        } else if (a == "--level") {
            if (!value(v)) break;
            if (!ParseNumber(v, o.level) || o.level < 1 || o.level > 8) {
                r.error = "--level takes a level number from 1 to 8 (got '" + v + "')";
                break;
            }
        } else {
            r.error = "unknown option '" + a + "' (see --help)";
            break;
        }
    }
    return r;
}

}  // namespace tarrowin::app
