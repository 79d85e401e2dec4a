/*
 * Bakes a TrueType font into a distance-field atlas plus tables for measuring text. Bytes pass the
 * table checks, then Bake gathers metrics and picture boxes, packs the boxes, rasterises each
 * glyph enlarged, converts it to distances and records kerning for every pair. If the bytes are
 * refused, MakeFallback fills the same members with plain advances, so lookups work the same
 * either way. A glyph's slot ties everything together: it is the position in the glyph list, the
 * value in both lookup tables and half of the kerning key.
 */
#include "engine/render/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Sha256.h"
#include "engine/render/ShippedFont.h"
#include "engine/render/DistanceField.h"
#include "engine/storage/Files.h"
#include "engine/storage/Resources.h"

namespace eng {
namespace {

// The width is fixed; Bake doubles the height until the shelves fit.
constexpr int kAtlasWidth = 512;
constexpr int kGap = 1;         // empty pixels between pictures, so filtering never bleeds
constexpr int kSupersample = 3;  // odd: coarse pixel centres fall on fine pixel centres
constexpr float kFallbackAdvance = 0.5f;

// TrueType numbers are big-endian, so they are assembled byte by byte, which also avoids unaligned
// reads.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// stb_truetype trusts the file: check that every table it will read lies
// inside the bytes, and every glyph inside its table, before handing it over.
// Returns the font's offset, or an empty string on success and a reason.
std::string CheckTables(const uint8_t* data, size_t size, int& fontOffset) {
    // The fixed header takes 12 bytes, followed by 16 for each table record.
    if (size < 12) return "is too short to be a font";
    fontOffset = 0;
    const uint32_t tag = U32(data);
    if (tag == 0x74746366u) {  // 'ttcf': the first font of a collection
        if (size < 16) return "is a truncated font collection";
        fontOffset = int(U32(data + 12));
        if (size_t(fontOffset) + 12 > size) return "is a truncated font collection";
    } else if (tag != 0x00010000u && tag != 0x74727565u /* 'true' */) {
        return "is not a TrueType font";
    }
    const uint8_t* dir = data + fontOffset;
    const uint16_t tables = U16(dir + 4);
    if (size_t(fontOffset) + 12 + size_t(tables) * 16 > size) return "has a truncated table directory";
    struct Span {
        uint32_t offset = 0, length = 0;
        bool found = false;
    };
    Span head, hhea, hmtx, maxp, cmap, loca, glyf;
    for (uint16_t i = 0; i < tables; ++i) {
        const uint8_t* rec = dir + 12 + size_t(i) * 16;
        const Span s{U32(rec + 8), U32(rec + 12), true};
        // Added in 64 bits: two large 32-bit values could otherwise wrap round to a small sum and
        // pass.
        if (uint64_t(s.offset) + s.length > size) return "has a table past the end of the file";
        if (!std::memcmp(rec, "head", 4)) head = s;
        else if (!std::memcmp(rec, "hhea", 4)) hhea = s;
        else if (!std::memcmp(rec, "hmtx", 4)) hmtx = s;
        else if (!std::memcmp(rec, "maxp", 4)) maxp = s;
        else if (!std::memcmp(rec, "cmap", 4)) cmap = s;
        else if (!std::memcmp(rec, "loca", 4)) loca = s;
        else if (!std::memcmp(rec, "glyf", 4)) glyf = s;
    }
    if (!head.found || !hhea.found || !hmtx.found || !maxp.found || !cmap.found || !loca.found || !glyf.found)
        return "lacks a table every TrueType font has";
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6) return "has a truncated header table";
    const uint32_t glyphs = U16(data + maxp.offset + 4);
    const uint32_t metrics = U16(data + hhea.offset + 34);
    // The first `metrics` glyphs take 4 bytes each (advance and bearing), the rest 2 (bearing
    // only). With 100 glyphs and 40 metrics the table needs 160 + 120 = 280 bytes.
    if (metrics == 0 || metrics > glyphs || hmtx.length < metrics * 4 + (glyphs - metrics) * 2)
        return "has broken glyph metrics";
    const bool longOffsets = U16(data + head.offset + 50) != 0;
    // There is one entry more than there are glyphs, because a glyph ends where the next begins.
    if (loca.length < (glyphs + 1) * (longOffsets ? 4u : 2u)) return "has a truncated glyph index";
    uint32_t previous = 0;
    for (uint32_t g = 0; g <= glyphs; ++g) {
        const uint8_t* p = data + loca.offset + g * (longOffsets ? 4 : 2);
        // Short entries store half the offset, so 150 means byte 300.
        const uint32_t at = longOffsets ? U32(p) : uint32_t(U16(p)) * 2;
        // Offsets may repeat, which marks an empty glyph, but may not fall, or a glyph would have
        // negative length.
        if (at > glyf.length || at < previous) return "has a broken glyph index";
        previous = at;
    }
    return {};
}

}  // namespace

const std::vector<char32_t>& Font::CharacterSet() {
    static const std::vector<char32_t> set = [] {
        std::vector<char32_t> s;
        for (char32_t c = 0x20; c <= 0x7E; ++c) s.push_back(c);
        for (char32_t c = 0xA0; c <= 0xFF; ++c) s.push_back(c);
        // Dashes, quotes, bullet, ellipsis, euro, trade mark.
        for (char32_t c : {U'\u2013', U'\u2014', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2026',
                           U'\u20AC', U'\u2122'})
            s.push_back(c);
        return s;
    }();
    return set;
}

std::string Font::CheckShipped(std::string_view bytes) {
    if (bytes.size() != shipped_font::kSize)
        return Str("is ", bytes.size(), " bytes, not the ", shipped_font::kSize, " of the font this build ships");
    // The cheap size test comes first, so only bytes of the right length are hashed.
    if (Sha256Hex(bytes) != shipped_font::kSha256) return "is not the font this build ships (its content differs)";
    return {};
}

std::unique_ptr<Font> Font::LoadShipped(const std::filesystem::path& file, std::string_view name) {
    std::unique_ptr<Font> font;
    // Ten times the real size: a larger file is refused before it is read.
    if (std::optional<std::string> bytes = files::ReadWholeFile(file, shipped_font::kSize * 10)) {
        if (std::string why = CheckShipped(*bytes); !why.empty())
            Log::Error("Font ", file.string(), " ", why, "; text will be measured but not drawn.");
        else
            return FromBytes(*bytes, name, file.string());
    }
    // Reached when the file could not be read or failed the check; neither case gets as far as the
    // parser.
    font.reset(new Font());
    font->name_ = std::string(name);
    font->MakeFallback();
    return font;
}

const Font& Font::Default() {
    // Never destroyed: the backend may still hold the atlas while exiting.
    static const Font* font = LoadShipped(Resources::Root() / shipped_font::kFile, "DejaVuSans-Bold").release();
    return *font;
}

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, std::string_view name) {
    // A file that cannot be read is logged by the reader, naming it.
    if (std::optional<std::string> bytes = files::ReadWholeFile(file))
        return FromBytes(*bytes, name, file.string());
    std::unique_ptr<Font> font(new Font());
    font->name_ = std::string(name);
    font->MakeFallback();
    return font;
}

std::unique_ptr<Font> Font::FromBytes(std::string_view bytes, std::string_view name, std::string_view source) {
    std::unique_ptr<Font> font(new Font());
    font->name_ = std::string(name);
    const auto start = std::chrono::steady_clock::now();
    // Bake may have filled some members before failing; MakeFallback replaces them. The time
    // recorded covers either outcome.
    if (!font->Bake(bytes, source)) font->MakeFallback();
    font->bakeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return font;
}

// Gives every character of the set the same half-em advance and a slot, with glyph quads left
// empty so nothing is drawn. The lists are cleared first because slots are taken from the list's
// size.
void Font::MakeFallback() {
    hasPictures_ = false;
    ascent_ = 0.8f;
    descent_ = -0.2f;
    lineGap_ = 0.0f;
    glyphs_.clear();
    extra_.clear();
    kerning_.clear();
    std::fill(std::begin(latin_), std::end(latin_), int16_t(-1));
    for (char32_t c : CharacterSet()) {
        FontGlyph g;
        g.codepoint = c;
        g.advance = kFallbackAdvance;
        g.slot = uint16_t(glyphs_.size());
        // Code points below 256 index an array directly; the few above go to a list that SlotOf
        // searches.
        if (c < 256) latin_[c] = int16_t(g.slot);
        else extra_.push_back({c, int16_t(g.slot)});
        glyphs_.push_back(g);
    }
    std::sort(extra_.begin(), extra_.end());
    fallbackSlot_ = latin_[kFallback];
    // One clear pixel, so a backend can bind the atlas like any other.
    atlas_ = Texture::Solid("font/" + name_, 1, 1, Color(1, 1, 1, 0));
}

bool Font::Bake(std::string_view bytes, std::string_view source) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int offset = 0;
    if (std::string why = CheckTables(data, bytes.size(), offset); !why.empty()) {
        Log::Error("Font ", source, " ", why, "; text will be measured but not drawn.");
        return false;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data, offset)) {
        Log::Error("Font ", source, " could not be opened; text will be measured but not drawn.");
        return false;
    }
    // Converts font units to ems: at 2048 units per em, an advance of 1024 becomes 0.5. pixelScale
    // does the same for atlas pixels.
    const float emScale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    const float pixelScale = emScale * float(kBaseSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = float(ascent) * emScale;
    descent_ = float(descent) * emScale;
    lineGap_ = float(gap) * emScale;

    // The glyphs, each with the box of its picture in atlas pixels.
    struct Box {
        int x0 = 0, y0 = 0, w = 0, h = 0;  // y down, from the pen on the baseline
        int ax = 0, ay = 0;                // top-left corner in the atlas, y down
    };
    std::vector<Box> boxes;
    const int pad = int(kSpread);
    std::fill(std::begin(latin_), std::end(latin_), int16_t(-1));
    for (char32_t c : CharacterSet()) {
        int index = stbtt_FindGlyphIndex(&info, int(c));
        // Index 0 is the font's missing-glyph entry. The fallback character is kept even then, so
        // lookups have a slot to end on.
        if (index == 0 && c != kFallback) continue;  // the fallback stands in
        FontGlyph g;
        g.codepoint = c;
        g.index = index;
        g.slot = uint16_t(glyphs_.size());
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &lsb);
        g.advance = float(advance) * emScale;
        g.bearing = float(lsb) * emScale;
        Box b;
        int x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, index, pixelScale, pixelScale, &b.x0, &b.y0, &x1, &y1);
        // Blanks such as the space keep a zero box: they get an advance and a slot but no place in
        // the atlas.
        if (x1 > b.x0 && y1 > b.y0 && !stbtt_IsGlyphEmpty(&info, index)) {
            b.x0 -= pad;
            b.y0 -= pad;
            // x0 has already moved left by the padding, so one more pad completes both sides. An
            // outline from 2 to 20 with padding 4 starts at -2 and is 20 + 2 + 4 = 26 wide, that
            // is 18 + 8.
            b.w = x1 - b.x0 + pad;
            b.h = y1 - b.y0 + pad;
        }
        if (c < 256) latin_[c] = int16_t(g.slot);
        else extra_.push_back({c, int16_t(g.slot)});
        glyphs_.push_back(g);
        boxes.push_back(b);
    }
    std::sort(extra_.begin(), extra_.end());
    fallbackSlot_ = latin_[kFallback];
    if (fallbackSlot_ < 0) {
        Log::Error("Font ", source, " has no glyphs; text will be measured but not drawn.");
        return false;
    }

    // Shelves, tallest pictures first.
    std::vector<uint16_t> order(glyphs_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint16_t(i);
    // Similar heights share a shelf, which wastes little space. Ties fall back to the slot, so the
    // same font packs the same way each time.
    std::sort(order.begin(), order.end(), [&](uint16_t a, uint16_t b) {
        return boxes[a].h != boxes[b].h ? boxes[a].h > boxes[b].h : a < b;
    });
    int x = kGap, y = kGap, shelf = 0;
    for (uint16_t i : order) {
        Box& b = boxes[i];
        if (!b.w) continue;
        // The picture and the gap to its right must both fit; otherwise a new shelf opens below
        // the tallest picture of the current one.
        if (x + b.w + kGap > kAtlasWidth) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        b.ax = x;
        b.ay = y;
        x += b.w + kGap;
        shelf = std::max(shelf, b.h);
    }
    // With y at 150 and a last shelf of 40, 191 rows are needed, so the height goes from 64
    // through 128 to 256.
    int height = 64;
    while (height < y + shelf + kGap) height *= 2;

    auto atlas = std::make_shared<Texture>();
    atlas->name = "font/" + name_;
    atlas->width = kAtlasWidth;
    atlas->height = height;
    atlas->pixels.resize(size_t(kAtlasWidth) * size_t(height) * 4);
    // White everywhere, even where alpha is 0, so filtering between texels cannot darken an edge.
    for (size_t i = 0; i < atlas->pixels.size(); i += 4) {
        atlas->pixels[i] = atlas->pixels[i + 1] = atlas->pixels[i + 2] = 255;
        atlas->pixels[i + 3] = 0;
    }

    std::vector<uint8_t> fine;
    std::vector<float> distance;
    sdf::Scratch scratch;
    // Maps the spread on either side of the outline to the full byte range, 31.875 per pixel. A
    // distance of 0 stores 128, +4 stores 255 and -4 stores 0; anything farther is clamped.
    const float toAlpha = 127.5f / kSpread;
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const Box& b = boxes[i];
        FontGlyph& g = glyphs_[i];
        if (!b.w) continue;
        const int fw = b.w * kSupersample, fh = b.h * kSupersample;
        // Cleared for each glyph, since the buffer still holds the previous picture.
        fine.assign(size_t(fw) * size_t(fh), 0);
        stbtt_vertex* shape = nullptr;
        const int count = stbtt_GetGlyphShape(&info, g.index, &shape);
        stbtt__bitmap target{fw, fh, fw, fine.data()};
        const float s = pixelScale * float(kSupersample);
        // The scale and the box corner are both enlarged by the supersample factor, so the corner
        // stays on a whole fine pixel and each coarse pixel covers exactly 3 by 3 fine ones. The 1
        // flips y, which makes rows run top-down, and 0.35 is the curve flattening tolerance in
        // fine pixels.
        stbtt_Rasterize(&target, 0.35f, shape, count, s, s, 0, 0, b.x0 * kSupersample, b.y0 * kSupersample, 1,
                        info.userdata);
        stbtt_FreeShape(&info, shape);
        distance.resize(size_t(b.w) * size_t(b.h));
        sdf::FromCoverage(fine.data(), fw, fh, kSupersample, distance.data(), scratch);
        // The picture's rows run top-down; the atlas's bottom-up.
        for (int row = 0; row < b.h; ++row) {
            // In an atlas 256 high, the top row of a picture with ay = 1 lands in stored row 254.
            uint8_t* dst = &atlas->pixels[(size_t(height - 1 - (b.ay + row)) * kAtlasWidth + size_t(b.ax)) * 4];
            const float* src = &distance[size_t(row) * size_t(b.w)];
            for (int col = 0; col < b.w; ++col)
                dst[col * 4 + 3] = uint8_t(std::clamp(127.5f + src[col] * toAlpha, 0.0f, 255.0f) + 0.5f);
        }
        const float toEm = 1.0f / float(kBaseSize);
        // The box has y down and the quad has y up, so the quad starts at the negated bottom edge.
        // With y0 = -30 and h = 40 the bottom is 10 pixels under the baseline, about -0.28 em. The
        // padding is included, matching the uv.
        g.quad = {float(b.x0) * toEm, -float(b.y0 + b.h) * toEm, float(b.w) * toEm, float(b.h) * toEm};
        g.uv = {float(b.ax) / float(kAtlasWidth), float(height - b.ay - b.h) / float(height),
                float(b.w) / float(kAtlasWidth), float(b.h) / float(height)};
    }

    // Every pair of the set, once: layout then needs no font file.
    for (const FontGlyph& l : glyphs_)
        for (const FontGlyph& r : glyphs_)
            if (int k = stbtt_GetGlyphKernAdvance(&info, l.index, r.index))
                kerning_.push_back({uint32_t(l.slot) << 16 | r.slot, float(k) * emScale});
    // Kerning finds pairs by binary search, so the keys must be in order.
    std::sort(kerning_.begin(), kerning_.end());

    // Published last, once every picture is written.
    atlas_ = std::move(atlas);
    hasPictures_ = true;
    return true;
}

int Font::SlotOf(char32_t c) const {
    if (c < 256) return latin_[c];
    // A slot of -1 sorts before every stored one, so the search stops at the entry for c itself if
    // there is one, otherwise at the next higher code point or the end.
    auto it = std::lower_bound(extra_.begin(), extra_.end(), std::pair<char32_t, int16_t>{c, int16_t(-1)});
    return it != extra_.end() && it->first == c ? it->second : -1;
}

const FontGlyph& Font::Glyph(char32_t c) const {
    const int slot = SlotOf(c);
    // The fallback slot is valid after both Bake and MakeFallback, so the index stays inside the
    // list.
    return glyphs_[size_t(slot >= 0 ? slot : fallbackSlot_)];
}

float Font::Kerning(const FontGlyph& left, const FontGlyph& right) const {
    if (kerning_.empty()) return 0.0f;
    // Left goes in the high half, so order matters: left 3 and right 5 give 196613, not the key of
    // 5 followed by 3. Both glyphs must come from this font, since slots mean nothing in another.
    const uint32_t key = uint32_t(left.slot) << 16 | right.slot;
    auto it = std::lower_bound(kerning_.begin(), kerning_.end(), key,
                               [](const std::pair<uint32_t, float>& e, uint32_t k) { return e.first < k; });
    return it != kerning_.end() && it->first == key ? it->second : 0.0f;
}

}  // namespace eng
