#include "game/scenes/LevelData.h"

#include "engine/core/Log.h"
#include "engine/storage/Json.h"

namespace tarrowin {
namespace {
const char* kNames[kLevelCount] = {"Easy", "Normal", "Expert", "Marathon", "Zoom", "Bird's Eye", "Impossible", "Dash"};

// Type-checked reads (no exceptions: the web build cannot catch them). A
// value of the wrong kind is reported and the built-in one kept.
bool Fits(const nlohmann::json& v, float*) { return v.is_number(); }
bool Fits(const nlohmann::json& v, int*) { return v.is_number_integer(); }
bool Fits(const nlohmann::json& v, bool*) { return v.is_boolean(); }
bool Fits(const nlohmann::json& v, std::string*) { return v.is_string(); }
bool Fits(const nlohmann::json& v, std::vector<std::string>*) {
    if (!v.is_array()) return false;
    for (const auto& e : v)
        if (!e.is_string()) return false;
    return true;
}
bool Fits(const nlohmann::json& v, std::vector<float>*) {
    if (!v.is_array()) return false;
    for (const auto& e : v)
        if (!e.is_number()) return false;
    return true;
}

template <class T> void Read(const nlohmann::json& j, const char* key, T& out, const std::string& file) {
    if (!j.is_object() || !j.contains(key)) return;
    const nlohmann::json& v = j[key];
    if (!Fits(v, static_cast<T*>(nullptr))) {
        eng::Log::Warning(file, ": '", key, "' has the wrong kind of value; keeping the built-in one");
        return;
    }
    out = v.get<T>();
}
}  // namespace

LevelData LoadLevelData(int levelIndex) {
    LevelData d;
    if (levelIndex < 0 || levelIndex >= kLevelCount) return d;
    d.name = kNames[levelIndex];
    d.scene = "level" + std::to_string(levelIndex + 1);
    const std::string resource = "levels/" + d.scene;
    const std::string file = "data/" + resource + ".json";
    auto doc = eng::LoadJsonResource(resource);
    if (!doc || !doc->is_object()) {
        if (doc) eng::Log::Error(file, ": expected an object; using the built-in level");
        return d;
    }
    const nlohmann::json& j = *doc;
    Read(j, "name", d.name, file);
    if (j.contains("clock")) Read(j["clock"], "timeLeft", d.timeLeft, file);
    if (j.contains("snake")) {
        Read(j["snake"], "speed", d.speed, file);
        Read(j["snake"], "rotationSpeed", d.rotationSpeed, file);
        Read(j["snake"], "startPieces", d.startPieces, file);
    }
    if (j.contains("pickups")) Read(j["pickups"], "timeAddScale", d.timeAddScale, file);
    Read(j, "chunkTemplates", d.chunkTemplates, file);
    if (j.contains("camera") && j["camera"].contains("offset")) {
        std::vector<float> o;
        Read(j["camera"], "offset", o, file);
        if (o.size() == 3) d.cameraOffset = {o[0], o[1], o[2]};
        else eng::Log::Warning(file, ": camera offset needs three numbers");
    }
    Read(j, "clouds", d.clouds, file);
    Read(j, "tutorial", d.tutorial, file);
    // Keep the numbers where the game still plays.
    if (!(d.timeLeft > 0)) d.timeLeft = 30;
    if (!(d.speed > 0)) d.speed = 3;
    if (!(d.rotationSpeed > 0)) d.rotationSpeed = 140;
    if (d.startPieces < 0) d.startPieces = 0;
    if (!(d.timeAddScale > 0)) d.timeAddScale = 1;
    return d;
}

}  // namespace tarrowin
