/*
 * Reads the options of the `world` command, classifies chunks with a copy of a template's
 * ChunkGenerator and reports the result as a text map, JSON, composition figures or a PNG.
 * ParseTool fills a ToolOptions, and RunWorldTool then picks the template, publishes a
 * WorldObjects and a MapGenerator through their Instance pointers and hands over to one of the
 * printers. The printers work on a Classified, which Classify refills for each chunk. Both
 * Instance pointers must be set before the first Classify and are reset before the locals behind
 * them go.
 */
#include "app/WorldTool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "game/world/BlockType.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/MapGenerator.h"
#include "game/world/WorldObjects.h"
#include "game/world/content/WorldContent.h"

namespace tarrowin::app {
namespace {

// The defaults stand for options that are not given. An empty templateName or png means "not
// given", which is why ParseTool refuses empty values for them. The corners in area are inclusive,
// so the default -1,-1,1,1 is 3 x 3 = 9 chunks.
struct ToolOptions {
    int offset = 10000;
    int chunkX = 0, chunkY = 0;
    bool json = false;
    bool stats = false;
    int chunks = 100;
    std::string templateName;
    std::vector<std::pair<int, int>> taken;
    std::string png;
    int area[4] = {-1, -1, 1, 1};
    bool help = false;
};

// Chunk and cell coordinates and noise offsets stay where cell arithmetic
// (chunk * 15 + cell + offset) cannot overflow.
constexpr int kMaxChunkCoordinate = 10000000;
// With both limits reached the sum is 10000000 * 15 + 14 + 1000000000 = 1150000014, still below
// the int maximum of 2147483647. ParseTool's messages spell both limits out, so they change
// together.
constexpr int kMaxOffset = 1000000000;

// Both limits are inclusive. It reads all `count` values, so callers run it only after ParseInts
// has succeeded.
bool InChunkRange(const int* v, int count) {
    for (int i = 0; i < count; ++i)
        if (v[i] < -kMaxChunkCoordinate || v[i] > kMaxChunkCoordinate) return false;
    return true;
}

// Accepts a string only if the number reaches its very end: "12x" stops after 2 of 3 characters
// and is refused. `out` is left alone on failure.
bool ParseInt(const std::string& s, int& out) {
    try {
        size_t used = 0;
        long v = std::stol(s, &used);
        // Where long has 64 bits, stol accepts values an int cannot hold, so the range is tested
        // before the cast.
        if (used != s.size() || v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
        return true;
    } catch (...) {
        // stol throws both for text without a number, the empty string included, and for a value
        // beyond long; either is just a bad number here.
        return false;
    }
}

// "a,b,c" into ints; false unless exactly `count` of them.
bool ParseInts(const std::string& s, int* out, int count) {
    std::stringstream ss(s);
    std::string part;
    int n = 0;
    while (std::getline(ss, part, ',')) {
        // The count is tested first, so a surplus part never writes past the end of `out`. An
        // empty part, as in "1,,2", fails in ParseInt. Parts before a bad one have already been
        // stored, so `out` is meaningful only when the result is true.
        if (n >= count || !ParseInt(part, out[n])) return false;
        ++n;
    }
    return n == count;
}

// Returns an empty string on success, otherwise the message for the first bad argument. A repeated
// option overwrites the earlier value, except --taken, which adds to the list. --help does not
// stop the parsing, so a bad option after it is still an error.
std::string ParseTool(const std::vector<std::string>& args, ToolOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on to the value, so the loop does not read it as an option. The value is taken
        // whatever it looks like, which lets negative numbers such as "-5" through.
        auto next = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--json") o.json = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--offset") {
            if (!next(v) || !ParseInt(v, o.offset) || o.offset < -kMaxOffset || o.offset > kMaxOffset)
                return "--offset takes a whole number from -1000000000 to 1000000000";
        } else if (a == "--chunk") {
            int xy[2];
            // The order of the tests matters: xy has no initial value, and InChunkRange may read
            // it only once ParseInts has filled both entries.
            if (!next(v) || !ParseInts(v, xy, 2) || !InChunkRange(xy, 2))
                return "--chunk takes X,Y, each from -10000000 to 10000000";
            o.chunkX = xy[0];
            o.chunkY = xy[1];
        } else if (a == "--chunks") {
            if (!next(v) || !ParseInt(v, o.chunks) || o.chunks < 1 || o.chunks > 1000000)
                return "--chunks takes a count from 1 to 1000000";
        } else if (a == "--template") {
            if (!next(v) || v.empty()) return "--template takes a chunk template name";
            o.templateName = v;
        } else if (a == "--taken") {
            if (!next(v)) return "--taken takes GX,GY;GX,GY;...";
            std::stringstream ss(v);
            std::string cell;
            while (std::getline(ss, cell, ';')) {
                int xy[2];
                if (!ParseInts(cell, xy, 2) || !InChunkRange(xy, 2))
                    return "--taken takes GX,GY;GX,GY;... (bad cell '" + cell + "')";
                o.taken.push_back({xy[0], xy[1]});
            }
        } else if (a == "--png") {
            if (!next(v) || v.empty()) return "--png takes a file name";
            o.png = v;
        } else if (a == "--area") {
            // The count in 64 bits: corners far apart must not wrap under the limit.
            if (!next(v) || !ParseInts(v, o.area, 4) || !InChunkRange(o.area, 4) || o.area[2] < o.area[0] ||
                o.area[3] < o.area[1] ||
                (int64_t(o.area[2]) - o.area[0] + 1) * (int64_t(o.area[3]) - o.area[1] + 1) > 4096)
                return "--area takes X0,Y0,X1,Y1 with X0 <= X1, Y0 <= Y1 and at most 4096 chunks (each from -10000000 to 10000000)";
        } else {
            return "unknown option '" + a + "' (see tarrowin world --help)";
        }
    }
    return {};
}

// One chunk classified as a level builds it: the base pass, then the full pass.
struct Classified {
    // Both arrays are indexed [x][y], column first.
    ChunkInfo cells[15][15];
    int map[15][15];
};

// The generator is reused from chunk to chunk, so each call starts with Init for the new
// coordinates. The map is copied in a second loop, after GetChunkInfo has run for all 225 cells,
// so it shows the state at the end of the chunk and not one halfway through.
void Classify(ChunkGenerator& gen, int cx, int cy, Classified& out) {
    gen.Init(cx, cy, 0, 0);
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) out.cells[x][y] = gen.GetChunkInfo(x, y, false);
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) out.map[x][y] = gen._map[x][y];
}

// One character per cell, so the order of the tests is the priority: pickup, enemy, tree,
// obstacle, then the block. A tree on grass prints T. A negative enemy means none, and an obstacle
// outside 0 to 6 falls through to the block. Grass shows only on blocks without a character of
// their own.
char Glyph(const ChunkInfo& c) {
    if (c.pickup) return '$';
    if (c.enemy == 0) return 'e';
    if (c.enemy > 0) return 'E';
    if (c.tree) return 'T';
    switch (c.obstacle) {
        case 3: return 'M';
        case 0: case 1: case 2: return 'B';
        case 4: case 5: return 'm';
        case 6: return 'o';
        default: break;
    }
    switch (c.block) {
        case BlockType::Water: return '~';
        case BlockType::Elevated: return '^';
        case BlockType::Slope: return '/';
        case BlockType::SlopeCorner: return '\'';
        case BlockType::SlopeCornerInverse: return ',';
        case BlockType::Quicksand: return ':';
        default: return c.grass ? '"' : '.';
    }
}

// Lists the characters Glyph returns; a change there needs one here.
const char* kLegend =
    "legend: . ground  \" grass  ^ raised  / slope  ' outer corner  , inner corner  ~ water  : quicksand\n"
    "        T tree  $ pickup  e water enemy  E enemy  o 1x1 prop  m medium obstacle  B big obstacle  M mountain\n"
    "        (objects stand on their anchor cell; x runs right, y runs up)\n";

void PrintMap(const Classified& c, int cx, int cy, std::ostream& out) {
    out << "chunk " << cx << "," << cy << "\n";
    // The highest row is printed first, so that y runs up the page as the legend says.
    for (int y = 14; y >= 0; --y) {
        for (int x = 0; x < 15; ++x) out << Glyph(c.cells[x][y]) << ' ';
        out << "\n";
    }
    out << kLegend;
}

// Writes a single line. The cells form a flat array with x as the outer loop, so cell (x, y) is at
// index x * 15 + y: (2, 3) is entry 33. "_map" is nested instead, an array of 15 columns read as
// [x][y].
void PrintJson(const Classified& c, std::ostream& out) {
    nlohmann::json cells = nlohmann::json::array();
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) {
            const ChunkInfo& i = c.cells[x][y];
            cells.push_back({{"x", x},
                             {"y", y},
                             {"block", std::string(BlockTypeName(i.block))},
                             {"elevation", i.elevation},
                             {"rotationAngle", i.rotationAngle},
                             {"tree", i.tree},
                             {"grass", i.grass},
                             {"pickup", i.pickup},
                             {"enemy", i.enemy},
                             {"obstacle", i.obstacle}});
        }
    nlohmann::json map = nlohmann::json::array();
    for (int x = 0; x < 15; ++x) {
        nlohmann::json column = nlohmann::json::array();
        for (int y = 0; y < 15; ++y) column.push_back(c.map[x][y]);
        map.push_back(column);
    }
    out << nlohmann::json{{"cells", cells}, {"_map", map}}.dump() << "\n";
}

// Keeps only running sums, so memory does not grow with the number of chunks. n is the number of
// Add calls and must not be 0; ParseTool's minimum of 1 for --chunks sees to that.
struct Figures {
    double sum = 0, sumSq = 0;
    void Add(double v) {
        sum += v;
        sumSq += v * v;
    }
    double Mean(int n) const { return sum / n; }
    double Spread(int n) const {
        double m = Mean(n);
        // Population standard deviation: the mean of the squares less the square of the mean. For
        // 2 and 4 that is 20 / 2 - 3 * 3 = 1, so the spread is 1. Rounding can push the difference
        // of nearly equal values just below zero, where sqrt would give NaN, hence the max.
        return std::sqrt(std::max(0.0, sumSq / n - m * m));
    }
};

void PrintStats(ChunkGenerator& gen, int chunks, std::ostream& out, std::ostream& err, bool terminal) {
    // The order is tied to the indices of `v` below and to fig[2] in the water share; a new row
    // also needs kRows raised.
    const char* names[] = {"ground",  "raised",   "water",   "slopes",    "quicksand",       "trees",
                           "grass",   "pickups",  "enemies", "1x1 props", "medium obstacles", "big obstacles",
                           "mountains"};
    constexpr int kRows = 13;
    Figures fig[kRows];
    Classified c;
    // Chunks along a square spiral around the start, as a run would see them.
    int x = 0, y = 0, dx = 1, dy = 0, legLength = 1, legDone = 0, turns = 0;
    for (int k = 0; k < chunks; ++k) {
        Classify(gen, x, y, c);
        double v[kRows] = {};
        for (int i = 0; i < 15; ++i)
            for (int j = 0; j < 15; ++j) {
                const ChunkInfo& cell = c.cells[i][j];
                // Each cell adds to exactly one of the first five rows, so these sum to 225 per
                // chunk. The rows after them overlap with these and with each other: unlike in
                // Glyph, a tree on grass counts as both.
                switch (cell.block) {
                    case BlockType::Ground: v[0]++; break;
                    case BlockType::Elevated: v[1]++; break;
                    case BlockType::Water: v[2]++; break;
                    case BlockType::Quicksand: v[4]++; break;
                    default: v[3]++; break;
                }
                v[5] += cell.tree;
                v[6] += cell.grass;
                v[7] += cell.pickup;
                v[8] += cell.enemy >= 0;
                v[9] += cell.obstacle == 6;
                v[10] += cell.obstacle == 4 || cell.obstacle == 5;
                v[11] += cell.obstacle >= 0 && cell.obstacle <= 2;
                v[12] += cell.obstacle == 3;
            }
        for (int r = 0; r < kRows; ++r) fig[r].Add(v[r]);
        // Redraws the bar every 16 chunks and at the last one, so that it ends full. It goes to
        // `err`, apart from the figures in `out`. At chunk 50 of 100, 50 * 30 / 100 = 15 of the 30
        // marks are filled.
        if (terminal && (k % 16 == 0 || k + 1 == chunks)) {
            int filled = (k + 1) * 30 / chunks;
            err << "\r[" << std::string(filled, '#') << std::string(30 - filled, ' ') << "] " << (k + 1) << "/"
                << chunks << std::flush;
        }
        x += dx;
        y += dy;
        // At the end of a leg the direction turns a quarter left, (1,0) to (0,1) to (-1,0), and
        // every second turn lengthens the legs: 1, 1, 2, 2, 3, 3. The walk begins (0,0), (1,0),
        // (1,1), (0,1), (-1,1), so 9 chunks fill a 3 x 3 square and the default 100 a 10 x 10 one.
        if (++legDone == legLength) {
            legDone = 0;
            int t = dx;
            dx = -dy;
            dy = t;
            if (++turns % 2 == 0) ++legLength;
        }
    }
    if (terminal) err << "\n";
    char line[128];
    out << "per chunk over " << chunks << " chunks (mean, spread):\n";
    for (int r = 0; r < kRows; ++r) {
        std::snprintf(line, sizeof line, "  %-17s %7.2f  %6.2f\n", names[r], fig[r].Mean(chunks), fig[r].Spread(chunks));
        out << line;
    }
    // 225 is the 15 x 15 cells of a chunk: a mean of 45 water cells gives 20.0 %.
    std::snprintf(line, sizeof line, "  water share      %6.1f %%\n", 100.0 * fig[2].Mean(chunks) / 225.0);
    out << line;
}

void Colour(const ChunkInfo& c, unsigned char* px) {
    auto set = [px](int r, int g, int b) {
        px[0] = static_cast<unsigned char>(r);
        px[1] = static_cast<unsigned char>(g);
        px[2] = static_cast<unsigned char>(b);
    };
    switch (c.block) {
        case BlockType::Water: set(64, 132, 214); break;
        case BlockType::Elevated: set(120, 150, 84); break;
        case BlockType::Quicksand: set(200, 170, 90); break;
        case BlockType::Ground: set(142, 196, 96); break;
        default: set(131, 173, 90); break;  // slopes
    }
    // Reads back the block colour just set, so it has to come after the switch. Less red and blue
    // makes it greener: ground (142, 196, 96) becomes (106, 196, 72).
    if (c.grass) set(px[0] * 3 / 4, px[1], px[2] * 3 / 4);
}

// Draws over what Colour left and keeps that pixel when nothing stands on the cell. Pickup, enemy,
// tree and obstacle take precedence in the same order as in Glyph, and obstacle 3 is tested before
// the general case that would otherwise include it.
void Mark(const ChunkInfo& c, unsigned char* px) {
    auto set = [px](int r, int g, int b) {
        px[0] = static_cast<unsigned char>(r);
        px[1] = static_cast<unsigned char>(g);
        px[2] = static_cast<unsigned char>(b);
    };
    if (c.pickup) set(255, 214, 40);
    else if (c.enemy >= 0) set(220, 40, 40);
    else if (c.tree) set(30, 95, 40);
    else if (c.obstacle == 3) set(110, 100, 96);
    else if (c.obstacle >= 0) set(150, 140, 130);
}

// Returns 0, or 1 when the file could not be written. The 4096-chunk limit on --area bounds the
// image: at 90 x 90 pixels a chunk and 3 bytes a pixel it takes at most 99532800 bytes, held in
// memory at once.
int WritePng(ChunkGenerator& gen, const ToolOptions& o, std::ostream& out, std::ostream& err) {
    const int kPx = 6;  // pixels per cell
    const int chunksX = o.area[2] - o.area[0] + 1, chunksY = o.area[3] - o.area[1] + 1;
    const int w = chunksX * 15 * kPx, h = chunksY * 15 * kPx;
    std::vector<unsigned char> img(static_cast<size_t>(w) * h * 3, 0);
    Classified c;
    for (int cx = o.area[0]; cx <= o.area[2]; ++cx)
        for (int cy = o.area[1]; cy <= o.area[3]; ++cy) {
            Classify(gen, cx, cy, c);
            for (int x = 0; x < 15; ++x)
                for (int y = 0; y < 15; ++y) {
                    // Cell position counted from the area's lower left corner, so areas with
                    // negative chunk numbers also start at 0.
                    int gx = (cx - o.area[0]) * 15 + x;
                    int gy = (cy - o.area[1]) * 15 + y;
                    for (int i = 0; i < kPx; ++i)
                        for (int j = 0; j < kPx; ++j) {
                            int px = gx * kPx + i;
                            // Image rows run downwards while y runs up. In the default 270-pixel
                            // image, gy 0 with j 0 lands on row 269, the bottom one.
                            int py = h - 1 - (gy * kPx + j);  // y up
                            unsigned char* p = &img[(static_cast<size_t>(py) * w + px) * 3];
                            Colour(c.cells[x][y], p);
                            // objects as a centred dot; chunk borders as a faint line
                            if (i >= 1 && i <= kPx - 2 && j >= 1 && j <= kPx - 2) Mark(c.cells[x][y], p);
                            // Darkens the left and bottom pixel line of each chunk to 4/5. This
                            // comes after Colour, which would overwrite it; the dots start at
                            // pixel 1 and are not touched.
                            if ((x == 0 && i == 0) || (y == 0 && j == 0)) {
                                p[0] = static_cast<unsigned char>(p[0] * 4 / 5);
                                p[1] = static_cast<unsigned char>(p[1] * 4 / 5);
                                p[2] = static_cast<unsigned char>(p[2] * 4 / 5);
                            }
                        }
                }
        }
    if (!stbi_write_png(o.png.c_str(), w, h, 3, img.data(), w * 3)) {
        err << "tarrowin world: could not write " << o.png << "\n";
        return 1;
    }
    out << "wrote " << o.png << " (" << w << " x " << h << ", chunks " << o.area[0] << "," << o.area[1] << " to "
        << o.area[2] << "," << o.area[3] << ")\n";
    return 0;
}

}  // namespace

// The defaults quoted here are written by hand and have to follow ToolOptions.
std::string WorldToolHelp() {
    return "Usage: tarrowin world [options]\n"
           "\n"
           "  --offset N            the level's noise offset (default 10000)\n"
           "  --chunk X,Y           the chunk to show (default 0,0)\n"
           "  --template NAME       chunk template (default: the first in data/world/chunks.json)\n"
           "  --taken GX,GY;...     global cells whose pickups were taken\n"
           "  --json                one object per cell and the occupancy map, as JSON\n"
           "  --stats               composition figures instead of a map\n"
           "  --chunks K            with --stats: how many chunks (default 100)\n"
           "  --png FILE            draw the chunks of --area top-down into FILE\n"
           "  --area X0,Y0,X1,Y1    with --png: the chunks to draw (default -1,-1,1,1)\n";
}

// Returns 0 on success or for --help, 1 when the PNG could not be written, and 2 for a bad command
// line or an unknown template. `terminal` only decides whether PrintStats draws its progress bar.
int RunWorldTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal) {
    ToolOptions o;
    std::string error = ParseTool(args, o);
    if (!error.empty()) {
        err << "tarrowin world: " << error << "\n";
        return 2;
    }
    if (o.help) {
        out << WorldToolHelp();
        return 0;
    }
    eng::Runtime rt;
    eng::Log::SetEchoLevel(eng::LogLevel::Warning);
    const WorldContent& content = WorldContent::Get();
    std::vector<std::string> names = content.ChunkTemplateNames();
    // Without --template the first name is used. If there are no names at all, it stays empty and
    // ends in the error below, with nothing listed.
    std::string name = o.templateName.empty() && !names.empty() ? names.front() : o.templateName;
    eng::Node* tpl = std::find(names.begin(), names.end(), name) != names.end() ? content.ChunkTemplate(name) : nullptr;
    const ChunkGenerator* tuning = tpl ? tpl->GetComponent<ChunkGenerator>() : nullptr;
    // Also reached when the template exists but carries no ChunkGenerator, as both cases leave
    // `tuning` null.
    if (!tuning) {
        err << "tarrowin world: no chunk template named '" << name << "'; there are:";
        for (const std::string& n : names) err << " " << n;
        err << "\n";
        return 2;
    }
    // A copy, so that Init and the classifying change this object and not the template's own
    // component.
    ChunkGenerator gen(*tuning);
    WorldObjects world;  // holds the noise offset the classifier reads
    world.noiseOffset = o.offset;
    WorldObjects::Instance = &world;
    MapGenerator map;  // holds the taken pickups
    // ChunkKey is given global cell coordinates here, not chunk coordinates, despite its name.
    for (auto [gx, gy] : o.taken) map.pickupsTaken.insert(MapGenerator::ChunkKey(gx, gy));
    MapGenerator::Instance = &map;

    int rc = 0;
    // --png wins over --stats, and both win over the single chunk, so --json has an effect only
    // when neither is given.
    if (!o.png.empty()) rc = WritePng(gen, o, out, err);
    else if (o.stats) PrintStats(gen, o.chunks, out, err, terminal);
    else {
        Classified c;
        Classify(gen, o.chunkX, o.chunkY, c);
        if (o.json) PrintJson(c, out);
        else PrintMap(c, o.chunkX, o.chunkY, out);
    }
    // `world` and `map` are locals; without the resets the Instance pointers would outlive them.
    WorldObjects::Instance.Reset();
    MapGenerator::Instance.Reset();
    return rc;
}

}  // namespace tarrowin::app
