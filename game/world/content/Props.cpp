// Obstacles: one-cell props, medium 2 x 2 and 2 x 3 props, the three big
// footprints and the mountains.
//
// An obstacle stands at its anchor cell's floor height (0 on ground, 2 on
// raised ground), so each is built up from -0.55: on raised ground it rests
// on the top, on ground its lower part sits hidden inside the blocks and
// whatever shows is the part above +0.47. The lower parts are therefore
// built as things that make sense on their own (a rock base, the bottom
// crates of a stack, a plinth). Their colliders reach at least 1.05, above
// the head riding 0.45 over a ground top, and every box is upright, so the
// head meets a wall.
#include <algorithm>
#include <cmath>

#include "game/world/Layers.h"
#include "game/world/content/Models.h"

namespace tarrowin::content {
namespace {

constexpr float kWallTop = 1.05f;  // lowest collider top that still stops a head on ground

// Cells covered by a footprint of w x d cells that ends at the anchor cell
// (x - w + 1 .. x, z - d + 1 .. z), shrunk by a small margin.
struct Footprint {
    Vec3 min, max;
};
// The anchor cell is centred on 0 and spans -0.5 to 0.5, so the footprint grows towards negative x
// and z. For w = 2 and the default margin, x runs from -2 + 0.5 + 0.05 = -1.45 to 0.45. The box is
// meant for Clamp, and its top of 8 leaves room above the tallest crag.
Footprint Cells(int w, int d, float margin = 0.05f) {
    return {{-float(w) + 0.5f + margin, kObstacleBase, -float(d) + 0.5f + margin},
            {0.5f - margin, 8.0f, 0.5f - margin}};
}

// Faces looking up catch moss or snow; the rest is stone shaded by height.
auto Stone(const Color& stone, const Color& top, float topFrom = 0.55f) {
    // The colours are captured by value because the lambda outlives this call's parameters. A side
    // face (n.y = 0) gets 0.9 of the stone's brightness and a face looking straight down 0.75.
    // Raising topFrom leaves less of the rock covered.
    return [=](const Vec3&, const Vec3& n) { return n.y > topFrom ? top : Shade(stone, 0.9f + 0.15f * n.y); };
}

void Rock(MeshBuilder& b, const Vec3& c, const Vec3& r, const Color& stone, const Color& top, float lumps = 0.16f,
          int detail = 0) {
    b.Blob(c, r, Stone(stone, top), detail, lumps, kObstacleBase);
}

// Gives a bare node on the obstacle layer, without mesh or collider. DrawnObstacle adds both; the
// big footprints and the mountains call this directly because they place their own colliders.
eng::Node* Obstacle(Kit& kit, const std::string& name) {
    return kit.Template(name, "Untagged", layers::kObstacle);
}

// An obstacle drawn with the built mesh, walled by one box from lo to hi.
eng::Node* DrawnObstacle(Kit& kit, const MeshBuilder& b, const std::string& name, const Vec3& lo, const Vec3& hi) {
    // The mesh is taken from b here, so every shape, Recolor and Clamp has to be done before the
    // call. Props made of several lumps pass the main wall as lo and hi and add further boxes to
    // the returned node.
    eng::Node* n = Obstacle(kit, name);
    kit.Draw(n, b, name);
    kit.Box(n, lo, hi);
    return n;
}

// A wooden crate with a darker band around it, turned by yaw degrees.
void Crate(MeshBuilder& b, const Vec3& centre, float half, float height, float yaw, const Color& wood) {
    // Despite its name, centre is the middle of the crate's underside: the box runs from 0 to
    // height above it. A crate of height 0.5 at -0.55 therefore ends at -0.05, which is where the
    // next one in a stack is placed.
    b.PushTRS(centre, yaw);
    b.Box({-half, 0, -half}, {half, height, half}, wood, Shade(wood, 1.08f));
    // The band stands 0.015 proud of the sides. Flush with them, the two surfaces would share a
    // plane and flicker.
    const float band = 0.07f, o = 0.015f;
    b.Box({-half - o, height * 0.5f - band, -half - o}, {half + o, height * 0.5f + band, half + o},
          Shade(wood, 0.72f), Shade(wood, 0.72f), MeshBuilder::kAllFaces & ~MeshBuilder::kNegY & ~MeshBuilder::kPosY);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const Vec3 p(sx * (half - 0.03f), 0, sz * (half - 0.03f));
            b.Box(p + Vec3(-0.045f, 0, -0.045f), p + Vec3(0.045f, height, 0.045f), Shade(wood, 0.68f),
                  Shade(wood, 0.8f), MeshBuilder::kAllFaces & ~MeshBuilder::kNegY);
        }
    b.Pop();
}

// The bottom is left open, so a barrel has to stand on something wider than its foot. In
// BarrelStack the foot radius is 0.3 * 0.88 = 0.264, on a crate reaching 0.38 from its middle.
void Barrel(MeshBuilder& b, const Vec3& at, float r, float h, const Color& wood) {
    b.PushTRS(at);
    const Color hoop = Hex(0x5b5e63);
    b.Lathe({{r * 0.88f, 0}, {r * 0.92f, 0.06f}, {r, h * 0.3f}, {r, h * 0.36f}, {r * 1.02f, h * 0.5f},
             {r, h * 0.64f}, {r, h * 0.7f}, {r * 0.92f, h - 0.06f}, {r * 0.88f, h}},
            [&](int band) { return band == 0 || band == 3 || band == 4 || band == 6 ? hoop : wood; },
            {.sides = 10, .capBottom = false});
    b.Pop();
}

// ------------------------------------------------------------------ one cell

eng::Node* Boulder(Kit& kit) {
    // The number seeds the builder's random source. Being fixed, it gives the prop the same lumps
    // each time it is built; another number gives another shape.
    MeshBuilder b(201);
    Rock(b, {0, 0.3f, 0}, {0.4f, 0.85f, 0.38f}, Hex(0x8d9196), Hex(0xa4a8ac), 0.14f, 1);
    return DrawnObstacle(kit, b, "Prop Boulder", {-0.38f, kObstacleBase, -0.36f}, {0.38f, 1.1f, 0.36f});
}

eng::Node* MossyRock(Kit& kit) {
    MeshBuilder b(202);
    const Color stone = Hex(0x7f8a8c), moss = Hex(0x6fa248);
    Rock(b, {0, 0.0f, 0}, {0.42f, 0.62f, 0.4f}, stone, moss);
    Rock(b, {0.04f, 0.66f, -0.02f}, {0.3f, 0.32f, 0.28f}, stone, moss);
    // The upper rock ends near 0.66 + 0.32 = 0.98 before lumps, a little under the height that
    // stops the head, so the box goes on to kWallTop instead of following the mesh.
    return DrawnObstacle(kit, b, "Prop MossyRock", {-0.4f, kObstacleBase, -0.38f}, {0.4f, kWallTop, 0.38f});
}

eng::Node* RockPile(Kit& kit) {
    MeshBuilder b(203);
    const Color stone = Hex(0x9a948a), top = Hex(0xb0aa9e);
    // The three rocks overlap in height so that no gap opens between them: about -0.62 to 0.22,
    // 0.12 to 0.72 and 0.6 to 1.0. On ground the lowest one is hidden in the block and the upper
    // two carry the look.
    Rock(b, {0, -0.2f, 0}, {0.42f, 0.42f, 0.42f}, stone, top);
    Rock(b, {-0.08f, 0.42f, 0.06f}, {0.32f, 0.3f, 0.3f}, Shade(stone, 0.95f), top);
    Rock(b, {0.12f, 0.8f, -0.06f}, {0.2f, 0.2f, 0.2f}, Shade(stone, 1.05f), top);
    return DrawnObstacle(kit, b, "Prop RockPile", {-0.4f, kObstacleBase, -0.4f}, {0.4f, kWallTop, 0.4f});
}

eng::Node* Stump(Kit& kit) {
    MeshBuilder b(204);
    const Color bark = Hex(0x6e4a2e), wood = Hex(0xd9b27c), ring = Hex(0xc39460);
    b.Lathe({{0.36f, kObstacleBase}, {0.3f, -0.3f}, {0.28f, 0.6f}, {0.27f, 1.0f}}, bark,
            {.sides = 8, .capTop = false, .wobble = 0.06f});
    // The lid takes up the bark's last ring (0.27 at 1.0) and closes to a point at 1.03, so
    // neither lathe needs a top cap. Band 0 is the outer ring of the cut, band 1 the wood inside
    // it.
    b.Lathe({{0.27f, 1.0f}, {0.17f, 1.02f}, {0, 1.03f}}, [&](int band) { return band ? wood : ring; },
            {.sides = 8, .capTop = false});
    b.PushTRS({0, 0.72f, 0.27f}, 0, Vec3(1), 25);  // a toadstool on the bark
    b.Lathe({{0.02f, -0.04f}, {0.02f, 0.04f}}, Hex(0xf3ead8), {.sides = 4});
    b.Blob({0, 0.05f, 0}, {0.09f, 0.045f, 0.09f}, Hex(0xd94f3d), 0, 0.1f);
    b.Pop();
    return DrawnObstacle(kit, b, "Prop Stump", {-0.3f, kObstacleBase, -0.3f}, {0.3f, kWallTop, 0.3f});
}

eng::Node* CrateStack(Kit& kit) {
    MeshBuilder b(205);
    const Color wood = Hex(0xc68f52);
    // Each crate starts where the one below ends: -0.55, -0.05 and 0.45, with the top one ending
    // at 0.45 + 0.6 = 1.05, exactly kWallTop. Changing one height means moving the crates above it
    // and checking the collider.
    Crate(b, {0, kObstacleBase, 0}, 0.4f, 0.5f, 0, Shade(wood, 0.9f));
    Crate(b, {0, -0.05f, 0}, 0.38f, 0.5f, 12, Shade(wood, 0.95f));
    Crate(b, {0, 0.45f, 0}, 0.36f, 0.6f, -8, wood);
    return DrawnObstacle(kit, b, "Prop CrateStack", {-0.4f, kObstacleBase, -0.4f}, {0.4f, kWallTop, 0.4f});
}

eng::Node* BarrelStack(Kit& kit) {
    MeshBuilder b(206);
    Crate(b, {0, kObstacleBase, 0}, 0.4f, 0.5f, 6, Hex(0xa9773f));
    Crate(b, {0, -0.05f, 0}, 0.38f, 0.5f, -10, Hex(0xb8844a));
    // The barrel stands on the upper crate's top at 0.45 and ends at 0.45 + 0.62 = 1.07, the
    // height given to the collider below.
    Barrel(b, {0, 0.45f, 0}, 0.3f, 0.62f, Hex(0xa4683a));
    return DrawnObstacle(kit, b, "Prop BarrelStack", {-0.4f, kObstacleBase, -0.4f}, {0.4f, 1.07f, 0.4f});
}

eng::Node* BerryBush(Kit& kit) {
    MeshBuilder b(207);
    Rock(b, {0, -0.1f, 0}, {0.42f, 0.52f, 0.4f}, Hex(0x8b8478), Hex(0x9c9486));
    const Color leaf = Hex(0x4f9a3f);
    auto lit = [&](const Vec3&, const Vec3& nn) { return Shade(leaf, 0.85f + 0.25f * nn.y); };
    b.Blob({0, 0.72f, 0}, {0.42f, 0.36f, 0.42f}, lit, 1, 0.1f);
    b.Blob({0.18f, 0.95f, -0.1f}, {0.24f, 0.2f, 0.22f}, lit, 0, 0.1f);
    // This is a reference to the builder's own generator, not a copy, so each draw moves the
    // builder's sequence on. Adding a draw changes what later draws return.
    Jitter& rnd = b.Random();
    for (int i = 0; i < 7; ++i) {
        // Steps of 0.9 radians put the last of the seven berries at 5.4, short of a full turn of
        // 6.28, so none lands on the first. Heights fall between 0.62 and 0.92, around the middle
        // of the large leaf blob.
        const float a = float(i) * 0.9f, y = 0.62f + rnd.Range(0, 0.3f);
        b.Blob({std::cos(a) * 0.38f, y, std::sin(a) * 0.38f}, Vec3(0.045f), Hex(0xd8344a), 0, 0.05f);
    }
    return DrawnObstacle(kit, b, "Prop BerryBush", {-0.42f, kObstacleBase, -0.42f}, {0.42f, kWallTop, 0.42f});
}

eng::Node* Lantern(Kit& kit) {
    MeshBuilder b(208);
    Rock(b, {0, -0.15f, 0}, {0.3f, 0.45f, 0.3f}, Hex(0x8e8e88), Hex(0xa2a29a));
    // The post starts at 0.2, inside the rock whose top is near 0.3, so its foot is buried and no
    // gap shows where they meet.
    b.Box({-0.06f, 0.2f, -0.06f}, {0.06f, 1.3f, 0.06f}, Hex(0x7a5233));
    b.Box({-0.06f, 1.22f, -0.06f}, {0.3f, 1.3f, 0.06f}, Hex(0x7a5233));
    b.Box({0.16f, 0.9f, -0.09f}, {0.34f, 1.12f, 0.09f}, Hex(0x3f3f44), Hex(0x3f3f44));
    b.Box({0.18f, 0.93f, -0.095f}, {0.32f, 1.09f, 0.095f}, Hex(0xffd76a), Hex(0xffd76a),
          MeshBuilder::kPosX | MeshBuilder::kNegX | MeshBuilder::kPosZ | MeshBuilder::kNegZ);
    // The box is wider towards +x, reaching 0.34, because the lamp hangs out on that side.
    return DrawnObstacle(kit, b, "Prop Lantern", {-0.3f, kObstacleBase, -0.3f}, {0.34f, 1.3f, 0.3f});
}

eng::Node* SnowyRock(Kit& kit) {
    MeshBuilder b(209);
    const Color stone = Hex(0x6f7b8a), snow = Hex(0xf4f8fc);
    // Calls Blob directly because Rock offers no way to change the threshold. At 0.35, faces
    // tilted up to about 70 degrees from level turn white, against about 57 degrees for the
    // default 0.55, so snow reaches further down the sides than moss does.
    b.Blob({0, 0.25f, 0}, {0.42f, 0.8f, 0.4f}, Stone(stone, snow, 0.35f), 1, 0.14f, kObstacleBase);
    return DrawnObstacle(kit, b, "Prop SnowyRock", {-0.4f, kObstacleBase, -0.38f}, {0.4f, kWallTop, 0.38f});
}

// A pointed six-sided crystal from `base` along the node's y axis.
void Crystal(MeshBuilder& b, const Vec3& base, float r, float h, float pitch, float roll, const Color& c) {
    // The tilt is applied about base, so the foot stays put while the tip swings out. Pitch and
    // roll are in degrees. The shaft takes the lower three quarters of h, and the tip above it is
    // drawn lighter.
    b.PushTRS(base, 0, Vec3(1), pitch, roll);
    b.Lathe({{r, 0}, {r, h * 0.75f}, {0, h}}, [&](int band) { return band ? Shade(c, 1.12f) : c; },
            {.sides = 6, .capBottom = true});
    b.Pop();
}

eng::Node* IceCrystals(Kit& kit) {
    MeshBuilder b(210);
    // Set before the first shape so that the whole prop is built with it.
    b.variation = 0.1f;
    Rock(b, {0, -0.2f, 0}, {0.4f, 0.4f, 0.4f}, Hex(0x9fb4c8), Hex(0xe8f2fa));
    const Color ice = Hex(0x9ee0f2);
    // The upright middle crystal is the tallest, ending at 0.05 + 1.05 = 1.1, which is the
    // kWallTop + 0.05 of the collider. The others lean away from it and start at 0.1, inside the
    // rock that tops out near 0.2.
    Crystal(b, {0, 0.05f, 0}, 0.13f, 1.05f, 0, 0, ice);
    Crystal(b, {0.12f, 0.1f, 0.08f}, 0.09f, 0.7f, 14, -18, Shade(ice, 1.05f));
    Crystal(b, {-0.12f, 0.1f, 0.05f}, 0.1f, 0.75f, -10, 20, Shade(ice, 0.95f));
    Crystal(b, {0.02f, 0.1f, -0.14f}, 0.08f, 0.6f, -22, 4, Hex(0xb8ecf7));
    return DrawnObstacle(kit, b, "Prop IceCrystals", {-0.38f, kObstacleBase, -0.38f}, {0.38f, kWallTop + 0.05f, 0.38f});
}

eng::Node* Snowman(Kit& kit) {
    MeshBuilder b(211);
    const Color snow = Hex(0xf6f9fc);
    auto lit = [&](const Vec3&, const Vec3& nn) { return Shade(snow, 0.9f + 0.1f * nn.y); };
    b.Blob({0, -0.05f, 0}, {0.42f, 0.55f, 0.42f}, lit, 0, 0.08f, kObstacleBase);  // a drift it stands in
    // Body and head overlap: the body spans about 0.34 to 0.9 and the head 0.83 to 1.21. The scarf
    // ring from 0.84 to 0.94 covers the seam, so moving either ball means moving the scarf too.
    b.Blob({0, 0.62f, 0}, {0.3f, 0.28f, 0.3f}, lit, 1, 0.04f);
    b.Blob({0, 1.02f, 0}, {0.2f, 0.19f, 0.2f}, lit, 1, 0.03f);
    b.Lathe({{0.2f, 0.84f}, {0.21f, 0.9f}, {0.17f, 0.94f}}, Hex(0xd8344a), {.sides = 8, .capTop = false});
    b.Box({0.1f, 0.72f, 0.12f}, {0.17f, 0.9f, 0.2f}, Hex(0xd8344a));  // scarf end
    b.PushTRS({0, 1.03f, 0.18f}, 0, Vec3(1), 90);
    b.Lathe({{0.04f, 0}, {0, 0.16f}}, Hex(0xf28a2e), {.sides = 5});  // carrot nose along +z
    b.Pop();
    for (float sx : {-0.07f, 0.07f}) b.Box({sx - 0.025f, 1.09f, 0.15f}, {sx + 0.025f, 1.14f, 0.2f}, Hex(0x2b2b30));
    for (float y : {0.55f, 0.68f}) b.Box({-0.025f, y, 0.27f}, {0.025f, y + 0.05f, 0.31f}, Hex(0x2b2b30));
    return DrawnObstacle(kit, b, "Prop Snowman", {-0.38f, kObstacleBase, -0.38f}, {0.38f, 1.2f, 0.38f});
}

// ------------------------------------------------------------------ medium

eng::Node* BoulderPair(Kit& kit) {
    MeshBuilder b(221);
    const Color stone = Hex(0x8d9196), top = Hex(0xa7aaae);
    Rock(b, {-0.75f, 0.3f, -0.7f}, {0.62f, 0.95f, 0.6f}, stone, top, 0.12f, 1);
    Rock(b, {-0.02f, 0.05f, -0.05f}, {0.38f, 0.72f, 0.38f}, Shade(stone, 0.95f), top);
    Rock(b, {-1.1f, 0.0f, 0.0f}, {0.3f, 0.6f, 0.3f}, Shade(stone, 1.05f), top);
    const Footprint f = Cells(2, 2);
    // Lumps push the surface beyond the given radii, so the mesh is held to the footprint to keep
    // it out of neighbouring cells. This has to come before the mesh is drawn.
    b.Clamp(0, f.min, f.max);
    // One box per rock, the largest first. A single box around all three would also wall off the
    // corner near x = 0.2, z = -1, where no rock stands.
    eng::Node* n = DrawnObstacle(kit, b, "Prop BoulderPair", {-1.35f, kObstacleBase, -1.3f}, {-0.15f, 1.2f, -0.1f});
    kit.ObstacleBox(n, {-0.4f, kObstacleBase, -0.43f}, {0.38f, kWallTop, 0.35f});
    kit.ObstacleBox(n, {-1.4f, kObstacleBase, -0.3f}, {-0.8f, kWallTop, 0.3f});
    return n;
}

eng::Node* RockRidge(Kit& kit) {
    MeshBuilder b(222);
    const Color stone = Hex(0x9a8f80), top = Hex(0x7fa34e);
    Rock(b, {-0.5f, 0.45f, -1.0f}, {0.75f, 1.05f, 0.7f}, stone, top, 0.12f, 1);
    Rock(b, {-0.55f, 0.1f, 0.0f}, {0.6f, 0.75f, 0.45f}, Shade(stone, 0.95f), top);
    Rock(b, {-0.45f, 0.0f, -2.0f}, {0.55f, 0.7f, 0.42f}, Shade(stone, 1.05f), top);
    const Footprint f = Cells(2, 3);
    b.Clamp(0, f.min, f.max);
    // The ridge runs along z, with one box per rock. Neighbouring boxes overlap by 0.05 (at -0.4
    // to -0.35 and -1.65 to -1.6), which leaves no slit between them.
    eng::Node* n = DrawnObstacle(kit, b, "Prop RockRidge", {-1.2f, kObstacleBase, -1.65f}, {0.2f, 1.4f, -0.35f});
    kit.ObstacleBox(n, {-1.05f, kObstacleBase, -0.4f}, {-0.05f, kWallTop, 0.4f});
    kit.ObstacleBox(n, {-0.95f, kObstacleBase, -2.4f}, {0.05f, kWallTop, -1.6f});
    return n;
}

// Bales stacked in layers of 0.5, each layer crosswise to the one below:
// the layer from 0.45 is what shows on ground, with one bale on top.
eng::Node* HayStack(Kit& kit) {
    MeshBuilder b(223);
    const Color hay = Hex(0xe6c15a), strap = Hex(0xa9823a);
    // c is the middle of the bale's underside. The straps stand 0.01 out of the hay so that they
    // show, and are asked for just on the layer and the bale that are seen on ground.
    auto bale = [&](const Vec3& c, float yaw, bool straps) {
        b.PushTRS(c, yaw);
        b.Box({-0.44f, 0, -0.29f}, {0.44f, 0.48f, 0.29f}, hay, Shade(hay, 1.08f));
        if (straps)
            for (float x : {-0.22f, 0.22f})
                b.Box({x - 0.035f, -0.01f, -0.3f}, {x + 0.035f, 0.49f, 0.3f}, strap, strap,
                      MeshBuilder::kAllFaces & ~MeshBuilder::kNegY);
        b.Pop();
    };
    for (int layer = 0; layer < 3; ++layer) {
        const float y = kObstacleBase + 0.5f * float(layer);
        const bool across = layer % 2 == 1;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) {
                // Two bales lie end to end at -1 and 0, and three side by side at -1.1, -0.5 and
                // 0.1, both centred on -0.5, the middle of the footprint. With half sizes 0.44 and
                // 0.29 the layer reaches -1.44 to 0.44 at most. A crosswise layer swaps x and z
                // and turns by 90 degrees; the small random yaw can push corners out, which Clamp
                // takes back.
                const float along = -1.0f + float(i), side = -1.1f + 0.6f * float(j);
                const Vec3 c = across ? Vec3(side, y, along) : Vec3(along, y, side);
                bale(c, (across ? 90.0f : 0.0f) + b.Random().Signed(3), layer == 2);
            }
    }
    // The top layer runs from 0.45 to 0.93, so this bale at 0.95 sits just clear of it and ends at
    // 0.95 + 0.48 = 1.43, the top of the extra box below.
    bale({-0.5f, 0.95f, -0.55f}, 8, true);
    const Footprint f = Cells(2, 2);
    b.Clamp(0, f.min, f.max);
    eng::Node* n = DrawnObstacle(kit, b, "Prop HayStack", {-1.4f, kObstacleBase, -1.4f}, {0.4f, kWallTop, 0.4f});
    kit.ObstacleBox(n, {-0.95f, kObstacleBase, -0.85f}, {-0.05f, 1.43f, -0.25f});
    return n;
}

eng::Node* LogPile(Kit& kit) {
    MeshBuilder b(224);
    const Color bark = Hex(0x7a5233), cut = Hex(0xdcb47e);
    const float r = 0.24f, step = 0.43f;
    const int layers[4] = {5, 4, 3, 2};
    for (int l = 0; l < 4; ++l) {
        const int count = layers[l];
        // Rows rise by 0.43 * 0.98 = 0.42, less than a log's thickness of 0.48, because each log
        // sinks into the hollow between two below. The row centres come out near -0.31, 0.11, 0.53
        // and 0.95.
        const float y = kObstacleBase + r + step * float(l) * 0.98f;
        for (int k = 0; k < count; ++k) {
            // Centres the row on z = -1, the middle of the footprint. Logs are 0.51 apart: five of
            // them run from -2.02 to 0.02. Each row has one log fewer, which shifts it by half a
            // spacing and drops its logs into the hollows.
            const float z = -1.0f + (float(k) - float(count - 1) * 0.5f) * (2 * r + 0.03f);
            // The lathe builds along y; the roll of 90 degrees lays the log along x, and the small
            // random shift makes the ends uneven.
            b.PushTRS({-0.5f + b.Random().Signed(0.06f), y, z}, 0, Vec3(1), 0, 90);
            b.Lathe({{r, -0.88f}, {r, 0.88f}}, bark, {.sides = 6, .angleOffsetDeg = 30, .capBottom = true});
            b.Pop();
        }
    }
    // The cut ends are lighter: faces looking along x.
    b.Recolor(0, [&](const Vec3&, const Vec3& nn, const Color& was) {
        // The bark faces of a log lying along x have normals square to x, so the test catches just
        // the end caps. The end facing +x is shaded 1.05 and the other 0.85. It runs after all
        // logs are built, since it recolours what is already in the mesh.
        return std::abs(nn.x) > 0.9f ? Shade(cut, 0.95f + 0.1f * nn.x) : was;
    });
    const Footprint f = Cells(2, 3);
    b.Clamp(0, f.min, f.max);
    eng::Node* n = DrawnObstacle(kit, b, "Prop LogPile", {-1.4f, kObstacleBase, -2.3f}, {0.4f, kWallTop, 0.3f});
    // The wide box stops the head anywhere on the pile; this one follows the top row, whose two
    // logs span z from about -1.5 to -0.5 and end near 1.19.
    kit.ObstacleBox(n, {-1.4f, kObstacleBase, -1.5f}, {0.4f, 1.25f, -0.5f});
    return n;
}

eng::Node* IceBlocks(Kit& kit) {
    MeshBuilder b(225);
    b.variation = 0.1f;
    const Color ice = Hex(0xa9e2f2), rim = Hex(0xe8f7fc);
    // Each pair is a low and a high corner. Upper blocks start at the exact top of the one they
    // stand on, as in 0.45, then 1.1, then 1.5 for the tallest stack, which is why bottom faces
    // can be left out. Change a block's top and the block above has to follow.
    const Vec3 blocks[][2] = {
        {{-1.4f, kObstacleBase, -1.4f}, {-0.5f, 0.45f, -0.5f}},  {{-0.45f, kObstacleBase, -1.35f}, {0.4f, 0.35f, -0.45f}},
        {{-1.35f, kObstacleBase, -0.4f}, {-0.45f, 0.3f, 0.4f}},  {{-0.4f, kObstacleBase, -0.4f}, {0.4f, 0.55f, 0.4f}},
        {{-1.25f, 0.45f, -1.25f}, {-0.55f, 1.1f, -0.55f}},       {{-0.35f, 0.55f, -0.35f}, {0.3f, 1.1f, 0.3f}},
        {{-0.45f, 0.35f, -1.3f}, {0.3f, 1.05f, -0.55f}},         {{-1.1f, 1.1f, -1.1f}, {-0.6f, 1.5f, -0.6f}},
    };
    for (const auto& bl : blocks) b.Box(bl[0], bl[1], ice, rim, MeshBuilder::kAllFaces & ~MeshBuilder::kNegY);
    Crystal(b, {-1.2f, 0.3f, 0.0f}, 0.1f, 0.85f, 8, 12, Hex(0x8fd7ee));
    eng::Node* n = DrawnObstacle(kit, b, "Prop IceBlocks", {-1.4f, kObstacleBase, -1.4f}, {0.4f, kWallTop, 0.4f});
    kit.ObstacleBox(n, {-1.25f, kObstacleBase, -1.25f}, {-0.55f, 1.5f, -0.55f});
    return n;
}

eng::Node* IceShards(Kit& kit) {
    MeshBuilder b(226);
    b.variation = 0.1f;
    Rock(b, {-0.5f, -0.1f, -1.0f}, {0.85f, 0.5f, 1.3f}, Hex(0x8fa5ba), Hex(0xeef5fb));
    const Color ice = Hex(0x9ee0f2);
    // The crystals all start at 0.1, below the surface of the rock at their place, so their feet
    // are hidden. This one ends at 1.8, and the extra box at the end follows it up to 1.75.
    Crystal(b, {-0.5f, 0.1f, -1.0f}, 0.22f, 1.7f, 0, 0, ice);
    Crystal(b, {-0.8f, 0.1f, -0.3f}, 0.16f, 1.2f, 16, 14, Shade(ice, 1.06f));
    Crystal(b, {-0.2f, 0.1f, -1.7f}, 0.17f, 1.3f, -14, -12, Shade(ice, 0.95f));
    Crystal(b, {-0.1f, 0.1f, -0.5f}, 0.11f, 0.9f, 10, -20, Hex(0xb8ecf7));
    Crystal(b, {-0.95f, 0.1f, -1.9f}, 0.12f, 0.95f, -18, 16, Hex(0xb8ecf7));
    const Footprint f = Cells(2, 3);
    b.Clamp(0, f.min, f.max);
    eng::Node* n = DrawnObstacle(kit, b, "Prop IceShards", {-1.35f, kObstacleBase, -2.3f}, {0.35f, kWallTop, 0.3f});
    kit.ObstacleBox(n, {-0.75f, kObstacleBase, -1.25f}, {-0.25f, 1.75f, -0.75f});
    return n;
}

// ------------------------------------------------------------------ big

// Stones scattered over a footprint of `cells` x `cells`, tall in the middle.
eng::Node* Crags(Kit& kit, int cells, uint32_t seed) {
    const std::string name = "Prop Crags " + std::to_string(cells) + "x" + std::to_string(cells);
    MeshBuilder b(seed);
    const Color stone = Hex(0x8a8580), moss = Hex(0x77a04a);
    // The anchor is the corner cell with the highest x and z, so the centre lies on the negative
    // side: -3 for 7 cells, -2.5 for 6.
    const float c = -float(cells - 1) * 0.5f;  // footprint centre on both axes
    const float span = float(cells) * 0.5f - 0.3f;
    eng::Node* n = Obstacle(kit, name);
    struct Spire {
        float dx, dz, r, h;
    };
    // Offsets are fractions of span, radii and heights are scaled by the cell count, so one table
    // serves every size. The first entry is the tall middle stone.
    const Spire spires[] = {{0, 0, 0.34f, 1.0f},       {-0.45f, 0.3f, 0.26f, 0.7f}, {0.4f, -0.35f, 0.24f, 0.62f},
                            {0.5f, 0.45f, 0.2f, 0.45f}, {-0.5f, -0.5f, 0.2f, 0.5f}, {0.05f, 0.62f, 0.16f, 0.38f},
                            {-0.7f, -0.05f, 0.15f, 0.36f}};
    for (const Spire& s : spires) {
        const Vec3 at(c + s.dx * span, 0, c + s.dz * span);
        // For 7 cells the middle stone gets a radius of 0.34 * 7 = 2.38 and a height of 1.2 + 3.15
        // = 4.35. The fixed 1.2 keeps the small ones tall enough on small footprints.
        const float r = s.r * float(cells), h = 1.2f + s.h * float(cells) * 0.45f;
        // Centre at 0.45 h and half height 0.55 h put the top at h above the base and the
        // underside 0.1 h below it, so the stone meets its base with a broad section instead of a
        // point.
        Rock(b, {at.x, kObstacleBase + h * 0.45f, at.z}, {r, h * 0.55f, r * 0.9f}, stone, moss, 0.14f,
             s.r > 0.3f ? 1 : 0);
        // The box keeps to the stone's waist so the snake can weave between spires.
        kit.ObstacleBox(n, {at.x - r * 0.72f, kObstacleBase, at.z - r * 0.65f},
                        {at.x + r * 0.72f, std::max(kWallTop, kObstacleBase + h * 0.8f), at.z + r * 0.65f});
    }
    const Footprint f = Cells(cells, cells);
    b.Clamp(0, f.min, f.max);
    kit.Draw(n, b, name);
    return n;
}

void Column(MeshBuilder& b, const Vec3& at, float r, float h, const Color& stone, bool capital) {
    b.PushTRS(at);
    b.Box({-r * 1.25f, 0, -r * 1.25f}, {r * 1.25f, 0.16f, r * 1.25f}, Shade(stone, 0.92f));
    // The shaft is capped when there is no capital, since a broken column shows its top. With a
    // capital, the block starting at h - 0.12 covers the open end and finishes at h + 0.04.
    b.Lathe({{r, 0.16f}, {r * 0.92f, h - 0.12f}}, stone, {.sides = 8, .capTop = !capital});
    if (capital) b.Box({-r * 1.3f, h - 0.12f, -r * 1.3f}, {r * 1.3f, h + 0.04f, r * 1.3f}, Shade(stone, 1.06f));
    b.Pop();
}

// A stepped stone plinth with columns, some broken; the plinth is a wall
// too, so the snake goes round the ruin rather than over it.
eng::Node* Ruins(Kit& kit, int cells, uint32_t seed) {
    const std::string name = "Prop Ruins " + std::to_string(cells) + "x" + std::to_string(cells);
    MeshBuilder b(seed);
    const Color stone = Hex(0xd9c9a3), dark = Hex(0xb8a784), moss = Hex(0x86a852);
    // The plinth stays 0.1 inside the footprint's edges. For 7 cells it runs from -6.4 to 0.4 with
    // its centre at -3. The columns and rubble are placed relative to these values, so the ruin
    // needs no Clamp.
    const float lo = -float(cells) + 0.5f + 0.1f, hi = 0.4f;
    const float c = (lo + hi) * 0.5f;
    eng::Node* n = Obstacle(kit, name);
    b.Box({lo, kObstacleBase, lo}, {hi, 0.58f, hi}, dark, Shade(stone, 0.95f), MeshBuilder::kAllFaces & ~MeshBuilder::kNegY);
    b.Box({lo + 0.3f, 0.58f, lo + 0.3f}, {hi - 0.3f, 0.74f, hi - 0.3f}, Shade(stone, 0.9f), stone,
          MeshBuilder::kAllFaces & ~MeshBuilder::kNegY);
    // The drawn plinth ends at 0.58, too low to stop a head on ground, so its box is raised to
    // kWallTop.
    kit.Box(n, {lo, kObstacleBase, lo}, {hi, kWallTop, hi});
    const int perSide = cells >= 7 ? 4 : 3;
    const float inset = 0.75f, r = 0.24f;
    Jitter& rnd = b.Random();
    int k = 0;
    for (int i = 0; i < perSide; ++i)
        for (int j = 0; j < perSide; ++j) {
            // Skips the inner grid places, leaving 12 columns for a side of 4 and 8 for a side of
            // 3. It stands before k is counted up, so k numbers just the columns that are built.
            if (i != 0 && j != 0 && i != perSide - 1 && j != perSide - 1) continue;  // a ring
            const float x = lo + inset + (hi - lo - 2 * inset) * float(i) / float(perSide - 1);
            const float z = lo + inset + (hi - lo - 2 * inset) * float(j) / float(perSide - 1);
            // Breaks the second of every three columns built: numbers 1, 4, 7 and 10 on the
            // largest ruin. The random height is drawn for broken ones alone; the others share one
            // height, 2.4 for 7 cells.
            const bool broken = (k++ % 3) == 1;
            const float h = broken ? rnd.Range(0.6f, 1.2f) : 2.2f + 0.1f * float(cells - 5);
            Column(b, {x, 0.74f, z}, r, h, stone, !broken);
            kit.ObstacleBox(n, {x - r * 1.25f, kObstacleBase, z - r * 1.25f}, {x + r * 1.25f, 0.74f + h, z + r * 1.25f});
        }
    // A lintel across the front pair and a fallen drum in the court.
    const float x0 = lo + inset, x1 = x0 + (hi - lo - 2 * inset) / float(perSide - 1), zf = hi - inset;
    const float top = 0.74f + 2.2f + 0.1f * float(cells - 5);
    b.Box({x0 - 0.35f, top + 0.04f, zf - 0.3f}, {x1 + 0.35f, top + 0.32f, zf + 0.3f}, stone, Shade(stone, 1.05f));
    // Raised by its radius so that the drum, rolled onto its side, rests on the court floor at
    // 0.74.
    b.PushTRS({c + 0.3f, 0.74f + r, c - 0.2f}, 35, Vec3(1), 0, 90);
    b.Lathe({{r, -0.5f}, {r, 0.5f}}, Shade(stone, 0.96f), {.sides = 8, .capBottom = true});
    b.Pop();
    b.Blob({c - 0.6f, 0.74f, c + 0.7f}, {0.45f, 0.12f, 0.35f}, moss, 0, 0.2f, 0.74f);
    b.Blob({lo + 0.5f, 0.58f, c}, {0.3f, 0.1f, 0.5f}, moss, 0, 0.2f, 0.58f);
    kit.Draw(n, b, name);
    return n;
}

// A rock-rimmed tarn on a low rise, with reeds; its water is part of the
// model (the rise lifts it above the surrounding ground).
eng::Node* Tarn(Kit& kit, int cells, uint32_t seed) {
    const std::string name = "Prop Tarn " + std::to_string(cells) + "x" + std::to_string(cells);
    MeshBuilder b(seed);
    const float c = -float(cells - 1) * 0.5f;
    const float R = float(cells) * 0.5f - 0.15f;
    const Color stone = Hex(0x8f969b), moss = Hex(0x7aa64e), turf = Hex(0x6cb247);
    eng::Node* n = Obstacle(kit, name);
    b.PushTRS({c, 0, c});
    // The profile climbs the outer side, crosses the turf and turns down again inside, ending at
    // 0.56 as the bank. Bands are counted along it from the foot, so 0 is the outer earth and 3
    // the inner bank. The middle stays open for the water disc.
    b.Lathe({{R * 0.98f, kObstacleBase}, {R, 0.45f}, {R * 0.9f, 0.68f}, {R * 0.62f, 0.72f}, {R * 0.6f, 0.56f}},
            [&](int band) { return band == 0 ? Hex(0x7d6a55) : band == 3 ? Hex(0x7d6a55) : turf; },
            {.sides = 12, .capTop = false, .wobble = 0.03f});
    // The water lies at 0.58, just above the bank's lower edge, and its radius of 0.62 R goes past
    // the bank's 0.6 R, so its rim is tucked into the bank and no gap shows.
    b.Lathe({{R * 0.62f, 0.58f}, {0, 0.58f}}, Hex(0x3f9fc4), {.sides = 12, .capTop = false});  // the water
    b.Pop();
    // One upright box stands in for the round rise. Its corners lie at 0.75 * 1.41 = 1.06 R, just
    // past the rim, while its sides stay 0.25 R inside it. The top is kWallTop because the turf,
    // at 0.72, would not stop the head.
    kit.Box(n, {c - R * 0.75f, kObstacleBase, c - R * 0.75f}, {c + R * 0.75f, kWallTop, c + R * 0.75f});
    const int stones = 9;
    for (int i = 0; i < stones; ++i) {
        // Nine stones take slots of 40 degrees, each shifted by up to a fifth of a slot.
        // Neighbours thus stay at least 24 degrees apart and keep their order.
        const float a = 6.2832f * (float(i) + b.Random().Signed(0.2f)) / float(stones);
        // Every third stone is larger: for 7 cells s is 0.35 + 0.42 * 1.4 = 0.94 against 0.69 for
        // the rest. The line that builds it also stretches it upwards by 1.5.
        const float rr = R * 0.72f, s = 0.35f + 0.06f * float(cells) * (i % 3 == 0 ? 1.4f : 0.8f);
        const Vec3 at(c + std::cos(a) * rr, 0.6f, c + std::sin(a) * rr);
        b.Blob(at, {s, s * (i % 3 == 0 ? 1.5f : 0.9f), s}, Stone(stone, moss, 0.8f), 0, 0.2f, 0.5f);
    }
    for (int i = 0; i < 6; ++i) {
        // Six reeds at steps of 1.1 radians end at 5.9, short of a full turn. At 0.5 R they stand
        // in the water, inside the bank at 0.6 R.
        const float a = 1.1f * float(i) + 0.4f;
        const Vec3 at(c + std::cos(a) * R * 0.5f, 0.58f, c + std::sin(a) * R * 0.5f);
        b.PushTRS(at, 0, Vec3(1), b.Random().Signed(10), b.Random().Signed(10));
        b.Lathe({{0.03f, 0}, {0, 0.7f}}, Hex(0x5e9a3c), {.sides = 3});
        b.Lathe({{0.045f, 0.45f}, {0.045f, 0.62f}}, Hex(0x7a5030), {.sides = 4});  // a bulrush head
        b.Pop();
    }
    const Footprint f = Cells(cells, cells);
    b.Clamp(0, f.min, f.max);
    kit.Draw(n, b, name);
    return n;
}

// ------------------------------------------------------------------ mountains

// A mountain over 8 x 8 cells from its anchor (-0.5 .. 7.5 on x and z): an
// upright cliff band at the foot, where the head meets it, and slopes above.
struct Stratum {
    float r, y;
    Color color;  // of the band from this ring up
};

eng::Node* Mountain(Kit& kit, const std::string& name, uint32_t seed, const std::vector<Stratum>& rings,
                    int sides, float wobble, const std::vector<std::pair<Vec3, std::vector<Stratum>>>& peaks,
                    const Color& snow, float snowFrom) {
    MeshBuilder b(seed);
    b.variation = 0.07f;
    // A mountain's anchor is its cell with the lowest x and z, the reverse of the props above, so
    // the middle of -0.5 to 7.5 is +3.5.
    const Vec3 centre(3.5f, 0, 3.5f);
    auto lathe = [&](const Vec3& at, const std::vector<Stratum>& s, float w) {
        std::vector<Vec2> profile;
        for (const Stratum& st : s) profile.push_back({st.r, st.y});
        b.PushTRS(centre + at);
        // The top is capped just when the last ring has a radius. A profile ending at 0 is already
        // closed by its point, while the mesa ends at 2.5 and would otherwise be open. The seed
        // also turns the facets: 261 % 30 gives 21 degrees.
        b.Lathe(profile, [&](int band) { return s[size_t(band)].color; },
                {.sides = sides, .angleOffsetDeg = float(seed % 30), .capTop = s.back().r > 0, .wobble = w});
        b.Pop();
    };
    lathe(Vec3(0), rings, wobble);
    for (const auto& [at, s] : peaks) lathe(at, s, wobble * 1.5f);
    // A snowFrom of 100 or more switches the snow off; the mesa passes 1000. Otherwise faces above
    // the line turn white unless they are steeper than about 75 degrees (n.y of 0.25), which keep
    // their rock colour. It follows the lathes so that the side peaks are covered too.
    if (snowFrom < 100)
        b.Recolor(0, [&](const Vec3& c, const Vec3& nn, const Color& was) {
            return c.y > snowFrom && nn.y > 0.25f ? snow : was;
        });
    // Wobble can carry the foot, at a radius of 3.9, past the 8 x 8 cells, so it is cut back to
    // 3.95 from the centre. The lower bound has to match the base used in MakeMountains, or the
    // foot would be lifted.
    b.Clamp(0, {-0.45f, kObstacleBase - 0.05f, -0.45f}, {7.45f, 20, 7.45f});
    eng::Node* n = Obstacle(kit, name);
    kit.Draw(n, b, name);
    // Built from the same clamped mesh that is drawn, so what stops the snake is what is seen. No
    // box helps out here: the first two rings need equal radii, reaching above kWallTop, for the
    // foot to act as a wall.
    n->AddComponent<eng::MeshCollider>(b.BuildCollision());
    return n;
}

}  // namespace

// Every call builds its props anew. The sets differ in length (Frost has three entries, the others
// four), so an index valid in one may be out of range in another.
std::vector<OneCellSet> MakeOneCellSets(Kit& kit) {
    return {
        {"Stones", {Boulder(kit), MossyRock(kit), RockPile(kit), Stump(kit)}},
        {"Camp", {CrateStack(kit), BarrelStack(kit), BerryBush(kit), Lantern(kit)}},
        {"Frost", {SnowyRock(kit), IceCrystals(kit), Snowman(kit)}},
    };
}

// Within each set the 2 x 2 prop comes first and the 2 x 3 prop second; keep that order when
// adding a set.
std::vector<MediumSet> MakeMediumSets(Kit& kit) {
    return {
        {"Boulders", BoulderPair(kit), RockRidge(kit)},
        {"Farmstead", HayStack(kit), LogPile(kit)},
        {"Glacier", IceBlocks(kit), IceShards(kit)},
    };
}

// The sizes go 7, 6, 5 in each set. Each prop has its own seed, so the smaller ones are not just
// scaled copies of the largest.
std::vector<BigSet> MakeBigSets(Kit& kit) {
    return {
        {"Crags", Crags(kit, 7, 231), Crags(kit, 6, 232), Crags(kit, 5, 233)},
        {"Ruins", Ruins(kit, 7, 241), Ruins(kit, 6, 242), Ruins(kit, 5, 243)},
        {"Tarn", Tarn(kit, 7, 251), Tarn(kit, 6, 252), Tarn(kit, 5, 253)},
    };
}

std::vector<eng::Node*> MakeMountains(Kit& kit) {
    // Slightly below the usual obstacle base, and equal to the lower bound of the Clamp in
    // Mountain; change both together.
    const float base = kObstacleBase - 0.05f;
    const Color cliff = Hex(0x8b7d6b), grass = Hex(0x6aa84a), rock = Hex(0x8d9094), snow = Hex(0xf6f9fc);
    std::vector<eng::Node*> out;
    // The snow line of 4.6 falls between bands: the one from 3.5 to 4.9 has its middle at 4.2 and
    // stays rock, while the one from 4.9 to 6.1 is whitened despite its rock colour in the table.
    out.push_back(Mountain(kit, "Mountain Peak", 261,
                           {{3.9f, base, cliff}, {3.9f, 1.35f, Shade(grass, 0.92f)}, {3.3f, 2.2f, grass},
                            {2.4f, 3.5f, rock}, {1.4f, 4.9f, Shade(rock, 1.05f)}, {0.5f, 6.1f, snow}, {0, 6.7f, snow}},
                           11, 0.12f, {}, snow, 4.6f));
    const Color r1 = Hex(0xc2643c), r2 = Hex(0xd8834c), r3 = Hex(0xe9a55f), topsoil = Hex(0xd9b46c);
    // Nearly upright bands, such as radius 3.35 to 3.25 over a rise of 1.1, alternate with narrow
    // ledges to give the stepped look.
    out.push_back(Mountain(kit, "Mountain Mesa", 262,
                           {{3.85f, base, r1}, {3.85f, 1.35f, r2}, {3.35f, 1.6f, r2}, {3.25f, 2.7f, r3},
                            {2.7f, 2.95f, r1}, {2.6f, 4.0f, topsoil}, {2.5f, 4.05f, topsoil}},
                           10, 0.08f, {}, snow, 1000));
    // The main rings form a low shoulder ending at 2.0, and the two peaks start at 1.9 so that
    // they cut into it rather than rest on it. Peak offsets count from the mountain's centre, but
    // ring heights are absolute because the offsets have y = 0.
    out.push_back(Mountain(kit, "Mountain TwinPeaks", 263,
                           {{3.9f, base, cliff}, {3.9f, 1.35f, rock}, {3.1f, 2.0f, rock}},
                           12, 0.1f,
                           {{Vec3(-0.9f, 0, -0.7f), {{2.4f, 1.9f, rock}, {1.3f, 4.0f, rock}, {0.4f, 5.7f, snow},
                                                     {0, 6.2f, snow}}},
                            {Vec3(1.2f, 0, 1.1f), {{2.0f, 1.9f, Shade(rock, 0.95f)}, {1.0f, 3.6f, rock},
                                                   {0.3f, 4.8f, snow}, {0, 5.2f, snow}}}},
                           snow, 3.9f));
    return out;
}

}  // namespace tarrowin::content
