#pragma once
// What a level is, as its designer wrote it in data/levels/levelN.json: the
// clock's starting time, the snake's speed and turn rate, how generous
// pickups are, which chunk templates the world is cut from, where the camera
// sits, how its clouds drift, the look of its world and the tutorial pages.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace tarrowin {

// How a level's cloud field drifts; every level has one (the field itself
// may still come up empty, one level start in three).
struct CloudTuning {
    float speed = 2;                 // world units per second along +z
    eng::Vec2 frequency{0.6f, 1};    // spacing between clouds, in chunk widths
    int hiddenOneIn = 3;             // one cloud in this many is hidden
};

struct LevelData {
    std::string name = "Level";  // shown in the menu
    std::string scene = "level1";
    float timeLeft = 30;
    float speed = 2.5f;           // world units per second
    float rotationSpeed = 116.7f; // degrees per second
    int startPieces = 3;
    float timeAddScale = 1;
    std::vector<std::string> chunkTemplates;  // empty: every template
    eng::Vec3 cameraOffset{0, 9, -7};         // from the head to the camera
    CloudTuning clouds;
    std::string look;  // its world's colours, sky and light: a look of data/world/palettes.json
    std::vector<std::string> tutorial;        // pages; only the first level has them
};

inline constexpr int kLevelCount = 8;

// Level i (0-based) from data/levels/level<i+1>.json. A missing or broken
// file logs an error naming it and gives the built-in values for that level.
LevelData LoadLevelData(int levelIndex);

}  // namespace tarrowin
