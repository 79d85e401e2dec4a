/*
 * Load begins with the defaults of the struct and overwrites them with the members of a JSON
 * object that pass their checks. Reader does the checking, one method per kind of value, and
 * touches its output only when the value is acceptable. A missing key keeps the default silently,
 * while a value of the wrong kind keeps it with a warning that names the key.
 */
#include "game/journal/JournalSettings.h"

#include <array>
#include <filesystem>

#include "engine/core/Log.h"
#include "game/journal/JournalJson.h"

namespace tarrowin {
namespace {

using json = nlohmann::json;

// The order must match the enumerators of eng::TextAnchor, because Anchor casts the index found
// here straight to that type.
constexpr std::array<std::string_view, 9> kAnchorNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                       "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                       "LowerLeft",  "LowerCenter",  "LowerRight"};

// Holds a reference and a view, not copies, so it must not outlive the JSON root and the resource
// name it was made from.
struct Reader {
    const json& root;
    std::string_view source;

    // The pointer leads into root; null means the key is absent. Load makes sure that root is an
    // object before any lookup.
    const json* Find(const char* key) const {
        auto it = root.find(key);
        return it == root.end() ? nullptr : &*it;
    }
    void Wrong(const char* key, const char* wanted) const {
        eng::Log::Warning("Journal settings ", source, ": \"", key, "\" is not ", wanted, "; it keeps the default");
    }
    void Text(const char* key, std::string& out) const {
        if (const json* v = Find(key)) {
            if (v->is_string()) out = v->get<std::string>();
            else Wrong(key, "a text");
        }
    }
    void Bool(const char* key, bool& out) const {
        if (const json* v = Find(key)) {
            if (v->is_boolean()) out = v->get<bool>();
            else Wrong(key, "true or false");
        }
    }
    // A place inside the data folder, joined to it as it stands: from its
    // root ("/journal/"), no step up out of it, no NUL.
    void Folder(const char* key, std::string& out) const {
        // Starting from the default lets an absent key or a value that is no text pass the check
        // below unchanged, so Text's warning is not followed by a second one.
        std::string v = out;
        Text(key, v);
        bool ok = !v.empty() && v[0] == '/' && v.find('\0') == std::string::npos && v.find('\\') == std::string::npos;
        // Compares whole path parts: "/a/../b/" is refused, while "/a..b/" is accepted.
        for (const auto& part : std::filesystem::path(v)) ok = ok && part != "..";
        if (ok) out = v;
        else Wrong(key, "a folder inside the data folder (\"/journal/\")");
    }
    // One file name, no folder in it.
    void FileName(const char* key, std::string& out) const {
        std::string v = out;
        Text(key, v);
        // The length 3 is needed: without it the string would end at the NUL, and NUL would not be
        // among the characters refused.
        if (!v.empty() && v != "." && v != ".." && v.find_first_of(std::string("/\\\0", 3)) == std::string::npos)
            out = v;
        else Wrong(key, "a file name");
    }
    // [r, g, b] or [r, g, b, a], each 0 to 1.
    void Colour(const char* key, eng::Color& out) const {
        const json* v = Find(key);
        if (!v) return;
        bool ok = v->is_array() && (v->size() == 3 || v->size() == 4);
        // The loop stops at the first bad entry, and is_number comes before get, so a text inside
        // the array is refused without being converted.
        for (size_t i = 0; ok && i < v->size(); ++i)
            ok = (*v)[i].is_number() && (*v)[i].get<double>() >= 0 && (*v)[i].get<double>() <= 1;
        if (!ok) return Wrong(key, "a colour [r, g, b, a] of values 0 to 1");
        // Alpha starts at 1 for arrays of three: [0.2, 0.4, 0.6] becomes {0.2, 0.4, 0.6, 1}.
        eng::Color c{1, 1, 1, 1};
        for (size_t i = 0; i < v->size(); ++i) c[int(i)] = (*v)[i].get<float>();
        out = c;
    }
    void Anchor(const char* key, eng::TextAnchor& out) const {
        const json* v = Find(key);
        if (!v) return;
        if (v->is_string())
            for (size_t i = 0; i < kAnchorNames.size(); ++i)
                if (kAnchorNames[i] == v->get_ref<const std::string&>()) {
                    // The position in the list is the value: "LowerLeft" is at index 6. A text
                    // that matches no name leaves the loop and ends in the warning, as does a
                    // value that is not a text.
                    out = eng::TextAnchor(i);
                    return;
                }
        Wrong(key, "an alignment such as \"MiddleCenter\"");
    }
};

}  // namespace

// Never returns null, so callers can use the result directly. Each call makes a new object;
// achievementUIElement and grantAudioClip stay unset here.
std::shared_ptr<JournalSettings> JournalSettings::Load(std::string_view resourceName) {
    auto s = std::make_shared<JournalSettings>();
    const std::optional<json> root = journaljson::LoadResource(resourceName);
    if (!root) return s;
    if (!root->is_object()) {
        eng::Log::Warning("Journal settings ", resourceName, " are not an object; using the defaults");
        return s;
    }
    const Reader r{*root, resourceName};
    r.Folder("saveDataPath", s->saveDataPath);
    r.FileName("saveFileName", s->saveFileName);
    r.Bool("autoSave", s->autoSave);
    r.Text("achievementPointValueName", s->achievementPointValueName);
    r.Colour("baseColor", s->baseColor);
    r.Colour("accentColor", s->accentColor);
    r.Colour("progressBarColor", s->progressBarColor);
    r.Colour("progressBarCompleteColor", s->progressBarCompleteColor);
    r.Colour("progressBarBackgroundColor", s->progressBarBackgroundColor);
    r.Colour("exitButtonColor", s->exitButtonColor);
    // This value and altRowShading do not affect ValueBackgroundColor() and AltRowShading(), which
    // derive their colours from baseColor.
    r.Colour("valueBackgroundColor", s->valueBackgroundColor);
    r.Colour("altRowShading", s->altRowShading);
    r.Anchor("secretTextAlignment", s->secretTextAlignment);
    r.Text("hiddenAchievementTitle", s->hiddenAchievementTitle);
    r.Text("hiddenAchievementDescription", s->hiddenAchievementDescription);
    r.Colour("progressBarSecretiveColor", s->progressBarSecretiveColor);
    r.Colour("secretValueBackgroundColor", s->secretValueBackgroundColor);
    r.Bool("secretShowReward", s->secretShowReward);
    return s;
}

}  // namespace tarrowin
