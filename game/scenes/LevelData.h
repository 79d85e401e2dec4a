#pragma once
// What a level is, as its designer wrote it in data/levels/levelN.json: the
// clock's starting time, the snake's speed and turn rate, how generous
// pickups are, which chunk templates the world is cut from, where the camera
// sits, whether clouds drift over it and the tutorial pages.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace tarrowin {

struct LevelData {
    std::string name = "Level";  // shown in the menu
    std::string scene = "level1";
    float timeLeft = 30;
    float speed = 3;
    float rotationSpeed = 140;
    int startPieces = 3;
    float timeAddScale = 1;
    std::vector<std::string> chunkTemplates;  // empty: every template
    eng::Vec3 cameraOffset{0, 9, -7};         // from the head to the camera
    bool clouds = true;
    std::vector<std::string> tutorial;        // pages; only the first level has them
};

inline constexpr int kLevelCount = 8;

// Level i (0-based) from data/levels/level<i+1>.json. A missing or broken
// file logs an error naming it and gives the built-in values for that level.
LevelData LoadLevelData(int levelIndex);

}  // namespace tarrowin
