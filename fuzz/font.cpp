// The shipped font's check: any bytes where the font should be are either
// the font this build ships or refused before the TrueType reader sees them.
#include "engine/render/Font.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::WriteData("fonts/DejaVuSans-Bold.ttf", data, size);
    const bool shipped =
        eng::Font::CheckShipped(std::string_view(reinterpret_cast<const char*>(data), size)).empty();
    auto font = eng::Font::LoadShipped(tw_fuzz::DataRoot() / "fonts/DejaVuSans-Bold.ttf", "fuzz");
    if (font->HasPictures() != shipped) __builtin_trap();
    return 0;
}
