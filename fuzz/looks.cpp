// The look catalogue, data/looks/looks.json.
#include "fuzz/FuzzSupport.h"
#include "game/frontend/SnakeLooksCollection.h"

// Loads arbitrary bytes as the look catalogue and traps if the loader returns a catalogue with no
// looks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::WriteData("looks/looks.json", data, size);
    if (tarrowin::SnakeLooksCollection::LoadCatalogue().empty()) __builtin_trap();
    return 0;
}
