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
    if (j.contains("clouds")) {
        const nlohmann::json& c = j["clouds"];
        if (c.is_object()) {
            Read(c, "speed", d.clouds.speed, file);
            std::vector<float> f;
            Read(c, "frequency", f, file);
            if (f.size() == 2 && f[0] > 0 && f[1] >= f[0]) d.clouds.frequency = {f[0], f[1]};
            else if (c.contains("frequency")) eng::Log::Warning(file, ": cloud frequency needs two numbers, 0 < min <= max");
            Read(c, "hiddenOneIn", d.clouds.hiddenOneIn, file);
            if (d.clouds.hiddenOneIn < 2) d.clouds.hiddenOneIn = 2;  // 0 or 1 would hide them all
            if (!(d.clouds.speed >= 0)) d.clouds.speed = 2;
        } else {
            eng::Log::Warning(file, ": 'clouds' is a set of tuning values; every level keeps its clouds");
        }
    }
    Read(j, "tutorial", d.tutorial, file);
    // Keep the numbers where the game still plays.
    if (!(d.timeLeft > 0)) d.timeLeft = 30;
    if (!(d.speed > 0)) d.speed = LevelData{}.speed;
    if (!(d.rotationSpeed > 0)) d.rotationSpeed = LevelData{}.rotationSpeed;
    if (d.startPieces < 0) d.startPieces = 0;
    if (!(d.timeAddScale > 0)) d.timeAddScale = 1;
    return d;
}

}  // namespace tarrowin
