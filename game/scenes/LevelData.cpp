/*
 * Builds a level's settings by laying a JSON resource over built-in values. LoadLevelData starts
 * from a default LevelData, adds the name and scene that follow from the index, then passes each
 * field to a LevelReader together with its bounds. The reader writes a field only when the file's
 * value passes its check; otherwise it logs a warning and the field stands. One bad value
 * therefore costs only its own field, and the rest of the file still applies.
 */
#include "game/scenes/LevelData.h"

#include <initializer_list>

#include "engine/core/Log.h"
#include "engine/storage/Json.h"

namespace tarrowin {
namespace {
const char* kNames[kLevelCount] = {"Easy", "Normal", "Expert", "Marathon", "Zoom", "Bird's Eye", "Impossible", "Dash"};

// Bounds that keep a level playable: a snake that cannot cross a chunk in a
// frame, a body that builds in a moment, pages a player can read.
constexpr double kMaxSpeed = 50;            // world units a second
constexpr double kMaxRotationSpeed = 3600;  // degrees a second
constexpr int kMaxStartPieces = 200;
constexpr double kMaxTimeLeft = 3600;       // seconds
constexpr double kMaxTimeAddScale = 100;
constexpr double kMaxCameraOffset = 1000;
constexpr size_t kMaxTutorialPages = 20;
constexpr size_t kMaxTextLength = 500;      // a page, a name
constexpr size_t kMaxChunkTemplates = 100;
constexpr double kMaxCloudSpeed = 100;       // world units a second
constexpr double kMaxCloudSpacing = 100;     // chunk widths

// Type- and bound-checked reads (no exceptions: the web build cannot catch
// them). A value of the wrong kind or out of bounds is reported with the
// file, the key and the bound, and the built-in one kept.
class LevelReader {
public:
    explicit LevelReader(std::string file) : file_(std::move(file)) {}

    // The object under `key` of `parent` (the top level when parent is
    // null), with its keys checked against `known`.
    const nlohmann::json* Section(const nlohmann::json& parent, const char* key,
                                  std::initializer_list<const char*> known) {
        // A missing section is silent and gives null, which the readers below take as nothing to
        // read, so callers can pass the result straight on. The pointer points into the parent
        // document and is valid only as long as that lives.
        auto it = parent.find(key);
        if (it == parent.end()) return nullptr;
        if (!it->is_object()) {
            Warn(key, "should be an object");
            return nullptr;
        }
        Unknown(*it, known, std::string("in \"") + key + "\"");
        return &*it;
    }

    // Only warns, so a misspelt key is noticed instead of silently leaving the built-in value in
    // place.
    void Unknown(const nlohmann::json& object, std::initializer_list<const char*> known, const std::string& where) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (const char* k : known) found = found || it.key() == k;
            if (!found) eng::Log::Warning(file_, ": unknown key \"", it.key(), "\" ", where, "; ignored");
        }
    }

    // The reason text doubles as the result: empty means the number was taken. The warning prints
    // out after the read, so it relies on a refused read leaving out as it was.
    void Number(const nlohmann::json* j, const char* key, float& out, double lo, double hi) {
        if (const nlohmann::json* v = Find(j, key))
            if (std::string why = eng::ReadBoundedNumber(*v, lo, hi, out); !why.empty()) Keep(key, why, eng::ToText(out));
    }
    void Number(const nlohmann::json* j, const char* key, int& out, int lo, int hi) {
        if (const nlohmann::json* v = Find(j, key))
            if (std::string why = eng::ReadBoundedNumber(*v, lo, hi, out); !why.empty()) Keep(key, why, eng::ToText(out));
    }
    void Flag(const nlohmann::json* j, const char* key, bool& out) {
        if (const nlohmann::json* v = Find(j, key)) {
            if (v->is_boolean()) out = v->get<bool>();
            else Keep(key, "should be true or false", out ? "true" : "false");
        }
    }
    void Text(const nlohmann::json* j, const char* key, std::string& out) {
        if (const nlohmann::json* v = Find(j, key)) {
            // The limit counts bytes, not characters, so accented letters use it up faster.
            // Exactly 500 bytes still passes.
            if (v->is_string() && v->get_ref<const std::string&>().size() <= kMaxTextLength) out = v->get<std::string>();
            else Keep(key, eng::Str("should be a text of at most ", kMaxTextLength, " bytes"), "\"" + out + "\"");
        }
    }
    // All or nothing: one entry of the wrong kind or over length keeps the whole built-in list. An
    // empty array passes and replaces the list with an empty one.
    void Texts(const nlohmann::json* j, const char* key, std::vector<std::string>& out, size_t maxCount) {
        const nlohmann::json* v = Find(j, key);
        if (!v) return;
        bool fits = v->is_array() && v->size() <= maxCount;
        // fits is tested before each index, so a value that is not an array is never indexed and
        // the loop stops at the first bad entry.
        for (size_t i = 0; fits && i < v->size(); ++i)
            fits = (*v)[i].is_string() && (*v)[i].get_ref<const std::string&>().size() <= kMaxTextLength;
        if (!fits) {
            Keep(key, eng::Str("should be a list of at most ", maxCount, " texts of at most ", kMaxTextLength, " bytes"),
                 "the built-in one");
            return;
        }
        out = v->get<std::vector<std::string>>();
    }
    void Offset(const nlohmann::json* j, const char* key, eng::Vec3& out) {
        const nlohmann::json* v = Find(j, key);
        if (!v) return;
        // Read into a copy, so a bad third number cannot leave the offset half changed. With [0,
        // 9, "x"] the first two reads succeed, the third fails, and out keeps all three old
        // values.
        float o[3] = {out.x, out.y, out.z};
        bool fits = v->is_array() && v->size() == 3;
        for (size_t i = 0; fits && i < 3; ++i)
            fits = eng::ReadBoundedNumber((*v)[i], -kMaxCameraOffset, kMaxCameraOffset, o[i]).empty();
        if (!fits) {
            Keep(key, eng::Str("should be three numbers from ", -kMaxCameraOffset, " to ", kMaxCameraOffset),
                 "the built-in one");
            return;
        }
        out = {o[0], o[1], o[2]};
    }

    // Two numbers, 0 < min <= max.
    void Spacing(const nlohmann::json* j, const char* key, eng::Vec2& out) {
        const nlohmann::json* v = Find(j, key);
        if (!v) return;
        float f[2] = {out.x, out.y};
        bool fits = v->is_array() && v->size() == 2;
        for (size_t i = 0; fits && i < 2; ++i)
            fits = eng::ReadBoundedNumber((*v)[i], 0.01, kMaxCloudSpacing, f[i]).empty();
        // Each number may be in range while the pair is not: [1, 0.6] is refused, [0.6, 0.6] is
        // accepted as a fixed spacing.
        if (!fits || f[1] < f[0]) {
            Keep(key, eng::Str("should be two numbers from 0.01 to ", kMaxCloudSpacing, ", the first not above the second"),
                 "the built-in one");
            return;
        }
        out = {f[0], f[1]};
    }

private:
    const nlohmann::json* Find(const nlohmann::json* j, const char* key) {
        // A null object is a section the file left out. It reads as a missing key, so every field
        // in it keeps its built-in value without a warning.
        if (!j) return nullptr;
        auto it = j->find(key);
        return it == j->end() ? nullptr : &*it;
    }
    void Keep(const char* key, const std::string& why, const std::string& kept) {
        eng::Log::Warning(file_, ": \"", key, "\" ", why, "; keeping ", kept);
    }
    void Warn(const char* key, const std::string& why) {
        eng::Log::Warning(file_, ": \"", key, "\" ", why, "; ignored");
    }
    std::string file_;
};
}  // namespace

LevelData LoadLevelData(int levelIndex) {
    LevelData d;
    // An index outside 0 to 7 gives the plain defaults, with no file read and nothing logged here.
    // The check must come before kNames is indexed.
    if (levelIndex < 0 || levelIndex >= kLevelCount) return d;
    d.name = kNames[levelIndex];
    // The index counts from 0 and the files from 1: index 0 gives "Easy", "level1" and
    // data/levels/level1.json.
    d.scene = "level" + std::to_string(levelIndex + 1);
    const std::string resource = "levels/" + d.scene;
    const std::string file = "data/" + resource + ".json";
    auto doc = eng::LoadJsonResource(resource);
    // A null document and one that is not an object both end with the built-in level; only the
    // second is reported here.
    if (!doc || !doc->is_object()) {
        if (doc) eng::Log::Error(file, ": expected an object; using the built-in level");
        return d;
    }
    const nlohmann::json& j = *doc;
    LevelReader r(file);
    // This list must name each top-level key a designer may write, so a new field needs its key
    // here as well as a read below. "scene" is accepted without a warning, but d.scene stays the
    // one made from the index.
    r.Unknown(j, {"name", "scene", "clock", "snake", "pickups", "chunkTemplates", "camera", "clouds", "look", "tutorial"},
              "at the top level");
    r.Text(&j, "name", d.name);
    // The section's key list and the read go together: a key read but not listed would be applied
    // and still warned about as ignored.
    r.Number(r.Section(j, "clock", {"timeLeft"}), "timeLeft", d.timeLeft, 1, kMaxTimeLeft);
    const nlohmann::json* snake = r.Section(j, "snake", {"speed", "rotationSpeed", "startPieces"});
    r.Number(snake, "speed", d.speed, 0.1, kMaxSpeed);
    r.Number(snake, "rotationSpeed", d.rotationSpeed, 1, kMaxRotationSpeed);
    r.Number(snake, "startPieces", d.startPieces, 0, kMaxStartPieces);
    r.Number(r.Section(j, "pickups", {"timeAddScale"}), "timeAddScale", d.timeAddScale, 0.01, kMaxTimeAddScale);
    r.Texts(&j, "chunkTemplates", d.chunkTemplates, kMaxChunkTemplates);
    r.Offset(r.Section(j, "camera", {"offset"}), "offset", d.cameraOffset);
    if (const nlohmann::json* c = r.Section(j, "clouds", {"speed", "frequency", "hiddenOneIn"})) {
        r.Number(c, "speed", d.clouds.speed, 0, kMaxCloudSpeed);
        r.Spacing(c, "frequency", d.clouds.frequency);
        // 0 or 1 would hide every cloud: a level tunes its clouds, it keeps them.
        r.Number(c, "hiddenOneIn", d.clouds.hiddenOneIn, 2, 1000);
    }
    r.Text(&j, "look", d.look);
    r.Texts(&j, "tutorial", d.tutorial, kMaxTutorialPages);
    return d;
}

}  // namespace tarrowin
