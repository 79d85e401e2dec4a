// The house banner card, data/house-banner.json, beside a sound services
// file: any bytes give a card whose link is one of the store links or none.
#include "fuzz/FuzzSupport.h"
#include "game/services/ServicesConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    static const char services[] =
        R"({"storeLinks": {"own": "https://tarrowin.example/store", "other": "https://tarrowin.example/more"}})";
    tw_fuzz::WriteData("services.json", reinterpret_cast<const uint8_t*>(services), sizeof services - 1);
    tw_fuzz::WriteData("house-banner.json", data, size);
    const tarrowin::ServicesConfig c = tarrowin::ServicesConfig::Load();
    const std::string& link = c.houseBanner.link;
    if (!link.empty() && link != c.ownStoreLink && link != c.otherStoreLink) __builtin_trap();
    return 0;
}
