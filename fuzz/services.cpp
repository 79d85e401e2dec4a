// The game's service accounts, data/services.json: any bytes give a
// configuration of texts (empty where the file left them out) and the nine
// boards (ten with the daily run's), and the house banner links to one of its store links or nowhere.
#include "fuzz/FuzzSupport.h"
#include "game/services/ServicesConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::WriteData("services.json", data, size);
    static const char banner[] = R"({"headline": "Tarrowin", "line": "Rate the game.", "link": "other"})";
    tw_fuzz::WriteData("house-banner.json", reinterpret_cast<const uint8_t*>(banner), sizeof banner - 1);
    const tarrowin::ServicesConfig c = tarrowin::ServicesConfig::Load();
    if (c.Boards().size() != (c.dailyBoardId.empty() ? 9u : 10u)) __builtin_trap();
    if (c.houseBanner.link != c.otherStoreLink) __builtin_trap();
    return 0;
}
