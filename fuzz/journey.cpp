// The scripted-input file of --input: any bytes are a journey or an error
// naming the file and the event, and a journey's times stay bounded.
#include <string>

#include "app/Journey.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    std::string error;
    auto journey = tarrowin::app::Journey::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                                 "journey.json", error);
    if (journey.has_value() == !error.empty()) __builtin_trap();
    if (journey)
        for (const auto& e : journey->Events())
            if (!(e.at >= 0 && e.at <= 3600) || !(e.within >= 0 && e.within <= 3600)) __builtin_trap();
    return 0;
}
