// Ground and water palettes, data/world/palettes.json.
#include "fuzz/FuzzSupport.h"
#include "game/world/content/ContentData.h"

// Loads arbitrary bytes as palettes.json and traps if either the ground list or the water list
// comes back empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::WriteData("world/palettes.json", data, size);
    const tarrowin::content::Palettes p = tarrowin::content::LoadPalettes();
    if (p.grounds.empty() || p.waters.empty()) __builtin_trap();
    return 0;
}
