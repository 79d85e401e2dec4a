// Pool sizes and pickups, data/world/content.json.
#include "fuzz/FuzzSupport.h"
#include "game/world/content/ContentData.h"

// Loads arbitrary bytes as content.json and traps unless each pool size lies in 0..20000 and the
// pickup weights add up to more than zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::WriteData("world/content.json", data, size);
    const tarrowin::content::ContentSettings s = tarrowin::content::LoadContentSettings();
    long total = 0;
    for (int n : s.poolSize)
        if (n < 0 || n > 20000) __builtin_trap();
    for (const auto& p : s.pickups) total += p.weight;
    if (total <= 0) __builtin_trap();
    return 0;
}
