#pragma once
// Text laid out with a Font into glyph quads: UTF-8 decoding (a broken byte
// sequence shows the fallback glyph), lines broken at '\n' and, when a wrap
// width is set, between words (inside a word only when it alone is too
// wide), lines aligned left, centre or right, the block placed in a
// rectangle (UI text) or around a point (3D text), line spacing and best fit.
//
// Sizes are per em: pixels for the UI (canvas units times the canvas scale),
// world units for 3D text. Output is appended to the caller's vector, so a
// caller that clears and refills it each frame allocates nothing once warm.
#include <string_view>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/Font.h"
#include "engine/render/Rect.h"
#include "engine/render/TextAnchor.h"

namespace eng {

// One glyph picture: where it goes (y up) and where it is in the font atlas.
struct GlyphQuad {
    Rect position;
    Rect uv;
};

struct TextStyle {
    float size = 14.0f;        // per em
    float lineSpacing = 1.0f;  // times the font's line height
    float wrapWidth = 0.0f;    // > 0: lines break to stay this wide
    TextAlignment alignment = TextAlignment::Left;  // of lines within the block (point layout)
};

struct TextExtent {
    Vec2 size{0, 0};  // the widest line by the block's height
    int lines = 0;
};

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// The code point starting at `pos`, moving `pos` past it. A malformed
// sequence (stray continuation, overlong form, surrogate, beyond U+10FFFF,
// cut short) reads as one kReplacementCharacter and skips its bytes.
char32_t DecodeUtf8(std::string_view text, size_t& pos);

// The block's size: lines of ascent to descent, spaced by the line height
// times lineSpacing; width measured from pen to pen.
TextExtent MeasureText(const Font& font, std::string_view text, const TextStyle& style);

// The block placed with its own anchor point (fractions of its box) on
// `point`, lines aligned by style.alignment.
void LayoutText(const Font& font, std::string_view text, const TextStyle& style, Vec2 point, TextAnchor anchor,
                std::vector<GlyphQuad>& out);

// The block inside `box`: lines aligned and the block placed by `anchor`
// (upper/middle/lower, left/centre/right); style.alignment is not used.
// Wrapping is style.wrapWidth's (set it to the box width to wrap to it).
void LayoutTextInRect(const Font& font, std::string_view text, const TextStyle& style, const Rect& box,
                      TextAnchor anchor, std::vector<GlyphQuad>& out);

// The largest whole size from minSize to maxSize at which the text, wrapped
// to `box`'s width when `wrap`, fits inside `box`; minSize when none does.
// Sizes are multiplied by `unitScale` before measuring (canvas units laid
// out in pixels).
int BestFitSize(const Font& font, std::string_view text, const TextStyle& style, Vec2 box, int minSize, int maxSize,
                bool wrap = true, float unitScale = 1.0f);

}  // namespace eng
