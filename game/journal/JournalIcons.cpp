/*
 * Draws small round icons into textures from flat shapes described in unit coordinates. Get trims
 * the requested path to a key, looks in its cache, and otherwise runs the matching recipe on a
 * fresh Painter. A recipe only appends layers; Draw then turns them into pixels, blending in the
 * order they were added, so each recipe lists its shapes from back to front. The recipe table and
 * the cache are function statics that last as long as the program, which lets Names hand out views
 * of the table's keys.
 */
#include "game/journal/JournalIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/core/MathTypes.h"

namespace tarrowin::journalicons {
namespace {

using eng::Color;
using eng::Vec2;

// One flat shape of an icon: a test in unit space (x right, y up, 0..1) and
// the box it lies in, so a pixel outside the box is not tested.
struct Layer {
    std::function<bool(Vec2)> inside;
    // The box must enclose the whole shape: Draw never tests pixels beyond it, so one that is too
    // small cuts the shape off.
    Vec2 min, max;
    Color color;
};

// Collects shapes and rasterises them on request. Each shape method captures its arguments by
// value, so the tests stay valid after the recipe's temporaries are gone.
class Painter {
public:
    std::vector<Layer> layers;

    // Compares squared distances, which spares a square root for each sample.
    void Circle(Vec2 c, float r, Color col) {
        layers.push_back({[c, r](Vec2 p) { return glm::dot(p - c, p - c) <= r * r; }, c - Vec2(r), c + Vec2(r), col});
    }
    // r0 is the inner radius and r1 the outer one; the hole leaves the layers beneath visible.
    void Ring(Vec2 c, float r0, float r1, Color col) {
        layers.push_back({[c, r0, r1](Vec2 p) {
                              const float d = glm::dot(p - c, p - c);
                              return d <= r1 * r1 && d >= r0 * r0;
                          },
                          c - Vec2(r1), c + Vec2(r1), col});
    }
    void Ellipse(Vec2 c, Vec2 r, Color col) {
        layers.push_back({[c, r](Vec2 p) {
                              // Dividing by the radii turns the ellipse into a unit circle, so
                              // neither radius may be zero.
                              const Vec2 q = (p - c) / r;
                              return glm::dot(q, q) <= 1;
                          },
                          c - r, c + r, col});
    }
    void Box(Vec2 min, Vec2 max, Color col) {
        layers.push_back({[min, max](Vec2 p) { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; },
                          min, max, col});
    }
    // A thick line with round ends.
    void Stroke(Vec2 a, Vec2 b, float width, Color col) {
        const float r = width * 0.5f;
        layers.push_back({[a, b, r](Vec2 p) {
                              const Vec2 ab = b - a;
                              // t is the nearest point's place along the line. Clamping it to 0..1
                              // makes the ends round, and the tiny minimum avoids dividing by zero
                              // when a equals b, which then draws a dot.
                              const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
                              const Vec2 d = p - (a + ab * t);
                              return glm::dot(d, d) <= r * r;
                          },
                          glm::min(a, b) - Vec2(r), glm::max(a, b) + Vec2(r), col});
    }
    // Any simple polygon (even-odd rule).
    void Polygon(std::vector<Vec2> pts, Color col) {
        // Starts with the bounds inside out so that the first point sets both corners.
        Vec2 lo(1e9f), hi(-1e9f);
        for (Vec2 p : pts) lo = glm::min(lo, p), hi = glm::max(hi, p);
        layers.push_back({[pts](Vec2 p) {
                              bool in = false;
                              // Follows a ray to the right from p and flips at each edge it
                              // crosses; an odd number means inside. The edge's two ends are
                              // compared with the same strict test, so a corner shared by two
                              // edges is not counted twice, and a level edge is skipped before the
                              // division by its height.
                              for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
                                  if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
                                      p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                                      in = !in;
                              return in;
                          },
                          lo, hi, col});
    }

    // Rasterises the layers with nine samples a pixel. Coverage becomes alpha: a shape of alpha
    // 0.9 hit by 3 of the 9 samples blends at 0.3, which smooths the edges.
    eng::TextureRef Draw(const std::string& name) const {
        constexpr int ss = 3;  // samples a side per pixel
        auto tex = eng::Texture::Solid(name, kSize, kSize, {0, 0, 0, 0});
        std::vector<Color> px(size_t(kSize) * kSize, Color(0, 0, 0, 0));
        for (const Layer& l : layers) {
            // Turns the box into an inclusive pixel range kept inside the texture: with 96 pixels
            // a side, 0.08 to 0.92 becomes 7 to 88.
            const int x0 = std::max(0, int(std::floor(l.min.x * kSize))), x1 = std::min(kSize - 1, int(l.max.x * kSize));
            const int y0 = std::max(0, int(std::floor(l.min.y * kSize))), y1 = std::min(kSize - 1, int(l.max.y * kSize));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    int hits = 0;
                    // The samples sit at 1/6, 1/2 and 5/6 of the pixel on each axis.
                    for (int sy = 0; sy < ss; ++sy)
                        for (int sx = 0; sx < ss; ++sx)
                            hits += l.inside({(float(x) + (float(sx) + 0.5f) / ss) / kSize,
                                              (float(y) + (float(sy) + 0.5f) / ss) / kSize});
                    if (!hits) continue;
                    const float a = l.color.w * float(hits) / float(ss * ss);
                    Color& d = px[size_t(y) * kSize + size_t(x)];
                    // Places the layer over what is already there. Colours are stored without
                    // alpha multiplied in, hence the division by the new alpha: 0.5 over 0.5 gives
                    // 0.75. The minimum guards that division for a layer that is fully
                    // transparent.
                    const float outA = a + d.w * (1 - a);
                    const eng::Vec3 rgb = (eng::Vec3(l.color) * a + eng::Vec3(d) * d.w * (1 - a)) / std::max(outA, 1e-6f);
                    d = Color(rgb, outA);
                }
        }
        // Rows are copied in order, so texture row 0 holds the bottom of the icon, y being up in
        // unit space.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) tex->SetPixel(x, y, px[size_t(y) * kSize + size_t(x)]);
        return tex;
    }
};

// Scales the colour and keeps its alpha. Nothing is clamped, so a factor above 1 brightens, as for
// the head in Coil.
Color Shade(Color c, float f) { return {c.x * f, c.y * f, c.z * f, c.w}; }

// The round badge every icon sits on.
void Medallion(Painter& p, Color base) {
    // The darker disc shows only as a rim between radii 0.42 and 0.48. Recipes call this first,
    // since it would cover whatever was drawn before it.
    p.Circle({0.5f, 0.5f}, 0.48f, Shade(base, 0.62f));
    p.Circle({0.5f, 0.5f}, 0.42f, base);
    p.Ellipse({0.5f, 0.68f}, {0.30f, 0.16f}, {1, 1, 1, 0.12f});
}

const Color kInk{0.10f, 0.12f, 0.16f, 1};
const Color kWhite{0.97f, 0.96f, 0.92f, 1};
const Color kGold{0.98f, 0.76f, 0.26f, 1};
const Color kLeaf{0.36f, 0.70f, 0.30f, 1};

// All offsets and radii are multiplied by s around c, so one set of numbers serves each size; at
// 0.75 the two body circles have a radius of 0.1275. The stem comes first so that the body hides
// its lower end.
void Apple(Painter& p, Vec2 c, float s, Color body) {
    p.Stroke(c + Vec2(0, 0.12f) * s, c + Vec2(0.03f, 0.24f) * s, 0.05f * s, {0.42f, 0.27f, 0.14f, 1});
    p.Ellipse(c + Vec2(0.10f, 0.22f) * s, Vec2(0.09f, 0.045f) * s, kLeaf);
    p.Circle(c + Vec2(-0.08f, 0) * s, 0.17f * s, body);
    p.Circle(c + Vec2(0.08f, 0) * s, 0.17f * s, body);
    p.Ellipse(c + Vec2(-0.10f, 0.07f) * s, Vec2(0.05f, 0.07f) * s, {1, 1, 1, 0.35f});
}

void ClockFace(Painter& p) {
    p.Circle({0.5f, 0.5f}, 0.28f, kInk);
    p.Circle({0.5f, 0.5f}, 0.24f, kWhite);
    for (int i = 0; i < 12; ++i) {
        // Steps of 30 degrees. With sine for x and cosine for y, tick 0 is at the top and tick 3
        // at the right, running clockwise.
        const float a = float(i) * 0.5235988f;
        const Vec2 d(std::sin(a), std::cos(a));
        p.Stroke(Vec2(0.5f) + d * 0.19f, Vec2(0.5f) + d * 0.215f, 0.02f, kInk);
    }
    p.Stroke({0.5f, 0.5f}, {0.5f, 0.68f}, 0.035f, kInk);
    p.Stroke({0.5f, 0.5f}, {0.62f, 0.45f}, 0.035f, kInk);
    // Drawn last to cover the joint of the two hands.
    p.Circle({0.5f, 0.5f}, 0.03f, {0.86f, 0.36f, 0.30f, 1});
}

void Coil(Painter& p) {
    // Body pieces along a spiral, the head at the outer end.
    const Color body{0.36f, 0.74f, 0.34f, 1};
    Vec2 last(0);
    for (int i = 0; i <= 26; ++i) {
        const float t = float(i) / 26.0f;
        // The angle runs to 9 radians, a little under one and a half turns, while the radius grows
        // from 0.04 to 0.26. The last piece lands near (0.26, 0.61), and the head goes there.
        const float a = t * 9.0f;
        const float r = 0.04f + 0.22f * t;
        const Vec2 q = Vec2(0.5f) + Vec2(std::cos(a), std::sin(a)) * r;
        // Alternating shades keep overlapping pieces apart to the eye, and the pieces thicken
        // towards the head.
        p.Circle(q, 0.045f + 0.02f * t, i % 2 ? body : Shade(body, 0.85f));
        last = q;
    }
    p.Circle(last, 0.085f, Shade(body, 1.1f));
    p.Circle(last + Vec2(0.03f, 0.03f), 0.022f, kWhite);
    p.Circle(last + Vec2(0.035f, 0.035f), 0.011f, kInk);
}

using Recipe = void (*)(Painter&);

// Built on first use and not changed afterwards. The recipes capture nothing, which is what lets
// them be stored as plain function pointers.
const std::map<std::string, Recipe, std::less<>>& Recipes() {
    static const std::map<std::string, Recipe, std::less<>> recipes{
        {"Icons/apple", [](Painter& p) {
             Medallion(p, {0.27f, 0.52f, 0.36f, 1});
             Apple(p, {0.5f, 0.45f}, 1.0f, {0.86f, 0.26f, 0.22f, 1});
         }},
        {"Icons/apples", [](Painter& p) {
             Medallion(p, {0.24f, 0.45f, 0.62f, 1});
             Apple(p, {0.36f, 0.40f}, 0.75f, {0.86f, 0.26f, 0.22f, 1});
             Apple(p, {0.64f, 0.40f}, 0.75f, {0.92f, 0.52f, 0.18f, 1});
             // Added last, so it overlaps the two lower apples from the front.
             Apple(p, {0.50f, 0.58f}, 0.75f, {0.86f, 0.26f, 0.22f, 1});
         }},
        {"Icons/golden-apple", [](Painter& p) {
             Medallion(p, {0.45f, 0.28f, 0.55f, 1});
             Apple(p, {0.5f, 0.45f}, 1.1f, kGold);
             // A four-pointed sparkle around (0.72, 0.72): its tips lie 0.08 out and the corners
             // between them only 0.02 out on each axis.
             p.Polygon({{0.72f, 0.80f}, {0.74f, 0.74f}, {0.80f, 0.72f}, {0.74f, 0.70f}, {0.72f, 0.64f},
                        {0.70f, 0.70f}, {0.64f, 0.72f}, {0.70f, 0.74f}},
                       kWhite);
         }},
        {"Icons/clock", [](Painter& p) {
             Medallion(p, {0.24f, 0.45f, 0.62f, 1});
             ClockFace(p);
         }},
        {"Icons/hourglass", [](Painter& p) {
             Medallion(p, {0.55f, 0.33f, 0.22f, 1});
             p.Box({0.30f, 0.74f}, {0.70f, 0.80f}, kInk);
             p.Box({0.30f, 0.20f}, {0.70f, 0.26f}, kInk);
             // A single outline pinched to x 0.47..0.53 at half height forms both bulbs.
             p.Polygon({{0.34f, 0.74f}, {0.66f, 0.74f}, {0.53f, 0.50f}, {0.66f, 0.26f}, {0.34f, 0.26f}, {0.47f, 0.50f}},
                       {0.85f, 0.92f, 0.98f, 1});
             p.Polygon({{0.40f, 0.26f}, {0.60f, 0.26f}, {0.50f, 0.40f}}, kGold);
             p.Polygon({{0.43f, 0.68f}, {0.57f, 0.68f}, {0.50f, 0.56f}}, kGold);
         }},
        {"Icons/coil", [](Painter& p) {
             Medallion(p, {0.82f, 0.62f, 0.30f, 1});
             Coil(p);
         }},
        {"Icons/globe", [](Painter& p) {
             Medallion(p, {0.27f, 0.52f, 0.36f, 1});
             p.Circle({0.5f, 0.5f}, 0.27f, {0.30f, 0.58f, 0.86f, 1});
             p.Ellipse({0.42f, 0.58f}, {0.10f, 0.09f}, kLeaf);
             p.Ellipse({0.60f, 0.40f}, {0.11f, 0.08f}, kLeaf);
             p.Ellipse({0.62f, 0.64f}, {0.05f, 0.04f}, kLeaf);
             // Comes after the land so that the outline stays unbroken where land meets the rim.
             p.Ring({0.5f, 0.5f}, 0.25f, 0.28f, kInk);
         }},
        {"Icons/coin", [](Painter& p) {
             Medallion(p, {0.24f, 0.45f, 0.62f, 1});
             p.Circle({0.5f, 0.5f}, 0.27f, Shade(kGold, 0.8f));
             p.Circle({0.5f, 0.5f}, 0.22f, kGold);
             p.Ring({0.5f, 0.5f}, 0.16f, 0.18f, Shade(kGold, 0.75f));
             p.Stroke({0.5f, 0.40f}, {0.5f, 0.60f}, 0.06f, Shade(kGold, 0.7f));
         }},
        {"Icons/hat", [](Painter& p) {
             Medallion(p, {0.82f, 0.45f, 0.40f, 1});
             p.Ellipse({0.5f, 0.34f}, {0.30f, 0.07f}, kInk);
             p.Box({0.36f, 0.34f}, {0.64f, 0.72f}, kInk);
             p.Box({0.36f, 0.40f}, {0.64f, 0.47f}, kGold);
         }},
        {"Icons/crown", [](Painter& p) {
             Medallion(p, {0.45f, 0.28f, 0.55f, 1});
             p.Polygon({{0.26f, 0.32f}, {0.74f, 0.32f}, {0.78f, 0.66f}, {0.64f, 0.50f}, {0.50f, 0.72f},
                        {0.36f, 0.50f}, {0.22f, 0.66f}},
                       kGold);
             p.Box({0.26f, 0.28f}, {0.74f, 0.34f}, Shade(kGold, 0.8f));
             // The exact comparison works because x is a copy of the same literal; it lifts the
             // middle ball onto the taller point.
             for (float x : {0.22f, 0.50f, 0.78f}) p.Circle({x, x == 0.50f ? 0.74f : 0.68f}, 0.035f, kWhite);
             p.Circle({0.5f, 0.42f}, 0.04f, {0.86f, 0.26f, 0.22f, 1});
         }},
        {"Icons/knot", [](Painter& p) {
             Medallion(p, {0.30f, 0.33f, 0.40f, 1});
             const Color body{0.36f, 0.74f, 0.34f, 1};
             p.Ring({0.42f, 0.50f}, 0.11f, 0.17f, body);
             // The centres are 0.16 apart and the outer radius is 0.17, so the rings overlap, the
             // darker one in front.
             p.Ring({0.58f, 0.50f}, 0.11f, 0.17f, Shade(body, 0.8f));
             p.Circle({0.73f, 0.62f}, 0.06f, body);
             p.Polygon({{0.20f, 0.78f}, {0.27f, 0.70f}, {0.20f, 0.62f}, {0.30f, 0.70f}}, {0.98f, 0.90f, 0.40f, 1});
         }},
        {"Icons/lightning", [](Painter& p) {
             Medallion(p, {0.86f, 0.36f, 0.30f, 1});
             p.Polygon({{0.56f, 0.82f}, {0.32f, 0.46f}, {0.48f, 0.46f}, {0.42f, 0.18f}, {0.68f, 0.56f},
                        {0.52f, 0.56f}},
                       kGold);
         }},
        {"Icons/compass", [](Painter& p) {
             Medallion(p, {0.55f, 0.33f, 0.22f, 1});
             p.Circle({0.5f, 0.5f}, 0.27f, kWhite);
             p.Ring({0.5f, 0.5f}, 0.24f, 0.27f, kInk);
             p.Polygon({{0.5f, 0.74f}, {0.56f, 0.5f}, {0.44f, 0.5f}}, {0.86f, 0.26f, 0.22f, 1});
             p.Polygon({{0.5f, 0.26f}, {0.56f, 0.5f}, {0.44f, 0.5f}}, kInk);
             p.Circle({0.5f, 0.5f}, 0.03f, kGold);
         }},
        {"Icons/trophy", [](Painter& p) {
             Medallion(p, {0.24f, 0.45f, 0.62f, 1});
             // The handles are whole rings; the cup drawn over them hides their inner parts.
             p.Ring({0.31f, 0.60f}, 0.06f, 0.10f, kGold);
             p.Ring({0.69f, 0.60f}, 0.06f, 0.10f, kGold);
             p.Polygon({{0.30f, 0.76f}, {0.70f, 0.76f}, {0.64f, 0.50f}, {0.54f, 0.42f}, {0.46f, 0.42f},
                        {0.36f, 0.50f}},
                       kGold);
             p.Box({0.46f, 0.30f}, {0.54f, 0.44f}, Shade(kGold, 0.8f));
             p.Box({0.36f, 0.22f}, {0.64f, 0.30f}, kInk);
             p.Ellipse({0.42f, 0.64f}, {0.04f, 0.08f}, {1, 1, 1, 0.35f});
         }},
    };
    return recipes;
}

}  // namespace

std::string TrimIconPath(std::string_view iconPath) {
    std::string s(iconPath);
    // The parts are removed in turn, each search resuming at the cut, so
    // "Assets/Journal/Resources/Icons/apple.png" becomes "Icons/apple".
    for (std::string_view part : {"Assets/Journal/Resources/", ".png", ".jpeg"})
        for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at)) s.erase(at, part.size());
    return s;
}

eng::TextureRef Get(std::string_view name) {
    static std::map<std::string, eng::TextureRef, std::less<>> drawn;
    // Trimming before the lookup makes a full path and its short name share one cached texture.
    const std::string key = TrimIconPath(name);
    if (auto it = drawn.find(key); it != drawn.end()) return it->second;
    const auto& recipes = Recipes();
    auto r = recipes.find(key);
    // An unknown name is not cached; it gives null again on each call.
    if (r == recipes.end()) return nullptr;
    Painter p;
    r->second(p);
    return drawn.emplace(key, p.Draw(key)).first->second;
}

const std::vector<std::string_view>& Names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        // The views point at the map's own keys, hence the reference in the loop: a copied pair
        // would leave them dangling. The order is the map's, sorted by name.
        for (const auto& [name, recipe] : Recipes()) out.push_back(name);
        return out;
    }();
    return names;
}

}  // namespace tarrowin::journalicons
