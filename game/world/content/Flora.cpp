// Trees, one bundle per family. A tree stands at 0 on the block's top and is
// turned by any angle when placed, so its trunk collider is a small square
// that stays inside the cell whichever way it faces.
#include <algorithm>
#include <cmath>

#include "game/world/Layers.h"
#include "game/world/content/Models.h"

namespace tarrowin::content {
namespace {

constexpr float kTrunkHalf = 0.2f;

// Finishes a tree once the builder holds the whole model, since Draw copies its triangles into a
// mesh at once. The template comes first because Draw picks the obstacle material from the node's
// layer. The box covers only the trunk's column, so branches and leaves outside it have no
// collider.
eng::Node* Finish(Kit& kit, MeshBuilder& b, const std::string& name, float colliderHeight) {
    eng::Node* n = kit.Template(name, "Untagged", layers::kObstacle);
    kit.Draw(n, b, name);
    kit.Box(n, {-kTrunkHalf, 0, -kTrunkHalf}, {kTrunkHalf, colliderHeight, kTrunkHalf});
    return n;
}

// Starts 0.05 below the block's top so that no gap shows under it. The upper end is open and has
// to be buried in foliage: the oak's ends at 0.8, inside a crown that reaches down to about 0.76.
void Trunk(MeshBuilder& b, float height, float r0, float r1, const Color& c, int sides = 6) {
    b.Lathe({{r0, -0.05f}, {r1, height}}, c, {.sides = sides, .angleOffsetDeg = 15, .capTop = false});
}

// Leaves lit from above: upward faces a little lighter, undersides darker.
auto Foliage(const Color& c) {
    // The colour is captured by value because the function outlives the parameter. The factor is
    // 0.64 for a face pointing straight down, 0.86 for a vertical one and 1.08 for one pointing
    // straight up.
    return [c](const Vec3&, const Vec3& n) { return Shade(c, 0.86f + 0.22f * n.y); };
}

// One tier of a conifer: a cone with a darker underside, optionally snowed on.
void Tier(MeshBuilder& b, float y, float r, float h, const Color& green, bool snow, float turn) {
    if (snow) {
        // The extra ring lies on the same straight slope, because 0.62 = 1 - 0.38, so snow changes
        // the colours and not the outline. Band 0 stays green, and the underside cap takes its
        // colour from it.
        b.Lathe({{r, y}, {r * 0.62f, y + h * 0.38f}, {0, y + h}},
                [&](int band) { return band == 0 ? green : Hex(0xf4f8fc); },
                {.sides = 7, .angleOffsetDeg = turn, .capBottom = true, .wobble = 0.08f});
    } else {
        b.Lathe({{r, y}, {0, y + h}}, green, {.sides = 7, .angleOffsetDeg = turn, .capBottom = true, .wobble = 0.08f});
    }
}

eng::Node* Oak(Kit& kit) {
    // Wobble, lumps and shades all draw from the one sequence this seed starts, so adding,
    // removing or reordering a part changes the look of the parts after it.
    MeshBuilder b(101);
    Trunk(b, 0.8f, 0.12f, 0.08f, Hex(0x7a5233));
    b.Blob({0, 1.18f, 0}, {0.5f, 0.42f, 0.5f}, Foliage(Hex(0x5aa845)), 1, 0.1f);
    b.Blob({0.2f, 0.95f, 0.16f}, {0.3f, 0.26f, 0.3f}, Foliage(Hex(0x4e9a3c)), 0, 0.1f);
    b.Blob({-0.18f, 1.0f, -0.2f}, {0.28f, 0.25f, 0.28f}, Foliage(Hex(0x68b64e)), 0, 0.1f);
    return Finish(kit, b, "Tree Oak", 1.6f);
}

eng::Node* Poplar(Kit& kit) {
    MeshBuilder b(102);
    Trunk(b, 0.6f, 0.1f, 0.07f, Hex(0x6e4a2e));
    b.Blob({0, 1.38f, 0}, {0.32f, 0.85f, 0.32f}, Foliage(Hex(0x4f9e3f)), 1, 0.08f);
    b.Blob({0.12f, 0.9f, -0.1f}, {0.2f, 0.3f, 0.2f}, Foliage(Hex(0x5cae48)), 0, 0.1f);
    return Finish(kit, b, "Tree Poplar", 2.0f);
}

eng::Node* Birch(Kit& kit) {
    MeshBuilder b(103);
    const Color bark = Hex(0xf0ece2), mark = Hex(0x3f3b36);
    // Six points make five bands: the short ones, 0.28 to 0.33 and 0.66 to 0.7, are odd and get
    // the dark mark.
    b.Lathe({{0.085f, -0.05f}, {0.082f, 0.28f}, {0.08f, 0.33f}, {0.077f, 0.66f}, {0.075f, 0.7f}, {0.07f, 1.15f}},
            [&](int band) { return band % 2 ? mark : bark; }, {.sides = 6, .capTop = false});
    b.Blob({0, 1.45f, 0}, {0.34f, 0.38f, 0.34f}, Foliage(Hex(0xa5cf4c)), 0, 0.12f);
    b.Blob({0.16f, 1.12f, 0.1f}, {0.26f, 0.26f, 0.26f}, Foliage(Hex(0x93c244)), 0, 0.12f);
    b.Blob({-0.15f, 1.2f, -0.12f}, {0.25f, 0.28f, 0.25f}, Foliage(Hex(0xbad85c)), 0, 0.12f);
    return Finish(kit, b, "Tree Birch", 1.8f);
}

// Tiers run from lowest to highest and there must be at least one, since the last sets the
// collider height. The trunk goes 0.1 past the given height to hide its open end in the first
// cone: the pine's reaches 0.4 and that cone starts at 0.3.
eng::Node* Conifer(Kit& kit, const std::string& name, uint32_t seed, float trunk, const Color& green,
                   const std::vector<Vec3>& tiers, bool snow) {
    MeshBuilder b(seed);
    Trunk(b, trunk + 0.1f, 0.1f, 0.07f, Hex(0x6b4a2f));
    float turn = 0;
    for (const Vec3& t : tiers) {  // (base height, radius, height)
        // Turn also drives the shade: 0, 20, 40 give factors 1.0, 1.05, 1.1, so higher tiers are
        // lighter.
        Tier(b, t.x, t.y, t.z, Shade(green, 1.0f + 0.05f * turn / 20.0f), snow, turn);
        turn += 20;
    }
    const Vec3& top = tiers.back();
    // The pine's tip gives 1.08 + 0.62 = 1.7; the spruce's 2.25 is cut to 1.8.
    return Finish(kit, b, name, std::min(1.8f, top.x + top.z));
}

eng::Node* Saguaro(Kit& kit) {
    MeshBuilder b(111);
    const Color green = Hex(0x5f9e4c);
    const MeshBuilder::LatheOptions ribbed{.sides = 8, .angleOffsetDeg = 22.5f};
    b.Lathe({{0.17f, -0.05f}, {0.17f, 1.2f}, {0.13f, 1.33f}, {0, 1.4f}}, green, ribbed);
    // Right arm: out along +x, then up.
    b.PushTRS({0.12f, 0.62f, 0}, 0, Vec3(1), 0, -90);
    // The -90 roll lays the lathe's y axis along +x, so this stub runs from x 0.12, inside the
    // trunk, to 0.36, inside the upright part placed at 0.33. That hides both open ends.
    b.Lathe({{0.09f, 0}, {0.09f, 0.24f}}, green, {.sides = 8, .angleOffsetDeg = 22.5f, .capTop = false});
    b.Pop();
    // Pushed only after the Pop, or the upright part would inherit the roll and lie flat.
    b.PushTRS({0.33f, 0, 0});
    b.Lathe({{0.095f, 0.56f}, {0.095f, 0.98f}, {0.07f, 1.04f}, {0, 1.08f}}, green, ribbed);
    b.Pop();
    // Left arm, lower and shorter.
    b.PushTRS({-0.12f, 0.45f, 0.02f}, 0, Vec3(1), 0, 90);
    b.Lathe({{0.08f, 0}, {0.08f, 0.2f}}, green, {.sides = 8, .angleOffsetDeg = 22.5f, .capTop = false});
    b.Pop();
    b.PushTRS({-0.3f, 0, 0.02f});
    b.Lathe({{0.085f, 0.4f}, {0.085f, 0.72f}, {0.06f, 0.78f}, {0, 0.82f}}, Shade(green, 0.95f), ribbed);
    b.Pop();
    b.Blob({0, 1.42f, 0}, {0.06f, 0.04f, 0.06f}, Hex(0xf26d8f), 0, 0.1f);
    return Finish(kit, b, "Tree Saguaro", 1.4f);
}

eng::Node* BarrelCactus(Kit& kit) {
    MeshBuilder b(112);
    auto barrel = [&](const Vec3& at, float r, float h, const Color& c, const Color& flower) {
        b.PushTRS(at);
        // Heights are fractions of h, and the tip at 1.04 h is also the flower's centre: 0.572 for
        // h = 0.55.
        b.Lathe({{r * 0.85f, -0.05f}, {r, h * 0.35f}, {r * 0.9f, h * 0.8f}, {r * 0.5f, h}, {0, h * 1.04f}}, c,
                {.sides = 9, .wobble = 0.04f});
        b.Blob({0, h * 1.04f, 0}, {r * 0.35f, r * 0.2f, r * 0.35f}, flower, 0, 0.15f);
        b.Pop();
    };
    barrel({0, 0, 0}, 0.27f, 0.55f, Hex(0x4f9a55), Hex(0xffc94d));
    barrel({0.25f, 0, 0.2f}, 0.13f, 0.28f, Hex(0x5aa85e), Hex(0xf26d8f));
    barrel({-0.24f, 0, 0.16f}, 0.1f, 0.22f, Hex(0x468f4c), Hex(0xffe07a));
    b.Blob({-0.1f, 0.0f, -0.3f}, {0.14f, 0.09f, 0.12f}, Hex(0xc99a68), 0, 0.15f, 0.0f);
    return Finish(kit, b, "Tree BarrelCactus", 0.8f);
}

eng::Node* Palm(Kit& kit) {
    MeshBuilder b(113);
    // A leaning trunk of rings, each a little further out.
    Vec3 at(-0.12f, -0.05f, 0);
    const int segments = 6;
    for (int i = 0; i < segments; ++i) {
        const float h = 0.27f, r0 = 0.1f - 0.008f * float(i), r1 = r0 - 0.01f;
        // A negative roll tips the segment toward +x, from 4 degrees for the first to 14 for the
        // sixth.
        b.PushTRS(at, 0, Vec3(1), 0, -4.0f - 2.0f * float(i));
        b.Lathe({{r0, 0}, {r1 + 0.02f, h * 0.8f}, {r1, h}}, i % 2 ? Hex(0x9c7448) : Hex(0x8a6540),
                {.sides = 6, .capTop = i == segments - 1});
        b.Pop();
        // Steps up by a little less than the segment's length so that the next one overlaps it.
        // After six steps the crown is near (0.18, 1.52, 0).
        at += Vec3(0.035f + 0.006f * float(i), h * 0.97f, 0);
    }
    const Vec3 crown = at;
    const Color leaf = Hex(0x4ea84a), under = Hex(0x3b8a3b);
    for (int k = 0; k < 6; ++k) {
        const float a = (60.0f * float(k) + 10.0f) * eng::kDegToRad;
        const Vec3 d(std::cos(a), 0, std::sin(a));
        const Vec3 side = Vec3(-d.z, 0, d.x) * 0.1f;
        const Vec3 p0 = crown, p1 = crown + d * 0.28f + Vec3(0, 0.06f, 0), p2 = crown + d * 0.52f + Vec3(0, -0.14f, 0);
        b.DoubleQuad(p0 - side * 0.3f, p1 - side, p1 + side, p0 + side * 0.3f, leaf, under);
        b.DoubleTriangle(p1 - side, p2, p1 + side, Shade(leaf, 0.92f), under);
    }
    for (int k = 0; k < 3; ++k) {
        const float a = (120.0f * float(k) + 40.0f) * eng::kDegToRad;
        b.Blob(crown + Vec3(std::cos(a) * 0.07f, -0.07f, std::sin(a) * 0.07f), Vec3(0.05f), Hex(0x7a5230), 0, 0.1f);
    }
    return Finish(kit, b, "Tree Palm", 1.6f);
}

}  // namespace

std::vector<TreeFamily> MakeTreeFamilies(Kit& kit) {
    std::vector<TreeFamily> families;
    families.push_back({"Broadleaf", {Oak(kit), Poplar(kit), Birch(kit)}});
    families.push_back({"Conifer",
                        {Conifer(kit, "Tree Pine", 104, 0.3f, Hex(0x2f7d4f),
                                 {{0.3f, 0.52f, 0.7f}, {0.7f, 0.42f, 0.65f}, {1.08f, 0.3f, 0.62f}}, false),
                         Conifer(kit, "Tree Fir", 105, 0.25f, Hex(0x2e6b5a),
                                 {{0.25f, 0.46f, 0.55f}, {0.55f, 0.39f, 0.52f}, {0.86f, 0.31f, 0.5f},
                                  {1.16f, 0.22f, 0.5f}},
                                 false),
                         Conifer(kit, "Tree Spruce", 106, 0.4f, Hex(0x24604a),
                                 {{0.35f, 0.42f, 0.95f}, {0.92f, 0.34f, 0.85f}, {1.45f, 0.24f, 0.8f}}, false)}});
    families.push_back({"Desert", {Saguaro(kit), BarrelCactus(kit), Palm(kit)}});
    // These repeat the trunks and tier tables of the plain conifers, so a changed shape has to be
    // changed in both places to keep the pairs alike.
    families.push_back({"Snowy",
                        {Conifer(kit, "Tree SnowPine", 107, 0.3f, Hex(0x2d6e4c),
                                 {{0.3f, 0.52f, 0.7f}, {0.7f, 0.42f, 0.65f}, {1.08f, 0.3f, 0.62f}}, true),
                         Conifer(kit, "Tree SnowFir", 108, 0.25f, Hex(0x2b5f55),
                                 {{0.25f, 0.46f, 0.55f}, {0.55f, 0.39f, 0.52f}, {0.86f, 0.31f, 0.5f},
                                  {1.16f, 0.22f, 0.5f}},
                                 true),
                         Conifer(kit, "Tree SnowSpruce", 109, 0.4f, Hex(0x225844),
                                 {{0.35f, 0.42f, 0.95f}, {0.92f, 0.34f, 0.85f}, {1.45f, 0.24f, 0.8f}}, true)}});
    return families;
}

}  // namespace tarrowin::content
