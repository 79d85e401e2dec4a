/*
 * Turns UTF-8 text into measured lines and glyph quads. LineBreaker decodes the text and yields
 * one line at a time; Measure runs it for the block's size, and Emit runs it again to place the
 * glyphs, so both passes must see the same font, text, size and wrap width to agree. The two
 * layout functions differ only in how they turn the measured size into a left edge, a top and an
 * alignment. Best fit repeats Measure at different sizes.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

bool InRange(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

// What a code point draws as; null for those that take no room (controls,
// carriage returns, byte order marks).
const FontGlyph* GlyphOf(const Font& font, char32_t c) {
    // A tab draws and advances as a single space; there are no tab stops.
    if (c == U'\t') c = U' ';
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF || c == 0x200B) return nullptr;
    return &font.Glyph(c);
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

struct Line {
    size_t begin = 0, end = 0;  // the bytes drawn
    float width = 0;
};

// Hands out the lines of a text one at a time, so nothing is stored.
class LineBreaker {
public:
    // The limit is widened slightly so rounding does not break a line that just fits: a wrap width
    // of 100 becomes about 100.0011. Zero or less turns wrapping off.
    LineBreaker(const Font& font, std::string_view text, float size, float wrapWidth)
        : font_(font), text_(text), size_(size), wrap_(wrapWidth > 0 ? wrapWidth * (1.0f + 1e-5f) + 1e-4f : 0.0f) {}

    // Returns false only after the last line was handed out. Text ending in a newline yields one
    // more, empty line: "a\n" gives two.
    bool Next(Line& line) {
        if (done_) return false;
        const size_t begin = pos_;
        size_t i = pos_;
        float pen = 0;
        const FontGlyph* prev = nullptr;
        bool haveBreak = false, prevSpace = false;
        size_t breakAt = 0;
        float breakWidth = 0;
        while (i < text_.size()) {
            size_t next = i;
            const char32_t c = DecodeUtf8(text_, next);
            if (c == U'\n') {
                line = {begin, i, pen};
                pos_ = next;
                return true;
            }
            const FontGlyph* g = GlyphOf(font_, c);
            if (!g) {
                i = next;
                continue;
            }
            const bool space = IsSpace(c);
            // The same kerning and advance sums as in Emit; if one changes, the other must follow
            // or alignment drifts from the measured width.
            const float after = pen + (prev ? font_.Kerning(*prev, *g) * size_ : 0.0f) + g->advance * size_;
            // A space never triggers a break, so spaces may run past the limit at a line's end.
            if (wrap_ > 0 && !space && after > wrap_) {
                if (haveBreak) {
                    line = {begin, breakAt, breakWidth};
                    // The whole run of spaces at the break is skipped, so the next line starts
                    // with a word. Looking at single bytes is enough, since space and tab are
                    // ASCII.
                    size_t p = breakAt;
                    while (p < text_.size() && IsSpace(char32_t(uint8_t(text_[p])))) ++p;
                    pos_ = p;
                    return true;
                }
                // Needs one glyph already on the line, so a glyph wider than the limit still gets
                // a line and the loop moves on.
                if (i > begin && prev) {  // a word wider than the line breaks where it must
                    line = {begin, i, pen};
                    pos_ = i;
                    return true;
                }
            }
            // Only the first space of a run marks the break, which leaves the run out of the
            // line's width.
            if (space && !prevSpace) {
                haveBreak = true;
                breakAt = i;
                breakWidth = pen;
            }
            prevSpace = space;
            pen = after;
            prev = g;
            i = next;
        }
        line = {begin, text_.size(), pen};
        done_ = true;
        return true;
    }

private:
    const Font& font_;
    std::string_view text_;
    float size_, wrap_;
    size_t pos_ = 0;
    bool done_ = false;
};

float BlockHeight(const Font& font, const TextStyle& style, int lines) {
    // The first line takes ascent to descent and each further one a line step: with ascent 0.8,
    // descent -0.2, line height 1.2, spacing 1 and size 10, three lines take 10 + 2 * 12 = 34.
    if (lines <= 0) return 0.0f;
    return (font.Ascent() - font.Descent()) * style.size +
           float(lines - 1) * font.LineHeight() * style.lineSpacing * style.size;
}

TextExtent Measure(const Font& font, std::string_view text, const TextStyle& style) {
    TextExtent e;
    if (text.empty()) return e;
    LineBreaker lines(font, text, style.size, style.wrapWidth);
    Line line;
    while (lines.Next(line)) {
        ++e.lines;
        e.size.x = std::max(e.size.x, line.width);
    }
    e.size.y = BlockHeight(font, style, e.lines);
    return e;
}

// Lines placed from the block's top: each at left + (alignWidth - width) * alignX.
void Emit(const Font& font, std::string_view text, const TextStyle& style, float left, float alignWidth, float alignX,
          float top, std::vector<GlyphQuad>& out) {
    if (!font.HasPictures()) return;
    const float size = style.size;
    const float advance = font.LineHeight() * style.lineSpacing * size;
    float baseline = top - font.Ascent() * size;
    LineBreaker lines(font, text, size, style.wrapWidth);
    Line line;
    while (lines.Next(line)) {
        float pen = left + (alignWidth - line.width) * alignX;
        const FontGlyph* prev = nullptr;
        for (size_t i = line.begin; i < line.end;) {
            const FontGlyph* g = GlyphOf(font, DecodeUtf8(text, i));
            if (!g) continue;
            if (prev) pen += font.Kerning(*prev, *g) * size;
            // A glyph without a picture, such as a blank, adds no quad but still moves the pen.
            if (g->HasPicture())
                out.push_back({{pen + g->quad.x * size, baseline + g->quad.y * size, g->quad.width * size,
                                g->quad.height * size},
                               g->uv});
            pen += g->advance * size;
            prev = g;
        }
        baseline -= advance;
    }
}

float AlignFraction(TextAlignment a) {
    return a == TextAlignment::Left ? 0.0f : a == TextAlignment::Center ? 0.5f : 1.0f;
}

}  // namespace

// Below the end of the text each call moves `pos` by at least one byte, so decoding loops finish;
// at the end it stays put. E2 82 AC gives 2, then 0x82, then 0x20AC.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    if (pos >= text.size()) return kReplacementCharacter;
    const uint8_t b0 = uint8_t(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int count;
    uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
    char32_t c;
    if (InRange(b0, 0xC2, 0xDF)) {
        count = 1;
        c = b0 & 0x1F;
    } else if (InRange(b0, 0xE0, 0xEF)) {
        count = 2;
        c = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;       // overlong
        else if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (InRange(b0, 0xF0, 0xF4)) {
        count = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;       // overlong
        else if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        ++pos;  // a stray continuation byte or one no encoding uses
        return kReplacementCharacter;
    }
    size_t i = pos + 1;
    for (int k = 0; k < count; ++k, ++i) {
        const uint8_t b = i < text.size() ? uint8_t(text[i]) : 0;
        if (i >= text.size() || !InRange(b, k == 0 ? lo : 0x80, k == 0 ? hi : 0xBF)) {
            // The byte that did not fit is left for the next call: E2 82 41 reads as one
            // replacement character, then 'A'.
            pos = i;  // the lead and the continuations that were right
            return kReplacementCharacter;
        }
        c = (c << 6) | (b & 0x3F);
    }
    pos = i;
    return c;
}

TextExtent MeasureText(const Font& font, std::string_view text, const TextStyle& style) {
    return Measure(font, text, style);
}

void LayoutText(const Font& font, std::string_view text, const TextStyle& style, Vec2 point, TextAnchor anchor,
                std::vector<GlyphQuad>& out) {
    if (text.empty()) return;
    const TextExtent e = Measure(font, text, style);
    const float left = point.x - e.size.x * AnchorX(anchor);
    // y points up, so the top is bottom plus height: a 100 by 20 block centred on (50, 50) has
    // left 0, bottom 40 and top 60.
    const float bottom = point.y - e.size.y * AnchorY(anchor);
    Emit(font, text, style, left, e.size.x, AlignFraction(style.alignment), bottom + e.size.y, out);
}

void LayoutTextInRect(const Font& font, std::string_view text, const TextStyle& style, const Rect& box,
                      TextAnchor anchor, std::vector<GlyphQuad>& out) {
    if (text.empty()) return;
    const TextExtent e = Measure(font, text, style);
    // A block taller than the box makes the difference negative: an upper anchor then still holds
    // the top edge and spills downwards, a middle one spills evenly both ways.
    const float bottom = box.y + (box.height - e.size.y) * AnchorY(anchor);
    Emit(font, text, style, box.x, box.width, AnchorX(anchor), bottom + e.size.y, out);
}

int BestFitSize(const Font& font, std::string_view text, const TextStyle& style, Vec2 box, int minSize, int maxSize,
                bool wrap, float unitScale) {
    if (minSize > maxSize) std::swap(minSize, maxSize);
    // Written as a negation so that NaN falls back to 1 as well.
    if (!(unitScale > 0)) unitScale = 1.0f;
    TextStyle s = style;
    if (wrap) s.wrapWidth = box.x;
    auto fits = [&](int size) {
        s.size = float(size) * unitScale;
        const TextExtent e = Measure(font, text, s);
        // The tolerance grows with the box: 0.1 for a box 1000 wide.
        const float slack = 1e-4f * std::max(1.0f, std::max(box.x, box.y));
        return e.size.x <= box.x + slack && e.size.y <= box.y + slack;
    };
    // Fitting shrinks as the size grows; keep the largest size known to fit.
    int lo = minSize, hi = maxSize;
    if (fits(hi)) return hi;
    // `hi` is known not to fit, while `lo` fits or is the untested minSize. From 10 to 20 with 13
    // the largest fit, it tries 20, 15, 12, 13, 14 and returns 13.
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace eng
