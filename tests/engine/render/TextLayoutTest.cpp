/*
 * Checks the path from UTF-8 bytes to placed glyph quads: decoding, line breaking and wrapping,
 * measuring, anchoring and the search for a fitting size. Expected positions come from the font's
 * own metrics and from MeasureText rather than from fixed numbers, so the tests hold for whatever
 * the default font's proportions are. Helpers turn a quad back into the pen position and baseline
 * it was placed from. The fixture's quad list is shared by the calls within a test, which clear it
 * before laying out again so that counts and indices refer to one layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "tests/support/AllocCounter.h"

using namespace eng;

namespace {

std::u32string Decode(std::string_view s) {
    std::u32string out;
    // The loop has no step of its own: DecodeUtf8 moves i past what it consumed, and must move it
    // even on broken input or the loop would not end.
    for (size_t i = 0; i < s.size();) out.push_back(DecodeUtf8(s, i));
    return out;
}

// Where the pen stood for a quad of glyph `g` at `size`: undoes the bearing.
float PenOf(const GlyphQuad& q, const FontGlyph& g, float size) { return q.position.x - g.quad.x * size; }
// The vertical counterpart of PenOf: taking off the glyph's offset above or below the line gives
// the baseline, which is the same for every glyph of a line.
float BaselineOf(const GlyphQuad& q, const FontGlyph& g, float size) { return q.position.y - g.quad.y * size; }

struct LayoutFixture : ::testing::Test {
    const Font& font = Font::Default();
    std::vector<GlyphQuad> quads;
    // A wrap width of 0 means no wrapping, which the tests use to measure the natural width of a
    // text.
    TextStyle Style(float size, float wrap = 0, TextAlignment align = TextAlignment::Left) {
        TextStyle s;
        s.size = size;
        s.wrapWidth = wrap;
        s.alignment = align;
        return s;
    }
};

}  // namespace

TEST(Utf8, DecodesWellFormedTextAndReplacesEachBrokenSequenceOnce) {
    const char32_t R = kReplacementCharacter;
    struct Case {
        const char* bytes;
        std::u32string expected;
    };
    // A broken sequence costs one replacement for its longest valid beginning. E2 82 could still
    // become a character, so the pair gives one; 80 may not follow E0, so E0, 80 and AF give one
    // each. The literal before "A" is split because a hex escape would otherwise take the A as
    // another digit.
    const Case cases[] = {
        {"Az", U"Az"},
        {"\xC3\xA9t\xC3\xA9", U"été"},
        {"\xE2\x82\xAC 5", U"€ 5"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\x80z", {U'a', R, U'z'}},              // a stray continuation byte
        {"\xC0\xAF", {R, R}},                     // overlong '/': neither byte is a lead
        {"\xE0\x80\xAF", {R, R, R}},              // overlong three-byte form
        {"\xED\xA0\x80", {R, R, R}},              // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},       // past U+10FFFF
        {"\xE2\x82", {R}},                        // cut short at the end
        {"\xE2\x82" "A", {R, U'A'}},              // cut short by a new character
        {"\xF0\x9F\x98" "\xC3\xA9", {R, U'é'}},   // a valid lead and two of three continuations
        {"\xFF\xFE", {R, R}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.bytes;
}

TEST_F(LayoutFixture, BrokenBytesShowTheFallbackGlyphAndControlsShowNothing) {
    // The literal is split because b is a hex digit and would join the escape before it. Three
    // quads are left: a, the fallback for FF, and b.
    LayoutText(font, "a\xFF" "b\x01\r\t", Style(20), {0, 0}, TextAnchor::LowerLeft, quads);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[1].uv, font.Glyph(Font::kFallback).uv);
    EXPECT_EQ(quads[2].uv, font.Glyph(U'b').uv);
}

TEST_F(LayoutFixture, PlacesTheBlockInItsRectangleByAnchor) {
    const Rect box{100, 200, 400, 300};
    const float size = 30;
    const TextStyle style = Style(size);
    const std::string text = "Hi";
    const TextExtent e = MeasureText(font, text, style);
    ASSERT_EQ(e.lines, 1);
    // Descent is a signed offset from the baseline, so subtracting it adds the part below the
    // line. A single line has no line gap in its height.
    EXPECT_NEAR(e.size.y, (font.Ascent() - font.Descent()) * size, 1e-3f);
    const FontGlyph& h = font.Glyph(U'H');
    struct Case {
        TextAnchor anchor;
        float left, top;  // where the block's pen starts and its top lies
    };
    // Rect y grows upwards from the bottom edge, and the vertical values are where the block's top
    // lies. For this box the top is at 500 for upper anchors, 350 plus half the block height for
    // middle ones, and 200 plus the block height for lower ones.
    const float l = box.x, c = box.x + (box.width - e.size.x) / 2, r = box.x + box.width - e.size.x;
    const float t = box.y + box.height, m = box.y + (box.height + e.size.y) / 2, b = box.y + e.size.y;
    const Case cases[] = {
        {TextAnchor::UpperLeft, l, t},   {TextAnchor::UpperCenter, c, t},   {TextAnchor::UpperRight, r, t},
        {TextAnchor::MiddleLeft, l, m},  {TextAnchor::MiddleCenter, c, m},  {TextAnchor::MiddleRight, r, m},
        {TextAnchor::LowerLeft, l, b},   {TextAnchor::LowerCenter, c, b},   {TextAnchor::LowerRight, r, b},
    };
    for (const Case& k : cases) {
        quads.clear();
        LayoutTextInRect(font, text, style, box, k.anchor, quads);
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_NEAR(PenOf(quads[0], h, size), k.left, 1e-3f) << int(k.anchor);
        // The first baseline lies one ascent below the top of the block.
        EXPECT_NEAR(BaselineOf(quads[0], h, size), k.top - font.Ascent() * size, 1e-3f) << int(k.anchor);
        EXPECT_EQ(quads[0].uv, h.uv);
        EXPECT_NEAR(quads[0].position.height, h.quad.height * size, 1e-3f);
    }
}

TEST_F(LayoutFixture, AroundAPointLinesAlignWithinTheBlock) {
    // Two lines of different widths: the block's own anchor sits on the point;
    // each line's left, centre or right lines up with the block's.
    const float size = 2;
    // The newline yields no quad, so quads 0 and 1 are the narrow line and 2 to 4 the wide one.
    const std::string text = "ii\nWWW";
    const FontGlyph& i = font.Glyph(U'i');
    const FontGlyph& w = font.Glyph(U'W');
    const float narrow = MeasureText(font, "ii", Style(size)).size.x;
    const float wide = MeasureText(font, "WWW", Style(size)).size.x;
    // The wide line sets the block's width, so it must really be the wider one for the expected
    // offsets to hold.
    ASSERT_LT(narrow, wide);
    struct Case {
        TextAlignment align;
        float narrowLeft;  // relative to the block's left
    };
    // With widths of 1 and 5, say, the narrow line would start 0, 2 or 4 to the right of the
    // block's left edge.
    const Case cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, (wide - narrow) / 2},
                          {TextAlignment::Right, wide - narrow}};
    for (const Case& c : cases) {
        quads.clear();
        LayoutText(font, text, Style(size, 0, c.align), {10, 5}, TextAnchor::MiddleCenter, quads);
        ASSERT_EQ(quads.size(), 5u);
        const float blockLeft = 10 - wide / 2;
        EXPECT_NEAR(PenOf(quads[2], w, size), blockLeft, 1e-4f);
        EXPECT_NEAR(PenOf(quads[0], i, size), blockLeft + c.narrowLeft, 1e-4f) << int(c.align);
        // The second line sits one line height lower.
        EXPECT_NEAR(BaselineOf(quads[0], i, size) - BaselineOf(quads[2], w, size), font.LineHeight() * size, 1e-4f);
    }
    // Lower-left on the point: the block's bottom-left corner is the point.
    quads.clear();
    LayoutText(font, "WWW", Style(size), {0, 0}, TextAnchor::LowerLeft, quads);
    EXPECT_NEAR(PenOf(quads[0], w, size), 0, 1e-4f);
    // The block's bottom is at 0, so the baseline stands above it by the depth of the descent.
    EXPECT_NEAR(BaselineOf(quads[0], w, size), -font.Descent() * size, 1e-4f);
}

TEST_F(LayoutFixture, LinesBreakAtNewlinesAndLineSpacingSpreadsThem) {
    TextStyle style = Style(10);
    style.lineSpacing = 1.5f;
    const TextExtent e = MeasureText(font, "a\n\nb\n", style);
    EXPECT_EQ(e.lines, 4) << "an empty line and a trailing newline count";
    // Spacing applies only between lines: four lines have three gaps, each 1.5 line heights, on
    // top of one plain line's height.
    EXPECT_NEAR(e.size.y, (font.Ascent() - font.Descent()) * 10 + 3 * font.LineHeight() * 1.5f * 10, 1e-3f);
    LayoutText(font, "a\n\nb", style, {0, 0}, TextAnchor::UpperLeft, quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(BaselineOf(quads[0], font.Glyph(U'a'), 10) - BaselineOf(quads[1], font.Glyph(U'b'), 10),
                2 * font.LineHeight() * 1.5f * 10, 1e-3f);
    // Empty text has no line at all, although an empty line inside a text counts as one.
    EXPECT_EQ(MeasureText(font, "", style).lines, 0);
    EXPECT_EQ(MeasureText(font, "", style).size, Vec2(0, 0));
}

TEST_F(LayoutFixture, WrappingBreaksBetweenWordsAndInsideWordsOnlyWhenTheyAreTooWide) {
    const float size = 20;
    const float oneTwo = MeasureText(font, "one two", Style(size)).size.x;
    const float all = MeasureText(font, "one two three", Style(size)).size.x;
    ASSERT_LT(oneTwo, all);
    struct Case {
        const char* text;
        float wrap;
        int lines;
    };
    // The 0.01 added to or taken from a measured width puts each case clearly on one side of the
    // limit, where an exact match could tip either way through rounding.
    const Case cases[] = {
        {"one two three", all + 1, 1},
        {"one two three", oneTwo + 0.01f, 2},  // "one two" | "three"
        {"one two three", oneTwo - 0.01f, 3},
        {"iii   iii", MeasureText(font, "iii", Style(size)).size.x + 0.01f, 2},  // the spaces go with the break
        {"iiiiiiiiii", MeasureText(font, "iiii", Style(size)).size.x + 0.01f, 3},  // iiii|iiii|ii
        {"W", 1, 1},  // a single glyph wider than the line still shows
        {"a\nb c", 1000, 2},
    };
    for (const Case& c : cases) {
        const TextStyle style = Style(size, c.wrap);
        const TextExtent e = MeasureText(font, c.text, style);
        EXPECT_EQ(e.lines, c.lines) << c.text << " in " << c.wrap;
        if (c.lines > 1 && std::string(c.text) != "W") {
            // Holds for the line of i's with three spaces too, so spaces at a break do not count
            // towards the width.
            EXPECT_LE(e.size.x, c.wrap + 1e-3f) << c.text;
        }
    }
    // Nothing is lost at a break: every letter is drawn, in order.
    LayoutText(font, "one two three", Style(size, oneTwo - 0.01f), {0, 0}, TextAnchor::UpperLeft, quads);
    // Spaces yield no quads: three, three and five letters make 11, so the last word starts at
    // index 6.
    ASSERT_EQ(quads.size(), 11u);
    EXPECT_EQ(quads[6].uv, font.Glyph(U't').uv);
    EXPECT_EQ(quads[10].uv, font.Glyph(U'e').uv);
    EXPECT_LT(quads[8].position.y, quads[5].position.y) << "'three' is on the last line";
}

TEST_F(LayoutFixture, BestFitPicksTheLargestSizeThatFits) {
    const std::string text = "Best fit keeps long captions inside their box";
    const Vec2 box{300, 120};
    const int size = BestFitSize(font, text, TextStyle{}, box, 10, 80);
    // A result at either limit would say nothing about fitting, and the check one size larger
    // relies on the search having stopped inside the range.
    ASSERT_GT(size, 10);
    ASSERT_LT(size, 80);
    // Wraps at the box width as the search is expected to, so a larger size costs height through
    // both taller and more lines.
    auto extent = [&](int s) { return MeasureText(font, text, Style(float(s), box.x)); };
    EXPECT_LE(extent(size).size.y, box.y);
    EXPECT_GT(extent(size + 1).size.y, box.y) << "one size larger no longer fits";

    EXPECT_EQ(BestFitSize(font, "ok", TextStyle{}, box, 10, 40), 40) << "short text takes the largest size";
    EXPECT_EQ(BestFitSize(font, text, TextStyle{}, {5, 5}, 10, 40), 10) << "nothing fits: the smallest";
    EXPECT_EQ(BestFitSize(font, "ok", TextStyle{}, box, 40, 10), 40) << "a reversed range still works";
    // In canvas units drawn at twice the size, the box in pixels is twice as big too.
    EXPECT_EQ(BestFitSize(font, text, TextStyle{}, box * 2.0f, 10, 80, true, 2.0f), size);
}

TEST_F(LayoutFixture, LayingOutAgainAllocatesNothing) {
    const std::string text = "Score: 1234\nBest \xC3\xA9 4321 \xE2\x80\xA6";
    const Rect box{0, 0, 120, 400};
    TextStyle style = Style(24, box.width);
    // A first pass outside the count lets the quad list grow to its full size; clear keeps that
    // capacity for the counted passes.
    LayoutTextInRect(font, text, style, box, TextAnchor::MiddleCenter, quads);
    const size_t count = quads.size();
    tw_test::AllocationScope scope;
    for (int i = 0; i < 10; ++i) {
        quads.clear();
        LayoutTextInRect(font, text, style, box, TextAnchor::MiddleCenter, quads);
        BestFitSize(font, text, style, box.Size(), 8, 60);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(quads.size(), count);
}
