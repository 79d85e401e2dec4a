// Chunk templates and their tuning, data/world/chunks.json.
#include "engine/scene/SceneGraph.h"
#include "fuzz/FuzzSupport.h"
#include "game/world/content/ContentData.h"

// Feeds arbitrary bytes to the chunk template loader as chunks.json and traps if it comes back
// with no templates at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::WriteData("world/chunks.json", data, size);
    eng::SceneGraph graph;
    if (tarrowin::content::LoadChunkTemplates(graph).empty()) __builtin_trap();
    return 0;
}
