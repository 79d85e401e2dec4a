/*
 * Paints the front end's icons and frames pixel by pixel into textures and keeps them in one map
 * for the rest of the run. The cached pictures share one course: build a key from the inputs,
 * return the kept texture if there is one, otherwise draw it and store it. Disc is the common
 * brush for coils, the keyhole and the tick, and Coil turns a head colour, an accent and a list of
 * body colours into a snake. RenderLookIcon neither reads nor fills the map, so LookIcon does the
 * keeping around it. Shapes are given as fractions of the size and so scale with it.
 */
#include "game/frontend/Pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/Text.h"

namespace tarrowin::pictures {
namespace {

// Built on the first call, so it is ready whenever a picture is asked for. Nothing removes
// entries: each new name or size adds a texture that stays.
std::map<std::string, eng::TextureRef>& Cache() {
    static std::map<std::string, eng::TextureRef> cache;
    return cache;
}

// Paints a soft-edged disc, blending over what is there.
void Disc(eng::Texture& t, float cx, float cy, float r, const eng::Color& c) {
    // One pixel wider than the disc to take in its soft edge, then cut to the texture, so a disc
    // partly or wholly outside is allowed.
    const int x0 = std::max(0, int(cx - r - 1)), x1 = std::min(t.width - 1, int(cx + r + 1));
    const int y0 = std::max(0, int(cy - r - 1)), y1 = std::min(t.height - 1, int(cy + r + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // Coverage falls from 1 to 0 over one pixel at the rim: with r = 10, a pixel centre at
            // 9.5 counts fully, at 10 half, at 10.5 not at all.
            const float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f) * c.w;
            if (a <= 0) continue;
            const eng::Color under = t.GetPixel(x, y);
            // A little light from the top-left, as on the flat-shaded models.
            const float light = 1.0f + 0.18f * std::clamp((cy - float(y) + float(x) - cx) / (r * 2), -1.0f, 1.0f);
            const eng::Color top{std::min(1.0f, c.x * light), std::min(1.0f, c.y * light), std::min(1.0f, c.z * light), 1};
            // Colours are stored unmultiplied by alpha, hence the division by outA. Half coverage
            // over an empty pixel gives the full colour at alpha 0.5; over an opaque one it gives
            // an even mix at alpha 1. The sum has weighted w as well, so w is set again
            // afterwards.
            const float outA = a + under.w * (1 - a);
            eng::Color out = outA > 0 ? (top * a + under * under.w * (1 - a)) / outA : eng::Color(0, 0, 0, 0);
            out.w = outA;
            t.SetPixel(x, y, out);
        }
}

eng::Color Darker(const eng::Color& c, float f) { return {c.x * f, c.y * f, c.z * f, c.w}; }

eng::TextureRef Coil(const std::string& name, int size, const eng::Color& head, const eng::Color& accent,
                     const std::vector<eng::Color>& loop) {
    auto t = eng::Texture::Solid(name, size, size, {0, 0, 0, 0});
    const float s = float(size);
    // From the tail in the middle outwards, so the head is drawn last.
    struct P { float x, y, r; };
    std::vector<P> points;
    float angle = 0;
    // The spiral widens from 0.08 to 0.38 of the size while the dabs grow from 0.045 to 0.08 of
    // it.
    for (int i = 0; i < 40; ++i) {
        const float radius = s * (0.08f + 0.30f * float(i) / 39.0f);
        points.push_back({s * 0.5f + std::cos(angle) * radius, s * 0.5f + std::sin(angle) * radius,
                          s * (0.045f + 0.035f * float(i) / 39.0f)});
        // The turn shrinks as the radius grows, which keeps the dabs evenly spaced at about 0.075
        // of the size: some 12 pixels at size 160, where even the tail's dabs are 14 across and
        // still overlap.
        angle += 0.34f * s * 0.1f / std::max(radius, s * 0.05f) * 2.2f;
    }
    // Stops before the last point, which is the head.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const P& p = points[i];
        // Counts back from the neck, so the pattern starts at the head: i = 38 takes loop[0], i =
        // 37 takes loop[1]. An empty loop must not reach the remainder, and uses the head colour.
        const eng::Color c = loop.empty() ? head : loop[(points.size() - 2 - i) % loop.size()];
        Disc(*t, p.x + 1.5f, p.y + 2.5f, p.r, {0, 0, 0, 0.25f});  // shadow
        Disc(*t, p.x, p.y, p.r, c);
    }
    const P& h = points.back();
    const float hr = h.r * 1.45f;
    Disc(*t, h.x + 2, h.y + 3, hr, {0, 0, 0, 0.3f});
    Disc(*t, h.x, h.y, hr, head);
    // Eyes in the accent colour, looking along the coil.
    const P& prev = points[points.size() - 2];
    // The lower bound keeps the division valid if the last two points coincide.
    const float dx = h.x - prev.x, dy = h.y - prev.y, len = std::max(0.001f, std::hypot(dx, dy));
    const float fx = dx / len, fy = dy / len;
    // (-fy, fx) is the heading turned a quarter, so the two sides place the eyes evenly about it.
    for (float side : {-1.0f, 1.0f}) {
        const float ex = h.x + fx * hr * 0.35f - fy * side * hr * 0.45f;
        const float ey = h.y + fy * hr * 0.35f + fx * side * hr * 0.45f;
        Disc(*t, ex, ey, hr * 0.28f, accent);
        Disc(*t, ex + fx * hr * 0.08f, ey + fy * hr * 0.08f, hr * 0.12f, {0.05f, 0.05f, 0.08f, 1});
    }
    ++t->version;
    return t;
}

}  // namespace

eng::TextureRef LookIcon(const SnakeLookAsset& look, int size) {
    // The key holds the name and size but not the colours: a second look with the same name and
    // size gets the first one's picture.
    const std::string key = "look/" + look.uniqueName + "/" + eng::ToText(size);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    return Cache()[key] = RenderLookIcon(look, size);
}

eng::TextureRef RenderLookIcon(const SnakeLookAsset& look, int size) {
    const std::string key = "look/" + look.uniqueName + "/" + eng::ToText(size);
    const eng::Color head = look.headMaterial ? look.headMaterial->color : eng::Color(0.3f, 0.6f, 0.3f, 1);
    const eng::Color accent =
        look.headMaterial ? look.headMaterial->GetColor("_AccentColor", eng::Color(1, 1, 1, 1)) : eng::Color(1, 1, 1, 1);
    std::vector<eng::Color> loop;
    // Empty slots are skipped; if none is left, Coil paints the body in the head colour.
    for (const auto& m : look.materialsLoop)
        if (m) loop.push_back(m->color);
    return Coil(key, size, head, accent, loop);
}

eng::TextureRef UnknownLook(int size) {
    const std::string key = "look/unknown/" + eng::ToText(size);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    const eng::Color g1{0.42f, 0.45f, 0.50f, 1}, g2{0.32f, 0.35f, 0.40f, 1};
    return Cache()[key] = Coil(key, size, Darker(g1, 0.9f), {0.7f, 0.72f, 0.76f, 1}, {g1, g2});
}

eng::TextureRef Padlock(int size) {
    const std::string key = "padlock/" + eng::ToText(size);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto t = eng::Texture::Solid(key, size, size, {0, 0, 0, 0});
    const float s = float(size);
    const eng::Color metal{0.98f, 0.80f, 0.30f, 1}, dark{0.15f, 0.12f, 0.08f, 1};
    // The shackle: a thick ring, its lower half hidden by the body.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float d = std::hypot(fx - s * 0.5f, fy - s * 0.58f);
            const bool shackle = d < s * 0.27f && d > s * 0.16f && fy > s * 0.5f;
            const bool body = fx > s * 0.18f && fx < s * 0.82f && fy > s * 0.1f && fy < s * 0.56f;
            // The body is tested first because it overlaps the ring between 0.5 and 0.56 of the
            // height.
            if (shackle || body) t->SetPixel(x, y, body ? metal : Darker(metal, 0.8f));
        }
    Disc(*t, s * 0.5f, s * 0.36f, s * 0.07f, dark);
    for (int y = int(s * 0.18f); y < int(s * 0.34f); ++y)
        for (int x = int(s * 0.47f); x < int(s * 0.53f); ++x) t->SetPixel(x, y, dark);
    ++t->version;
    return Cache()[key] = t;
}

eng::TextureRef Tick(int size) {
    const std::string key = "tick/" + eng::ToText(size);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto t = eng::Texture::Solid(key, size, size, {1, 1, 1, 0});
    const float s = float(size);
    // Two strokes of round dabs: down to the corner, then up and right.
    auto stroke = [&](float x0, float y0, float x1, float y1) {
        // The 41 dabs lie at most about 0.016 of the size apart against a radius of 0.09, so they
        // merge into a smooth line.
        for (int i = 0; i <= 40; ++i) {
            const float f = float(i) / 40.0f;
            Disc(*t, (x0 + (x1 - x0) * f) * s, (y0 + (y1 - y0) * f) * s, s * 0.09f, {1, 1, 1, 1});
        }
    };
    stroke(0.18f, 0.52f, 0.42f, 0.28f);
    stroke(0.42f, 0.28f, 0.84f, 0.74f);
    ++t->version;
    return Cache()[key] = t;
}

eng::TextureRef RoundedBox(int width, int height, int radius, int border) {
    const std::string key = "box/" + eng::ToText(width) + "x" + eng::ToText(height) + "/" + eng::ToText(radius) + "/" +
                            eng::ToText(border);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto t = eng::Texture::Solid(key, width, height, {1, 1, 1, 0});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // How far the pixel lies beyond the corner circles' centres, 0 between them. With
            // width 20 and radius 8, x = 0 gives 8, x = 8 to 11 give 0 and x = 19 gives 8.
            const float dx = std::max({float(radius - x), float(x - (width - 1 - radius)), 0.0f});
            const float dy = std::max({float(radius - y), float(y - (height - 1 - radius)), 0.0f});
            const float out = std::sqrt(dx * dx + dy * dy) - float(radius);  // > 0 outside
            float a = std::clamp(0.5f - out, 0.0f, 1.0f);
            if (border > 0) {
                const float inside = -out;  // distance in from the edge
                // Fades out past the border's depth: for a border of 2, depth 1 keeps full alpha,
                // 2 keeps half and 3 none. Depth never exceeds the radius, so the middle is empty
                // only when the radius is larger than the border.
                a *= std::clamp(float(border) - inside + 0.5f, 0.0f, 1.0f);
            }
            t->SetPixel(x, y, {1, 1, 1, a});
        }
    ++t->version;
    return Cache()[key] = t;
}

}  // namespace tarrowin::pictures
