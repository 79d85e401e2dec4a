#pragma once
// The text font: a TrueType file baked once into a signed-distance-field
// atlas (white, distance to the outline in alpha), so one small texture draws
// crisp text at any size. Owns the glyph set, the metrics and the kerning, in
// ems (multiply by a font size to get pixels or world units). Laying text out
// is TextLayout's job; drawing it is the backend's (smoothstep of the alpha
// around kOnEdge).
//
// A font whose file is missing or broken logs one line and still measures
// (every glyph a plain advance) but has no pictures: text drawn with it is
// empty, never a crash.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace eng {

struct FontGlyph {
    char32_t codepoint = 0;
    float advance = 0;  // em, pen to the next pen
    float bearing = 0;  // em, pen to the outline's left edge
    Rect quad;          // em, from the pen on the baseline (y up); includes the spread; empty for blanks
    Rect uv;            // the same picture in the atlas, 0..1 with v up
    int32_t index = 0;  // the font file's glyph index
    uint16_t slot = 0;  // position in the font's glyph list (kerning key)
    bool HasPicture() const { return quad.width > 0 && quad.height > 0; }
};

class Font {
public:
    // Atlas pixels per em, and how far (atlas pixels) the distance field
    // reaches either side of the outline before it saturates.
    static constexpr int kBaseSize = 36;
    static constexpr float kSpread = 4.0f;
    // The alpha that lies exactly on the outline; alpha grows inward.
    static constexpr float kOnEdge = 0.5f;
    // Shown for anything the atlas lacks.
    static constexpr char32_t kFallback = U'?';

    // The shipped font (data/fonts/DejaVuSans-Bold.ttf), loaded on first use.
    static const Font& Default();
    // Empty when `bytes` are the font this build ships (its size and SHA-256
    // recorded when the build was configured); otherwise why not.
    static std::string CheckShipped(std::string_view bytes);
    // The shipped font from `file`, checked by CheckShipped before anything
    // parses it; a damaged or replaced file gives the fallback, logged.
    static std::unique_ptr<Font> LoadShipped(const std::filesystem::path& file, std::string_view name);
    // Never null: a font that cannot be read is the measuring-only fallback.
    static std::unique_ptr<Font> Load(const std::filesystem::path& file, std::string_view name);
    // `source` names the bytes in log lines (usually the file).
    static std::unique_ptr<Font> FromBytes(std::string_view bytes, std::string_view name, std::string_view source);

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    bool HasPictures() const { return hasPictures_; }
    // "font/<name>", RGBA8 with rows bottom-up like every texture.
    const Texture& Atlas() const { return *atlas_; }
    const TextureRef& AtlasRef() const { return atlas_; }

    float Ascent() const { return ascent_; }    // em above the baseline
    float Descent() const { return descent_; }  // em below it, negative
    float LineGap() const { return lineGap_; }
    float LineHeight() const { return ascent_ - descent_ + lineGap_; }

    // The glyph of a code point, or the fallback's.
    const FontGlyph& Glyph(char32_t codepoint) const;
    bool Has(char32_t codepoint) const { return SlotOf(codepoint) >= 0; }
    const std::vector<FontGlyph>& Glyphs() const { return glyphs_; }
    // Added to the advance between two neighbours, em (0 for most pairs).
    float Kerning(const FontGlyph& left, const FontGlyph& right) const;
    size_t KerningPairCount() const { return kerning_.size(); }
    // How long loading and baking took, for the start-up report.
    double BakeMilliseconds() const { return bakeMs_; }

    // Every code point an atlas holds when the font has it: printable ASCII,
    // Latin-1 and a few typographic symbols.
    static const std::vector<char32_t>& CharacterSet();

private:
    Font() = default;
    void MakeFallback();
    bool Bake(std::string_view bytes, std::string_view source);
    int SlotOf(char32_t codepoint) const;

    std::string name_;
    TextureRef atlas_;
    bool hasPictures_ = false;
    float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0.0f;
    std::vector<FontGlyph> glyphs_;
    int16_t latin_[256];                               // slot by code point below 256, -1 absent
    std::vector<std::pair<char32_t, int16_t>> extra_;  // sorted by code point
    int16_t fallbackSlot_ = 0;
    std::vector<std::pair<uint32_t, float>> kerning_;  // sorted by (left slot << 16 | right slot)
    double bakeMs_ = 0;
};

}  // namespace eng
