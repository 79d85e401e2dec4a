// Floors: ground, raised ground and the three ramp pieces of a ground
// bundle, water, quicksand and the grass tuft.
#include <algorithm>
#include <cmath>

#include "game/world/Layers.h"
#include "game/world/content/Models.h"

namespace tarrowin::content {
namespace {

// How a cell's top runs between its low and high height. Ramps are modelled
// facing their raised neighbours at angle 0: a straight ramp rises toward
// -z, an outer corner toward the (-x, -z) corner, an inner corner toward the
// -x and -z sides.
enum class TopShape { Flat, Ramp, Outer, Inner };

// u = x + 0.5 and v = z + 0.5, both 0..1 over the cell.
float TopHeight(TopShape shape, float u, float v, float low, float high) {
    float t = 1;
    switch (shape) {
        case TopShape::Flat: t = 1; break;
        case TopShape::Ramp: t = 1 - v; break;
        case TopShape::Outer: t = std::min(1 - u, 1 - v); break;
        case TopShape::Inner: t = std::max(1 - u, 1 - v); break;
    }
    return low + (high - low) * t;
}

struct Band {
    float depth;  // below the top edge where this band ends; the last runs to the base
    Color color;
};

// A floor column over the unit cell: a faceted top (a 2 x 2 grid, each
// square split along the (-x, -z) to (+x, +z) diagonal, which is also the
// crease of the corner ramps) and four banded sides down to `base`.
void Column(MeshBuilder& b, TopShape shape, float low, float high, float base, const Color& top,
            const Color& topAlt, const std::vector<Band>& bands, float centreLift = 0) {
    constexpr int N = 2;
    auto P = [&](int i, int j) {
        const float u = float(i) / N, v = float(j) / N;
        float y = TopHeight(shape, u, v, low, high);
        if (i == 1 && j == 1) y += centreLift;
        return Vec3(u - 0.5f, y, v - 0.5f);
    };
    Jitter& rnd = b.Random();
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const Vec3 p00 = P(i, j), p10 = P(i + 1, j), p11 = P(i + 1, j + 1), p01 = P(i, j + 1);
            b.Triangle(p00, p10, p11, {0, 1, 0}, Mix(top, topAlt, rnd.Next()));
            b.Triangle(p00, p11, p01, {0, 1, 0}, Mix(top, topAlt, rnd.Next()));
        }
    // Sides: corners in order around the cell with their outward direction.
    const float cu[4] = {0, 1, 1, 0}, cv[4] = {0, 0, 1, 1};
    const Vec3 outward[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (int s = 0; s < 4; ++s) {
        const int e = (s + 1) % 4;
        const Vec3 a(cu[s] - 0.5f, 0, cv[s] - 0.5f), c(cu[e] - 0.5f, 0, cv[e] - 0.5f);
        const float ha = TopHeight(shape, cu[s], cv[s], low, high), hc = TopHeight(shape, cu[e], cv[e], low, high);
        float da = 0;
        for (size_t k = 0; k < bands.size(); ++k) {
            const bool last = k + 1 == bands.size();
            const float db = bands[k].depth;
            const float ya0 = ha - da, yc0 = hc - da;
            const float ya1 = last ? base : std::max(ha - db, base), yc1 = last ? base : std::max(hc - db, base);
            if (ya0 > ya1 + 1e-4f || yc0 > yc1 + 1e-4f)
                b.Quad({a.x, ya0, a.z}, {c.x, yc0, c.z}, {c.x, yc1, c.z}, {a.x, ya1, a.z}, outward[s], bands[k].color);
            da = db;
            if (ha - da <= base && hc - da <= base) break;
        }
    }
}

// The ramp's walkable surface alone, for its mesh collider: two triangles
// over the same crease as the drawn top.
eng::TriangleMeshPtr RampSurface(TopShape shape, float low, float high) {
    MeshBuilder b;
    auto P = [&](float u, float v) { return Vec3(u - 0.5f, TopHeight(shape, u, v, low, high), v - 0.5f); };
    b.Triangle(P(0, 0), P(1, 0), P(1, 1), {0, 1, 0}, Color(1));
    b.Triangle(P(0, 0), P(1, 1), P(0, 1), {0, 1, 0}, Color(1));
    return b.BuildCollision();
}

const char* TagOf(const GroundPalette& p) { return p.tag.empty() ? "Untagged" : p.tag.c_str(); }

}  // namespace

GroundSet MakeGroundSet(Kit& kit, const GroundPalette& p, uint32_t seed) {
    GroundSet set{};
    const char* tag = TagOf(p);
    const std::vector<Band> groundBands = {{0.1f, p.lip}, {0.6f, p.soil}, {0, p.soilAlt}};
    const std::vector<Band> raisedBands = {{0.1f, p.lip}, {0.55f, p.soil}, {1.1f, p.soilAlt}, {0, p.rock}};

    {  // ground: top at +0.47, down to -1
        MeshBuilder b(seed);
        Column(b, TopShape::Flat, kGroundTop, kGroundTop, -1.0f, p.top, p.topAlt, groundBands);
        set.ground = kit.Template(p.name + " Ground", tag, layers::kGround);
        kit.Draw(set.ground, b, p.name + " Ground");
        kit.Box(set.ground, {-0.5f, -1.0f, -0.5f}, {0.5f, kGroundTop, 0.5f});
    }
    {  // raised: placed at 2, top at world 1.47, down to world -1
        MeshBuilder b(seed + 1);
        Column(b, TopShape::Flat, kRaisedTop, kRaisedTop, -3.0f, p.raisedTop, p.top, raisedBands);
        set.elevated = kit.Template(p.name + " Elevated", tag, layers::kGround);
        kit.Draw(set.elevated, b, p.name + " Elevated");
        kit.Box(set.elevated, {-0.5f, -3.0f, -0.5f}, {0.5f, kRaisedTop, 0.5f});
        // The sides as a wall, up to world 1.1: above a head riding on the
        // ground next door (0.92), well below one riding on the top (1.92),
        // and low enough that a head lagging behind a ramp's rise clears it.
        eng::Node* cliff = kit.Child(set.elevated, "Cliff", "Untagged", layers::kObstacle);
        kit.Box(cliff, {-0.5f, -3.0f, -0.5f}, {0.5f, -0.9f, 0.5f});
    }
    const float low = kGroundTop - 2.0f;  // ramps are placed at 2 like raised ground
    auto ramp = [&](TopShape shape, const std::string& kind, uint32_t s) {
        MeshBuilder b(s);
        Column(b, shape, low, kRaisedTop, -3.0f, p.ramp, p.top, raisedBands);
        eng::Node* n = kit.Template(p.name + " " + kind, tag, layers::kGround);
        kit.Draw(n, b, p.name + " " + kind);
        n->AddComponent<eng::MeshCollider>(RampSurface(shape, low, kRaisedTop));
        return n;
    };
    set.slope = ramp(TopShape::Ramp, "Slope", seed + 2);
    set.slopeCorner = ramp(TopShape::Outer, "SlopeCorner", seed + 3);
    set.slopeInverse = ramp(TopShape::Inner, "SlopeCornerInverse", seed + 4);
    return set;
}

eng::Node* MakeWater(Kit& kit, const WaterPalette& p, uint32_t seed) {
    // Placed at -0.4: the surface sits at world 0.2, the bed at -0.35.
    constexpr float kSurface = kWaterSurface, kBed = 0.05f;
    eng::Node* root = kit.Template(p.name + " Water", "Water", layers::kGround);
    {
        MeshBuilder b(seed);
        b.variation = 0.08f;
        Column(b, TopShape::Flat, kBed, kBed, kBed, p.bed, p.bedAlt, {}, -0.04f);
        kit.Draw(root, b, p.name + " Water Bed");
    }
    kit.Box(root, {-0.5f, -0.6f, -0.5f}, {0.5f, kSurface, 0.5f});
    eng::Node* surface = kit.Child(root, "Surface", "Water", layers::kDefault);
    {
        MeshBuilder b(seed + 7);
        b.variation = 0.04f;
        Color shallow = p.shallow, deep = p.deep;
        shallow.w = deep.w = p.opacity;  // the material lets vertex alpha through
        // A small swell in the middle catches the light; the edges stay flat
        // so neighbouring cells meet.
        Column(b, TopShape::Flat, kSurface, kSurface, kSurface, shallow, deep, {}, 0.035f);
        kit.Draw(surface, b, p.name + " Water Surface", kit.transparent);
    }
    return root;
}

eng::Node* MakeQuicksand(Kit& kit) {
    // Placed at -0.1: the rim sits at world 0.37, a touch under the ground,
    // and the middle sinks like a slow whirl.
    eng::Node* root = kit.Template("Quicksand", "Quicksand", layers::kGround);
    MeshBuilder b(77);
    b.variation = 0.07f;
    Column(b, TopShape::Flat, kGroundTop, kGroundTop, -0.9f, Hex(0xd8b26c), Hex(0xb98c4c),
           {{0.08f, Hex(0xc99f5c)}, {0.5f, Hex(0xa77d45)}, {0, Hex(0x8c6538)}}, -0.07f);
    kit.Draw(root, b, "Quicksand");
    kit.Box(root, {-0.5f, -0.9f, -0.5f}, {0.5f, kGroundTop, 0.5f});
    return root;
}

eng::Node* MakeGrass(Kit& kit) {
    // Placed 0.53 above the top: blades grow from -0.53.
    eng::Node* root = kit.Template("Grass", "Grass", layers::kGround);
    MeshBuilder b(31);
    b.variation = 0.08f;
    Jitter& rnd = b.Random();
    const Color greens[3] = {Hex(0x5fae3e), Hex(0x7cc84c), Hex(0x4e9a36)};
    const int blades = 14;
    for (int i = 0; i < blades; ++i) {
        const float a = 2.4f * float(i) + rnd.Signed(0.3f);
        const float r = 0.05f + 0.3f * std::sqrt((float(i) + 0.5f) / blades);
        const float h = rnd.Range(0.2f, 0.36f) * (1.2f - r);
        b.PushTRS({std::cos(a) * r, kRaisedTop - 0.02f, std::sin(a) * r}, rnd.Range(0, 360), Vec3(1),
                  rnd.Signed(12) + std::sin(a) * 12, rnd.Signed(12) - std::cos(a) * 12);
        b.Lathe({{0.07f, 0}, {0, h}}, greens[i % 3], {.sides = 3, .angleOffsetDeg = rnd.Range(0, 120)});
        b.Pop();
    }
    // Two little flowers on taller stems.
    const Color petals[2] = {Hex(0xfff6e0), Hex(0xffd34d)};
    for (int i = 0; i < 2; ++i) {
        const Vec3 at(i ? 0.18f : -0.16f, kRaisedTop - 0.02f, i ? -0.12f : 0.15f);
        b.PushTRS(at);
        b.Lathe({{0.015f, 0}, {0.012f, 0.36f}}, Hex(0x4f8f33), {.sides = 3});
        b.Blob({0, 0.38f, 0}, {0.05f, 0.035f, 0.05f}, petals[i], 0, 0.1f);
        b.Pop();
    }
    kit.Draw(root, b, "Grass");
    // Thin, just over the block's top, so the probe from above finds the tuft.
    kit.Box(root, {-0.45f, kRaisedTop + 0.06f, -0.45f}, {0.45f, kRaisedTop + 0.08f, 0.45f});
    return root;
}

}  // namespace tarrowin::content
