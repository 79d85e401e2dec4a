/*
 * Turns three JSON resources into palettes, content settings and chunk templates, and carries on
 * with built-in values wherever the data is missing or wrong. Each loader fetches its document
 * through LoadObject, then reads every object through a Fields reader that checks type and range,
 * logs what it refuses and leaves the old value in place. Because values are overwritten only on
 * success, a loader first fills a record with defaults and then reads over it. Fields also notes
 * the keys asked for, so unknown ones can be reported once all reads are done.
 */
#include "game/world/content/ContentData.h"

#include <set>
#include <variant>

#include "engine/core/Log.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/Json.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/content/MeshBuilder.h"

namespace tarrowin::content {
namespace {

using nlohmann::json;

// Tuning numbers are elevations and scales of a few units; far outside that
// the noise and the builders stop meaning anything.
constexpr double kMaxTuning = 1000;
// Nodes made up front for one kind; a pool grows past it on demand anyway.
constexpr int kMaxPoolSize = 20000;
// A pickup's share of the draw, and the seconds it pays.
constexpr int kMaxPickupWeight = 1000;
constexpr double kMaxTimeAdd = 600;
// One chunk in this many gets the random mountain.
constexpr int kMaxMountainChance = 1000000;
// Counts entries of the list, not accepted templates, so skipped entries use up the allowance too.
constexpr size_t kMaxChunkTemplates = 100;

// Used for messages only; the resource itself is loaded by its name without the extension.
std::string FileOf(std::string_view resource) { return std::string(resource) + ".json"; }

std::string KindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::object: return "an object";
        case json::value_t::array: return "a list of " + eng::ToText(v.size());
        case json::value_t::string: return "a text";
        case json::value_t::boolean: return "true or false";
        case json::value_t::null: return "null";
        // Covers the signed, unsigned and floating number types, which the JSON library keeps
        // apart.
        default: return "a number";
    }
}

std::string ColorText(const eng::Color& c) {
    static const char* digits = "0123456789abcdef";
    std::string s = "#";
    for (float f : {c.x, c.y, c.z}) {
        // Adding 0.5 rounds to the nearest step: 0.5 gives int(128.0) = 128, written as "80".
        // Alpha is not shown.
        int v = int(f * 255.0f + 0.5f);
        s += digits[(v >> 4) & 15];
        s += digits[v & 15];
    }
    return s;
}

std::string VecText(const float* v, int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + eng::ToText(v[i]);
    return s + "]";
}

// Reads the fields of one JSON object, remembering which were used so the
// rest can be reported as unknown.
class Fields {
public:
    // Keeps a reference to the object, so the JSON document has to outlive the reader. The other
    // two arguments only serve the messages.
    Fields(const json& object, std::string file, std::string where)
        : object_(object), file_(std::move(file)), where_(std::move(where)) {}

    // Returns true only when the field was present and accepted; an absent field is no error and
    // is not logged. The reader must leave its target alone when it refuses, because the warning
    // promises that the old value is kept.
    template <class Reader> bool Take(const char* key, Reader&& read, const std::string& expected,
                                      const std::string& keeping) {
        // Marked before the lookup and whatever the outcome, so a known field with a bad value
        // gets one warning and is not also called unknown.
        used_.insert(key);
        auto it = object_.find(key);
        if (it == object_.end()) return false;
        if (read(*it)) return true;
        eng::Log::Warning(file_, ": field \"", key, "\" ", where_, " should be ", expected, ", not ", KindOf(*it),
                          "; keeping ", keeping, ".");
        return false;
    }

    // Numbers within [lo, hi]; a value outside is reported with the bound.
    bool Read(const char* key, float& out, double lo = -kMaxTuning, double hi = kMaxTuning) {
        return Bounded(key, [&](const json& v) { return eng::ReadBoundedNumber(v, lo, hi, out); }, eng::ToText(out));
    }
    bool Read(const char* key, int& out, int lo, int hi) {
        return Bounded(key, [&](const json& v) { return eng::ReadBoundedNumber(v, lo, hi, out); }, eng::ToText(out));
    }
    bool Read(const char* key, bool& out) {
        // The comma expression stores the value and yields true, and it runs only when the type
        // matches.
        return Take(key, [&](const json& v) { return v.is_boolean() ? (out = v.get<bool>(), true) : false; },
                    "true or false", out ? "true" : "false");
    }
    bool Read(const char* key, std::string& out) {
        return Take(key, [&](const json& v) { return v.is_string() ? (out = v.get<std::string>(), true) : false; },
                    "a text", "\"" + out + "\"");
    }
    // Reads exactly N numbers into consecutive floats starting at out, so the vector types passed
    // in must hold their components side by side from x on.
    template <int N> bool ReadFloats(const char* key, float* out) {
        auto read = [&](const json& v) {
            if (!v.is_array() || v.size() != N) return false;
            // Collected here first: if the third of four numbers is bad, the first two have not
            // yet reached the target.
            float in[N];
            for (int i = 0; i < N; ++i)
                if (!eng::ReadBoundedNumber(v[i], -kMaxTuning, kMaxTuning, in[i]).empty()) return false;
            for (int i = 0; i < N; ++i) out[i] = in[i];
            return true;
        };
        return Take(key, read, "a list of " + eng::ToText(N) + " numbers from " + eng::ToText(-kMaxTuning) + " to " +
                                   eng::ToText(kMaxTuning), VecText(out, N));
    }
    bool Read(const char* key, eng::Vec2& out) { return ReadFloats<2>(key, &out.x); }
    bool Read(const char* key, eng::Vec4& out) { return ReadFloats<4>(key, &out.x); }
    // Accepts "#RRGGBB", "#RRGGBBAA" in upper or lower case, or a list of three or four numbers
    // from 0 to 1. The target changes only after the whole value has been checked.
    bool ReadColor(const char* key, eng::Color& out) {
        auto read = [&](const json& v) {
            if (v.is_string()) {
                const std::string s = v.get<std::string>();
                if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
                uint32_t bits = 0;
                for (size_t i = 1; i < s.size(); ++i) {
                    const char ch = s[i];
                    int d = ch >= '0' && ch <= '9' ? ch - '0'
                            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                     : -1;
                    if (d < 0) return false;
                    // Each digit shifts the earlier ones up by four bits; the length check above
                    // allows at most eight digits, which just fill the 32 bits.
                    bits = bits * 16 + uint32_t(d);
                }
                if (s.size() == 9) {
                    // The alpha digits come last, so they are split off: "#ff000080" gives colour
                    // 0xff0000 and alpha 0x80 = 128, or 128 / 255, about 0.5.
                    out = Hex(bits >> 8);
                    out.w = float(bits & 0xff) / 255.0f;
                } else {
                    out = Hex(bits);
                }
                return true;
            }
            if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
                // A list of three leaves the fourth component as constructed here. Working on a
                // local copy also keeps the target whole when a later number is out of range.
                eng::Color c(1);
                for (size_t i = 0; i < v.size(); ++i)
                    if (!eng::ReadBoundedNumber(v[i], 0.0, 1.0, c[int(i)]).empty()) return false;
                out = c;
                return true;
            }
            return false;
        };
        return Take(key, read, "a colour (\"#RRGGBB\" or [r, g, b], each 0 to 1)", ColorText(out));
    }

    bool Read(const char* key, std::vector<std::string>& out) {
        auto read = [&](const json& v) {
            // An empty list passes and replaces the old one, which differs from leaving the field
            // out.
            if (!v.is_array() || v.size() > 100) return false;
            // All entries are checked before the conversion, since get would throw on an entry
            // that is not a string.
            for (const json& e : v)
                if (!e.is_string()) return false;
            out = v.get<std::vector<std::string>>();
            return true;
        };
        return Take(key, read, "a list of at most 100 texts", "the built-in list");
    }

    // For keys that are read by other means, such as names and nested lists; without it
    // WarnUnknown would report them.
    void Skip(const char* key) { used_.insert(key); }

    // Works as Take does, but the reader returns the reason for refusing as text, empty on
    // success, so the warning can name the bound that was broken.
    template <class Reader> bool Bounded(const char* key, Reader&& read, const std::string& keeping) {
        used_.insert(key);
        auto it = object_.find(key);
        if (it == object_.end()) return false;
        std::string why = read(*it);
        if (why.empty()) return true;
        eng::Log::Warning(file_, ": field \"", key, "\" ", where_, " ", why, "; keeping ", keeping, ".");
        return false;
    }

    // Has to be called after all reads and skips, since a key not yet asked for counts as unknown.
    void WarnUnknown() const {
        for (auto it = object_.begin(); it != object_.end(); ++it)
            if (!used_.count(it.key()))
                eng::Log::Warning(file_, ": unknown field \"", it.key(), "\" ", where_, "; ignored.");
    }

private:
    const json& object_;
    std::string file_;
    std::string where_;
    std::set<std::string, std::less<>> used_;
};

// The document of a resource, or nothing (the engine has logged why) after
// an error line saying what is used instead.
std::optional<json> LoadObject(std::string_view resource, const char* fallback) {
    auto doc = eng::LoadJsonResource(resource);
    if (doc && !doc->is_object()) {
        eng::Log::Error(FileOf(resource), ": the file should hold one object, not ", KindOf(*doc), ".");
        // A document of the wrong kind now takes the same way as a missing one, so it logs a
        // second line that names the fallback.
        doc.reset();
    }
    if (!doc) eng::Log::Error(FileOf(resource), " is missing or broken; using the built-in ", fallback, ".");
    return doc;
}

// The list under `key`, or nothing with a warning when it is something else.
const json* ListAt(const json& doc, const char* key, const std::string& file) {
    auto it = doc.find(key);
    if (it == doc.end()) return nullptr;
    if (it->is_array()) return &*it;
    eng::Log::Warning(file, ": field \"", key, "\" should be a list, not ", KindOf(*it), "; ignored.");
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ palettes

Palettes DefaultPalettes() {
    Palettes p;
    const std::vector<std::string> green = {"Broadleaf", "Conifer", "Stones",  "Camp",          "Boulders",
                                            "Farmstead", "Crags",   "Ruins",   "Tarn",          "Mountain Peak",
                                            "Mountain TwinPeaks"};
    const std::vector<std::string> sand = {"Desert", "Stones", "Camp", "Boulders", "Farmstead",
                                           "Crags",  "Ruins",  "Tarn", "Mountain Mesa"};
    const std::vector<std::string> cold = {"Snowy", "Conifer", "Frost", "Stones",        "Glacier",           "Boulders",
                                           "Crags", "Ruins",   "Tarn",  "Mountain Peak", "Mountain TwinPeaks"};
    // Order matters for the first entry: LoadPalettes starts a ground with an unknown name from
    // it. The same goes for the waters below.
    p.grounds = {
        {"Meadow", "", Hex(0x7cc653), Hex(0x6cb847), Hex(0x5d9f3b), Hex(0x93603d), Hex(0x7d4f32), Hex(0x8a8a86),
         Hex(0x88d05d), Hex(0x79c04f), green},
        {"Desert", "Sand", Hex(0xf2d088), Hex(0xe8c278), Hex(0xdcae66), Hex(0xd69c5c), Hex(0xc4874a), Hex(0xb06c45),
         Hex(0xf6da98), Hex(0xecc77d), sand},
        {"Snowfield", "Snow", Hex(0xf5f9fd), Hex(0xe4edf7), Hex(0xd2e0ee), Hex(0x9aa8ba), Hex(0x8696aa),
         Hex(0x6b7a8e), Hex(0xffffff), Hex(0xedf3fa), cold},
        {"FrozenLake", "Ice", Hex(0xd8f1fa), Hex(0xbfe6f4), Hex(0x9fd6ec), Hex(0x6aa6c8), Hex(0x5a94b8),
         Hex(0x4a7a9e), Hex(0xe6f7fc), Hex(0xcdeef8), cold},
    };
    p.looks = {WorldLook{}};
    p.waters = {
        {"Lagoon", Hex(0x5cc9e6), Hex(0x2f9fd0), Hex(0xe3d09a), Hex(0xcdb680), 0.72f},
        {"Pond", Hex(0x46a7a0), Hex(0x2e8088), Hex(0x6f7b55), Hex(0x5c6848), 0.78f},
        {"Glacial", Hex(0x6fcbe6), Hex(0x3f9fcf), Hex(0xc9dde6), Hex(0xaec6d2), 0.7f},
    };
    return p;
}

// Palettes from the data replace the built-in ones and are not added to them: a file listing only
// "Desert" yields a single ground. The built-in set serves as starting values for entries and as a
// fallback for each list that ends up empty.
Palettes LoadPalettes() {
    Palettes defaults = DefaultPalettes();
    const std::string file = FileOf(kPalettesResource);
    auto doc = LoadObject(kPalettesResource, "palettes");
    if (!doc) return defaults;
    Palettes out;

    Fields top(*doc, file, "at the top level");
    // The three lists are fetched through ListAt further down, so they are only marked as known
    // here.
    top.Skip("grounds");
    top.Skip("waters");
    top.Skip("looks");
    top.WarnUnknown();

    // Gives false after a warning when the entry is no object or lacks a non-empty name. The
    // callers then skip just that entry, and name is set only on success. The index in the message
    // counts from 0.
    auto named = [&](const json& entry, const char* list, size_t index, std::string& name) {
        if (!entry.is_object()) {
            eng::Log::Warning(file, ": entry ", index, " of \"", list, "\" should be an object; skipped.");
            return false;
        }
        auto it = entry.find("name");
        if (it == entry.end() || !it->is_string() || it->get<std::string>().empty()) {
            eng::Log::Warning(file, ": entry ", index, " of \"", list, "\" has no name; skipped.");
            return false;
        }
        name = it->get<std::string>();
        return true;
    };

    if (const json* grounds = ListAt(*doc, "grounds", file)) {
        for (size_t i = 0; i < grounds->size(); ++i) {
            std::string name;
            if (!named((*grounds)[i], "grounds", i, name)) continue;
            // A known name starts from its built-in colours, a new one from the first palette's.
            GroundPalette g = defaults.grounds.front();
            for (const GroundPalette& d : defaults.grounds)
                if (d.name == name) g = d;
            // For a name that is not built in, g still carries the first palette's name up to
            // here.
            g.name = name;
            Fields f((*grounds)[i], file, "in ground palette \"" + name + "\"");
            f.Skip("name");
            f.Read("tag", g.tag);
            f.ReadColor("top", g.top);
            f.ReadColor("topAlt", g.topAlt);
            f.ReadColor("lip", g.lip);
            f.ReadColor("soil", g.soil);
            f.ReadColor("soilAlt", g.soilAlt);
            f.ReadColor("rock", g.rock);
            f.ReadColor("raisedTop", g.raisedTop);
            f.ReadColor("ramp", g.ramp);
            f.Read("flora", g.flora);
            f.WarnUnknown();
            out.grounds.push_back(g);
        }
    }
    if (const json* waters = ListAt(*doc, "waters", file)) {
        for (size_t i = 0; i < waters->size(); ++i) {
            std::string name;
            if (!named((*waters)[i], "waters", i, name)) continue;
            // Same scheme as for the grounds: an entry with name "Pond" and opacity 0.5 keeps
            // Pond's four built-in colours and changes only 0.78 to 0.5.
            WaterPalette w = defaults.waters.front();
            for (const WaterPalette& d : defaults.waters)
                if (d.name == name) w = d;
            w.name = name;
            Fields f((*waters)[i], file, "in water palette \"" + name + "\"");
            f.Skip("name");
            f.ReadColor("shallow", w.shallow);
            f.ReadColor("deep", w.deep);
            f.ReadColor("bed", w.bed);
            f.ReadColor("bedAlt", w.bedAlt);
            f.Read("opacity", w.opacity, 0, 1);
            f.WarnUnknown();
            out.waters.push_back(w);
        }
    }
    if (const json* looks = ListAt(*doc, "looks", file)) {
        for (size_t i = 0; i < looks->size(); ++i) {
            std::string name;
            if (!named((*looks)[i], "looks", i, name)) continue;
            // Looks start from the defaults of the type, not from a built-in entry of the same
            // name.
            WorldLook l;
            l.name = name;
            const std::string where = "in look \"" + name + "\"";
            Fields f((*looks)[i], file, where);
            f.Skip("name");
            f.Skip("grounds");
            // A list nested in the look, so it gets a reader for each of its objects. A bad
            // element is dropped alone and the rest of the look is still read.
            if (const json* grounds = ListAt((*looks)[i], "grounds", file)) {
                for (const json& g : *grounds) {
                    if (!g.is_object()) {
                        eng::Log::Warning(file, ": a ground of look \"", name, "\" should be an object; skipped.");
                        continue;
                    }
                    GroundTint t;
                    Fields gf(g, file, where);
                    // The name is not checked against the loaded grounds; a tint whose ground does
                    // not exist simply never matches in Tinted.
                    gf.Read("ground", t.ground);
                    gf.ReadColor("tint", t.tint);
                    gf.Read("amount", t.amount, 0, 1);
                    gf.WarnUnknown();
                    l.grounds.push_back(t);
                }
            }
            f.ReadColor("waterTint", l.waterTint);
            f.Read("waterAmount", l.waterAmount, 0, 1);
            f.ReadColor("sky", l.sky);
            f.ReadColor("fog", l.fog);
            f.Read("fogStart", l.fogStart, 0.1, 0.95);
            f.ReadColor("sun", l.sun);
            f.ReadColor("skyAmbient", l.skyAmbient);
            f.ReadColor("groundAmbient", l.groundAmbient);
            f.ReadColor("trail", l.trail);
            f.WarnUnknown();
            // A colour in the data may carry its own alpha, so the sky is forced back to opaque
            // after reading.
            l.sky.w = 1;
            out.looks.push_back(l);
        }
    }
    // Filled without a warning, unlike the two lists below, since a file without looks is an
    // ordinary case. From here on the list has at least one entry.
    if (out.looks.empty()) out.looks.push_back(WorldLook{});
    // Each list falls back separately: a file that gives only waters keeps those and takes the
    // built-in grounds.
    if (out.grounds.empty()) {
        eng::Log::Warning(file, ": no ground palettes; using the built-in ones.");
        out.grounds = defaults.grounds;
    }
    if (out.waters.empty()) {
        eng::Log::Warning(file, ": no water palettes; using the built-in ones.");
        out.waters = defaults.waters;
    }
    return out;
}

// Returns a reference into the palettes, so they have to outlive its use. An empty name that
// matches no look means the first one and is not reported; an unknown name is reported and gets
// the first as well.
const WorldLook& FindLook(const Palettes& palettes, std::string_view name) {
    // Static so that the returned reference stays valid even when the palettes hold no look.
    static const WorldLook fallback;
    for (const WorldLook& l : palettes.looks)
        if (l.name == name) return l;
    if (!name.empty())
        eng::Log::Warning(FileOf(kPalettesResource), ": no look named \"", name, "\"; the level keeps the first.");
    return palettes.looks.empty() ? fallback : palettes.looks.front();
}

// Returns a tinted copy and leaves the palette as it was. Several tints for the same ground apply
// in list order, each to the result of the one before.
GroundPalette Tinted(const GroundPalette& ground, const WorldLook& look) {
    GroundPalette g = ground;
    for (const GroundTint& t : look.grounds) {
        // An amount of 0 or less changes nothing, so the mixing is skipped.
        if (t.ground != ground.name || t.amount <= 0) continue;
        for (eng::Color* c : {&g.top, &g.topAlt, &g.lip, &g.soil, &g.soilAlt, &g.rock, &g.raisedTop, &g.ramp}) {
            // Mix takes the whole colour, so the alpha is saved and put back; a tint must not
            // change transparency.
            const float a = c->w;
            *c = Mix(*c, t.tint, t.amount);
            c->w = a;
        }
    }
    return g;
}

// One tint covers all four water colours, with alpha kept as for the ground. The opacity stays the
// palette's own.
WaterPalette Tinted(const WaterPalette& water, const WorldLook& look) {
    WaterPalette w = water;
    if (look.waterAmount <= 0) return w;
    for (eng::Color* c : {&w.shallow, &w.deep, &w.bed, &w.bedAlt}) {
        const float a = c->w;
        *c = Mix(*c, look.waterTint, look.waterAmount);
        c->w = a;
    }
    return w;
}

// ------------------------------------------------------------------ content

ContentSettings DefaultContentSettings() {
    ContentSettings s;
    // Sizes are stored under the block kind's index, the same order in which the catalogue reads
    // them. A kind not set here keeps the initial value from ContentSettings.
    auto set = [&](BlockType t, int n) { s.poolSize[Index(t)] = n; };
    // Sized for the nine standing chunks of a typical level; pools grow on
    // demand, so these only decide how much is made up front.
    set(BlockType::Ground, 700);
    set(BlockType::Elevated, 350);
    set(BlockType::Water, 900);
    set(BlockType::Slope, 90);
    set(BlockType::SlopeCorner, 50);
    set(BlockType::SlopeCornerInverse, 50);
    set(BlockType::Tree, 120);
    set(BlockType::Grass, 250);
    set(BlockType::Pickup, 30);
    set(BlockType::Enemy, 12);
    set(BlockType::Enemy2, 8);
    set(BlockType::Enemy3, 8);
    set(BlockType::BigObstacle7x7, 4);
    set(BlockType::BigObstacle5x5, 4);
    set(BlockType::BigObstacle3x3, 6);
    set(BlockType::BigObstacle10x10, 3);
    set(BlockType::Medium2x2Obstacle, 12);
    set(BlockType::Medium2x3Obstacle, 12);
    set(BlockType::Extra1x1Props, 50);
    set(BlockType::Quicksand, 40);
    // These names are the only ones LoadContentSettings accepts; a further pickup has to be added
    // here before the data can tune it.
    s.pickups = {{"Gem", 5, 2}, {"GoldenApple", 6, 1}, {"Star", 4, 1}};
    return s;
}

// Unlike the palettes, the data here adjusts the built-in settings in place: a kind or pickup it
// does not mention keeps its default.
ContentSettings LoadContentSettings() {
    ContentSettings s = DefaultContentSettings();
    const std::string file = FileOf(kContentResource);
    auto doc = LoadObject(kContentResource, "pool sizes and pickups");
    if (!doc) return s;

    Fields top(*doc, file, "at the top level");
    top.Skip("poolSizes");
    top.Skip("pickups");
    top.WarnUnknown();

    if (auto it = doc->find("poolSizes"); it != doc->end()) {
        // This field is an object keyed by kind name, so ListAt does not fit and the type is
        // checked by hand.
        if (!it->is_object()) {
            eng::Log::Warning(file, ": field \"poolSizes\" should be an object, not ", KindOf(*it), "; ignored.");
        } else {
            for (auto p = it->begin(); p != it->end(); ++p) {
                auto type = BlockTypeFromName(p.key());
                if (!type) {
                    eng::Log::Warning(file, ": unknown field \"", p.key(), "\" in \"poolSizes\" (not a block kind); ignored.");
                    continue;
                }
                int& size = s.poolSize[Index(*type)];
                // An empty reason means the size was stored. On refusal the warning prints the
                // size afterwards, so it shows the value that stays.
                if (std::string why = eng::ReadBoundedNumber(*p, 0, kMaxPoolSize, size); !why.empty())
                    eng::Log::Warning(file, ": field \"", p.key(), "\" in \"poolSizes\" ", why, "; keeping ", size, ".");
            }
        }
    }
    if (const json* pickups = ListAt(*doc, "pickups", file)) {
        for (size_t i = 0; i < pickups->size(); ++i) {
            const json& entry = (*pickups)[i];
            // Stays empty when the entry is no object or has no text name. It then matches no
            // pickup, and the one warning below covers all these cases.
            std::string name;
            if (entry.is_object())
                if (auto n = entry.find("name"); n != entry.end() && n->is_string()) name = n->get<std::string>();
            // Points into s.pickups. The loop never adds to or removes from that vector, so the
            // pointer stays good while the fields are read.
            PickupSettings* known = nullptr;
            for (PickupSettings& p : s.pickups)
                if (p.name == name) known = &p;
            if (!known) {
                eng::Log::Warning(file, ": entry ", i, " of \"pickups\" names no pickup model (\"", name,
                                  "\"); skipped.");
                continue;
            }
            Fields f(entry, file, "in pickup \"" + name + "\"");
            f.Skip("name");
            // Weight and time are read separately, so one bad value does not cost the entry its
            // other one.
            f.Read("timeAdd", known->timeAdd, 0, kMaxTimeAdd);
            f.Read("weight", known->weight, 0, kMaxPickupWeight);
            f.WarnUnknown();
        }
    }
    // Summed after all entries are read, because a single weight of 0 is a valid way to switch a
    // pickup off. Only all of them at 0 would leave nothing to draw from. With each weight read
    // from the data capped at 1000, the sum stays far below the int limit.
    int total = 0;
    for (const PickupSettings& p : s.pickups) total += p.weight;
    if (total <= 0) {
        eng::Log::Warning(file, ": every pickup has weight 0; each is used once.");
        for (PickupSettings& p : s.pickups) p.weight = 1;
    }
    return s;
}

// ------------------------------------------------------------------ chunk templates

namespace {
using TuningField = std::variant<float ChunkGenerator::*, eng::Vec2 ChunkGenerator::*, eng::Vec4 ChunkGenerator::*,
                                 bool ChunkGenerator::*, int ChunkGenerator::*>;

// Ties a key in the data to a member of ChunkGenerator. The variant remembers the member's type,
// which later picks the matching read.
struct NamedField {
    const char* name;
    TuningField field;
};

// Built once on first use. A row here is all that makes a generator member tunable; a key without
// a row is reported as unknown and ignored.
const std::vector<NamedField>& TuningFields() {
    static const std::vector<NamedField> fields = {
        {"noiseScale", &ChunkGenerator::noiseScale},
        {"elevationRange", &ChunkGenerator::elevationRange},
        {"_highElevation", &ChunkGenerator::_highElevation},
        {"_slopeElevation", &ChunkGenerator::_slopeElevation},
        {"_waterElevation", &ChunkGenerator::_waterElevation},
        {"_waterEnemyElevation", &ChunkGenerator::_waterEnemyElevation},
        {"_waterRenderLevel", &ChunkGenerator::_waterRenderLevel},
        {"_quickSandElevation", &ChunkGenerator::_quickSandElevation},
        {"_quickSandRange", &ChunkGenerator::_quickSandRange},
        {"_enemyElevation", &ChunkGenerator::_enemyElevation},
        {"_enemySecondaryElevation", &ChunkGenerator::_enemySecondaryElevation},
        {"_treeSpawnElevation", &ChunkGenerator::_treeSpawnElevation},
        {"_treesElevation", &ChunkGenerator::_treesElevation},
        {"_grassSpawnElevation", &ChunkGenerator::_grassSpawnElevation},
        {"_grassElevation", &ChunkGenerator::_grassElevation},
        {"_pickupElevation", &ChunkGenerator::_pickupElevation},
        {"_1x1propsElevation", &ChunkGenerator::_1x1propsElevation},
        {"_bigObstacleElevation", &ChunkGenerator::_bigObstacleElevation},
        {"_2x2propsElevation", &ChunkGenerator::_2x2propsElevation},
        {"_2x3propsElevation", &ChunkGenerator::_2x3propsElevation},
        {"spawnMountains", &ChunkGenerator::spawnMountains},
        {"spawnMountainsGroundCheck", &ChunkGenerator::spawnMountainsGroundCheck},
        {"spawnMountainChance", &ChunkGenerator::spawnMountainChance},
    };
    return fields;
}
}  // namespace

// Overwrites only the fields the entry gives, so everything else keeps the value the generator
// already had. The entry has to be a JSON object, which its caller ensures by requiring a name.
void ApplyChunkTuning(const nlohmann::json& entry, ChunkGenerator& g, std::string_view file, std::string_view name) {
    Fields f(entry, std::string(file), "in chunk template \"" + std::string(name) + "\"");
    f.Skip("name");
    for (const NamedField& nf : TuningFields()) {
        // The visit hands over the pointer to member with its real type, so one call serves every
        // row and the overload of Read follows from the member.
        std::visit(
            [&](auto member) {
                // Only the int overload has no default bounds, so it needs a branch of its own,
                // resolved at compile time. The lower bound is 1 because the value means one chunk
                // in so many, where 0 would have no meaning.
                if constexpr (std::is_same_v<std::remove_reference_t<decltype(g.*member)>, int>)
                    f.Read(nf.name, g.*member, 1, kMaxMountainChance);
                else
                    f.Read(nf.name, g.*member);
            },
            nf.field);
    }
    f.WarnUnknown();
}

// Gives at least one template, whatever the data holds. Entries are taken in file order; those
// without a name or with a repeated name are skipped before a node is made for them.
std::vector<ChunkTemplateEntry> LoadChunkTemplates(eng::SceneGraph& graph) {
    std::vector<ChunkTemplateEntry> out;
    // Makes the template node with a generator at its default tuning, records it in the result and
    // returns the generator for the caller to tune. Calling it is what makes a name count as
    // taken.
    auto add = [&](const std::string& name) {
        eng::Node* node = graph.CreateTemplate("Chunk " + name);
        node->SetChildOrderKept(false);  // blocks are listed in chunkBlocks; teardown empties it from the front
        ChunkGenerator* g = node->AddComponent<ChunkGenerator>();
        out.push_back({name, node});
        return g;
    };
    const std::string file = FileOf(kChunksResource);
    auto doc = LoadObject(kChunksResource, "chunk template \"Classic\"");
    const json* list = nullptr;
    if (doc) {
        Fields top(*doc, file, "at the top level");
        top.Skip("chunkTemplates");
        top.WarnUnknown();
        list = ListAt(*doc, "chunkTemplates", file);
        if (list && list->size() > kMaxChunkTemplates)
            eng::Log::Warning(file, ": field \"chunkTemplates\" lists ", list->size(), " templates, more than the ",
                              kMaxChunkTemplates, " a world is cut from; the rest are ignored.");
        // The limit applies to the position in the file: of 120 entries, those at index 100 to 119
        // are not read even if earlier ones were skipped. A null list ends the loop at once.
        for (size_t i = 0; list && i < list->size() && i < kMaxChunkTemplates; ++i) {
            const json& entry = (*list)[i];
            std::string name;
            if (entry.is_object())
                if (auto n = entry.find("name"); n != entry.end() && n->is_string()) name = n->get<std::string>();
            if (name.empty()) {
                eng::Log::Warning(file, ": entry ", i, " of \"chunkTemplates\" has no name; skipped.");
                continue;
            }
            // Compared with the accepted templates only. The test has to come before add, which
            // would otherwise leave a second node of that name in the graph.
            bool duplicate = false;
            for (const ChunkTemplateEntry& e : out) duplicate |= e.name == name;
            if (duplicate) {
                eng::Log::Warning(file, ": chunk template \"", name, "\" is listed twice; the first is kept.");
                continue;
            }
            ApplyChunkTuning(entry, *add(name), file, name);
        }
        // Logged only when a document was read, since LoadObject has already reported a missing or
        // broken one.
        if (out.empty()) eng::Log::Error(file, ": no chunk templates; using the built-in \"Classic\".");
    }
    // "Classic" is therefore a generator with its untouched default tuning, unless the data lists
    // a template of that name itself.
    if (out.empty()) add("Classic");
    return out;
}

}  // namespace tarrowin::content
