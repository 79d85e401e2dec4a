// A level's designer file, data/levels/level1.json.
#include "fuzz/FuzzSupport.h"
#include "game/scenes/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::WriteData("levels/level1.json", data, size);
    const tarrowin::LevelData d = tarrowin::LoadLevelData(0);
    // What the game builds from it must stay within the bounds it checks.
    if (!(d.speed > 0 && d.speed <= 50) || d.startPieces < 0 || d.startPieces > 200 || d.tutorial.size() > 20)
        __builtin_trap();
    return 0;
}
