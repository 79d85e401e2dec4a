// The menu's texts, data/texts/menu.json: any bytes give credits within their
// bounds (or the built-in ones), laid out on the credits screen as the menu
// does, with the shipped font.
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/JournalFuzz.h"
#include "game/scenes/MenuTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    static const eng::Font& font = [] () -> const eng::Font& {
        tw_fuzz::CopyShipped("fonts/DejaVuSans-Bold.ttf");
        return eng::Font::Default();
    }();
    if (!font.HasPictures()) __builtin_trap();  // the shipped font, or nothing real is laid out
    tw_fuzz::WriteData("texts/menu.json", data, size);
    const std::string credits = tarrowin::MenuTexts::LoadCredits();
    if (credits.empty() || credits.size() > 8000) __builtin_trap();

    // The credits screen's text: best fit from 56 down to 12 in its box.
    eng::TextStyle style;
    const eng::Rect box{0, 0, 1400, 560};
    const int fitted = eng::BestFitSize(font, credits, style, {box.width, box.height}, 12, 56);
    if (fitted < 12 || fitted > 56) __builtin_trap();
    style.size = float(fitted);
    style.wrapWidth = box.width;
    static std::vector<eng::GlyphQuad> quads;
    quads.clear();
    eng::LayoutTextInRect(font, credits, style, box, eng::TextAnchor::MiddleCenter, quads);
    if (quads.size() > credits.size()) __builtin_trap();
    return 0;
}
