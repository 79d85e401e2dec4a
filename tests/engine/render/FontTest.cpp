/*
 * Follows a font from its TrueType file to text on screen: glyph coverage becomes signed
 * distances, these are baked into an atlas, and the glyph metrics serve to measure and lay out
 * text. The distance step is tested alone on shapes with a known exact answer, and the baked atlas
 * is then read back pixel by pixel. The loading tests expect a damaged or missing file to give a
 * font without pictures, and the web's smaller font to bake exactly what the full one does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/DistanceField.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/storage/Files.h"
#include "engine/storage/Resources.h"
#include "tests/support/TempDir.h"

using namespace eng;

namespace {

// The alpha channel carries the distance. Coordinates are cut down to a whole pixel, so u and v
// must stay below 1, where the index would pass the last pixel.
float AtlasAlpha(const Font& f, float u, float v) {
    const Texture& t = f.Atlas();
    return t.GetPixel(int(u * float(t.width)), int(v * float(t.height))).w;
}

// A failed read gives an empty string, so the tests that alter these bytes first assert that there
// are some.
std::string ShippedFontBytes() {
    return files::ReadWholeFile(Resources::Root() / "fonts/DejaVuSans-Bold.ttf").value_or(std::string());
}

}  // namespace

TEST(DistanceField, MeasuresSignedDistanceFromSupersampledCoverage) {
    // A filled disc of radius 12 coarse pixels, drawn 3x finer: distances at
    // the coarse centres must match the circle's exact signed distance.
    constexpr int k = 3, n = 40;
    const float cx = 20.0f, cy = 20.0f, radius = 12.0f;
    std::vector<uint8_t> fine(size_t(n * k) * size_t(n * k));
    for (int y = 0; y < n * k; ++y)
        for (int x = 0; x < n * k; ++x) {
            // Centre of the fine pixel in coarse units: fine pixel 0 lies at 0.5 / 3, about 0.17.
            const float px = (float(x) + 0.5f) / k, py = (float(y) + 0.5f) / k;
            fine[size_t(y) * size_t(n * k) + size_t(x)] = std::hypot(px - cx, py - cy) <= radius ? 255 : 0;
        }
    std::vector<float> out(size_t(n) * size_t(n));
    sdf::Scratch scratch;
    sdf::FromCoverage(fine.data(), n * k, n * k, k, out.data(), scratch);
    float worst = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Positive inside, negative outside. The centre of pixel (20, 20) is about 0.71 from
            // the middle of the disc, so its exact value is about 11.29.
            const float exact = radius - std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            worst = std::max(worst, std::fabs(out[size_t(y) * n + size_t(x)] - exact));
        }
    EXPECT_LT(worst, 0.35f) << "within a fine pixel of the true outline";
    EXPECT_GT(out[size_t(20) * n + 20], 11.0f) << "the centre is deep inside";
    EXPECT_LT(out[0], -12.0f) << "a corner is far outside";

    // Reused scratch on a second, smaller picture: a half plane (left half inside).
    std::vector<uint8_t> half(size_t(6 * k) * size_t(4 * k));
    // Coverage of 200 and 10 instead of 255 and 0 must still give the exact distances, so a fine
    // pixel counts as in or out and not by its weight.
    for (int y = 0; y < 4 * k; ++y)
        for (int x = 0; x < 6 * k; ++x) half[size_t(y) * size_t(6 * k) + size_t(x)] = x < 3 * k ? 200 : 10;
    std::vector<float> row(24);
    sdf::FromCoverage(half.data(), 6 * k, 4 * k, k, row.data(), scratch);
    // The edge lies at x = 3, so the first pixel, centred on 0.5, is 2.5 inside. Only the top row
    // of the four is compared.
    const float expected[6] = {2.5f, 1.5f, 0.5f, -0.5f, -1.5f, -2.5f};
    for (int x = 0; x < 6; ++x) EXPECT_NEAR(row[size_t(x)], expected[x], 1e-4f) << x;
}

TEST(Font, TheShippedFontBakesEveryCharacterOfTheSet) {
    const Font& f = Font::Default();
    ASSERT_TRUE(f.HasPictures());
    EXPECT_EQ(&f, &Font::Default()) << "loaded once";
    const Texture& atlas = f.Atlas();
    EXPECT_EQ(atlas.name, "font/DejaVuSans-Bold");
    ASSERT_TRUE(atlas.IsValid());
    ASSERT_TRUE(atlas.HasPixels());
    EXPECT_EQ(atlas.GetPixel(3, 3), Color(1, 1, 1, 0)) << "white, clear between glyphs";

    for (char32_t c : Font::CharacterSet()) EXPECT_TRUE(f.Has(c)) << "U+" << std::hex << uint32_t(c);
    for (char32_t c : {U'×', U'–', U'…', U'•', U'©', U'é', U'ß'}) EXPECT_EQ(f.Glyph(c).codepoint, c);
    EXPECT_FALSE(f.Has(U'\u4E2D'));
    // A character outside the set gets the fallback glyph instead of an error, and so does the
    // replacement character.
    EXPECT_EQ(f.Glyph(U'\u4E2D').codepoint, Font::kFallback);
    EXPECT_EQ(f.Glyph(kReplacementCharacter).codepoint, Font::kFallback);

    EXPECT_GT(f.Ascent(), 0.5f);
    // Heights are measured upwards from the baseline, so the descent is negative and subtracting
    // it adds to the line height.
    EXPECT_LT(f.Descent(), -0.1f);
    EXPECT_GE(f.LineHeight(), f.Ascent() - f.Descent());
    // A space moves the pen but has nothing to draw, which is why the overlap check below skips
    // glyphs without a picture.
    EXPECT_FALSE(f.Glyph(U' ').HasPicture());
    EXPECT_GT(f.Glyph(U' ').advance, 0.2f);
    EXPECT_GT(f.Glyph(U'W').advance, f.Glyph(U'i').advance);
    EXPECT_LT(f.Kerning(f.Glyph(U'A'), f.Glyph(U'V')), 0.0f) << "AV tucks in";
    EXPECT_EQ(f.Kerning(f.Glyph(U'o'), f.Glyph(U'o')), 0.0f);

    // Every picture lies inside the atlas, and no two overlap.
    const auto& glyphs = f.Glyphs();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Rect& a = glyphs[i].uv;
        if (!glyphs[i].HasPicture()) continue;
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= 1 && a.y + a.height <= 1) << i;
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            const Rect& b = glyphs[j].uv;
            if (!glyphs[j].HasPicture()) continue;
            // Two boxes are apart if one ends before the other begins on either axis; sharing an
            // edge is allowed.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            ASSERT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST(Font, TheAtlasHoldsDistanceToTheOutline) {
    // 'I' is a bar: across its middle row the alpha rises through the edge
    // value about kSpread pixels in from the picture's side, peaks inside,
    // and falls back symmetrically. Its rows run bottom-up: the picture's
    // foot is at the low v.
    const Font& f = Font::Default();
    const FontGlyph& bar = f.Glyph(U'I');
    const Texture& atlas = f.Atlas();
    const int y = int((bar.uv.y + bar.uv.height * 0.5f) * float(atlas.height));
    // Rounded, because a product such as 41.9999 would otherwise be cut to the pixel before.
    const int x0 = int(std::lround(bar.uv.x * float(atlas.width)));
    const int w = int(std::lround(bar.uv.width * float(atlas.width)));
    std::vector<float> a;
    for (int x = x0; x < x0 + w; ++x) a.push_back(atlas.GetPixel(x, y).w);
    int rise = -1, fall = -1;
    for (int i = 1; i < w; ++i) {
        // Keeps the first crossing upwards and the last one downwards, so the stem covers the
        // pixels from rise up to, but not including, fall.
        if (rise < 0 && a[i - 1] < Font::kOnEdge && a[i] >= Font::kOnEdge) rise = i;
        if (a[i - 1] >= Font::kOnEdge && a[i] < Font::kOnEdge) fall = i;
    }
    ASSERT_GE(rise, 0);
    ASSERT_GE(fall, 0);
    EXPECT_NEAR(rise, Font::kSpread, 1.0f);
    EXPECT_NEAR(w - fall, Font::kSpread, 1.0f);
    EXPECT_LT(a.front(), 0.02f);
    EXPECT_LT(a.back(), 0.02f);
    // In the middle of the stem the distance is half its width.
    const float halfStem = float(fall - rise) / 2;
    // Alpha changes by 0.5 over kSpread pixels, so a stem whose half width is half of kSpread
    // would peak 0.25 above the edge value.
    EXPECT_NEAR(a[size_t((rise + fall) / 2)], Font::kOnEdge + 0.5f * halfStem / Font::kSpread, 0.07f);

    // The quad's height in em matches its picture's height in atlas pixels.
    EXPECT_NEAR(bar.quad.height * Font::kBaseSize, bar.uv.height * float(atlas.height), 1e-3f);
    EXPECT_LT(bar.quad.y, 0.0f) << "the picture reaches below the baseline by the spread";
    EXPECT_GT(AtlasAlpha(f, bar.uv.x + bar.uv.width * 0.5f, bar.uv.y + bar.uv.height * 0.25f), Font::kOnEdge);
}

// The shipped font is known by the size and hash the build recorded: one
// changed byte, a cut file or another font is refused, naming the file,
// before the TrueType reader sees a byte of it.
TEST(Font, TheShippedFontIsCheckedBeforeItIsRead) {
    tw_test::TempDir dir;
    const std::string real = ShippedFontBytes();
    ASSERT_FALSE(real.empty());
    // The result is the reason for refusing, and empty means the bytes are accepted.
    EXPECT_EQ(Font::CheckShipped(real), "");
    std::string changed = real;
    // XOR with a non-zero value is certain to change each byte, and the length stays the same, so
    // size alone cannot give this case away.
    for (int i = 0; i < 12; ++i) changed[4000 + i] = char(changed[4000 + i] ^ 0x5A);
    const std::pair<const char*, std::string> cases[] = {
        {"changed.ttf", changed}, {"cut.ttf", real.substr(0, real.size() - 1)}, {"longer.ttf", real + "x"}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_NE(Font::CheckShipped(bytes), "");
        const std::string path = dir.File(name);
        ASSERT_TRUE(files::WriteWholeFile(path, bytes));
        // Made anew for each case, so the count of one error belongs to this file alone.
        LogCapture log;
        std::unique_ptr<Font> f = Font::LoadShipped(path, "shipped");
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
        EXPECT_TRUE(log.ContainsSubstring(path));
        EXPECT_FALSE(f->HasPictures());
    }
    // The genuine bytes are accepted from a temporary folder under another name: the check goes by
    // content, not by path.
    const std::string path = dir.File("real.ttf");
    ASSERT_TRUE(files::WriteWholeFile(path, real));
    EXPECT_TRUE(Font::LoadShipped(path, "shipped")->HasPictures());
}

// Load returns a usable object even for a bad file, so callers can go on measuring text. The
// failure shows as a single error line and a font without pictures.
TEST(Font, AMissingOrBrokenFileMeasuresButDrawsNothing) {
    tw_test::TempDir dir;
    const std::string real = ShippedFontBytes();
    ASSERT_FALSE(real.empty());
    // A TrueType file opens with a 12-byte header followed by table records, each with its length
    // in bytes 12 to 15, highest byte first. Offset 12 + 12 is therefore the top byte of the first
    // length, and 0x7F there makes it more than two billion.
    std::string pastTheEnd = real;
    // The first table record's length now runs far past the end of the file.
    pastTheEnd[12 + 12] = char(0x7F);

    struct Case {
        const char* name;
        std::string bytes;
        bool write;
    };
    const Case cases[] = {
        {"missing.ttf", "", false},
        {"empty.ttf", "", true},
        {"words.ttf", "this is not a font at all, just words", true},
        {"truncated.ttf", real.substr(0, 2000), true},
        {"directory.ttf", pastTheEnd, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        // The first case is left unwritten, so its path names no file.
        if (c.write) {
            ASSERT_TRUE(files::WriteWholeFile(path, c.bytes));
        }
        LogCapture log;
        std::unique_ptr<Font> f = Font::Load(path, "broken");
        ASSERT_TRUE(f);
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << c.name;
        EXPECT_TRUE(log.ContainsSubstring(path)) << c.name << " names the file";
        EXPECT_FALSE(f->HasPictures()) << c.name;
        EXPECT_EQ(f->Atlas().name, "font/broken");
        EXPECT_TRUE(f->Atlas().IsValid());

        TextStyle style;
        style.size = 10;
        const TextExtent e = MeasureText(*f, "abc\ndef", style);
        EXPECT_EQ(e.lines, 2);
        EXPECT_GT(e.size.x, 0.0f) << "still measures";
        std::vector<GlyphQuad> quads;
        LayoutText(*f, "abc", style, {0, 0}, TextAnchor::MiddleCenter, quads);
        // Without pictures there is nothing to place, so layout adds no quads even though the text
        // has a size.
        EXPECT_TRUE(quads.empty());
    }
}

// The web build ships the font cut down to the atlas's characters
// (web/tools/subset-font.sh): it must bake exactly what the whole file
// bakes, or text would look different in the browser.
TEST(Font, TheWebBuildsCutDownFontBakesTheSameAtlas) {
    const std::filesystem::path cut = std::filesystem::path(TW_SOURCE_DIR) / "web/fonts/DejaVuSans-Bold.ttf";
    std::unique_ptr<Font> whole = Font::Load(Resources::Root() / "fonts/DejaVuSans-Bold.ttf", "whole");
    std::unique_ptr<Font> web = Font::Load(cut, "web");
    ASSERT_TRUE(whole->HasPictures());
    ASSERT_TRUE(web->HasPictures()) << cut;
    // The cut file has to be less than a fifth of the full one.
    EXPECT_LT(std::filesystem::file_size(cut) * 5, ShippedFontBytes().size()) << "cut down";

    // Compared without a tolerance: both files should carry the same numbers, so any difference at
    // all is a real one.
    EXPECT_EQ(web->Ascent(), whole->Ascent());
    EXPECT_EQ(web->Descent(), whole->Descent());
    EXPECT_EQ(web->LineGap(), whole->LineGap());
    // Fatal, since the loop below uses the full font's index on the web font's list.
    ASSERT_EQ(web->Glyphs().size(), whole->Glyphs().size()) << "run web/tools/subset-font.sh again";
    for (size_t i = 0; i < whole->Glyphs().size(); ++i) {
        const FontGlyph& a = whole->Glyphs()[i];
        const FontGlyph& b = web->Glyphs()[i];
        EXPECT_TRUE(a.codepoint == b.codepoint && a.advance == b.advance && a.bearing == b.bearing &&
                    a.quad == b.quad && a.uv == b.uv && a.index == b.index)
            << "U+" << std::hex << uint32_t(a.codepoint);
    }
    // Equal counts alone could hide different pairs, so each pair of glyphs is compared as well.
    // The web font is asked with its own glyphs, found through slot, their place in the list.
    ASSERT_EQ(web->KerningPairCount(), whole->KerningPairCount());
    for (const FontGlyph& l : whole->Glyphs())
        for (const FontGlyph& r : whole->Glyphs())
            if (whole->Kerning(l, r) != web->Kerning(web->Glyphs()[l.slot], web->Glyphs()[r.slot]))
                ADD_FAILURE() << "kerning of U+" << std::hex << uint32_t(l.codepoint) << " U+" << uint32_t(r.codepoint);
    // Joined into one bool so that a failure prints a short message and not two whole pixel
    // arrays.
    EXPECT_TRUE(web->Atlas().width == whole->Atlas().width && web->Atlas().height == whole->Atlas().height &&
                web->Atlas().pixels == whole->Atlas().pixels)
        << "the atlas pictures differ";
}
