// Pickups and enemies. The pool moves a node's root, so everything that
// animates lives on a child: a pickup bobs (and its model spins) under a
// root that keeps its sphere collider still; an enemy's collider rides on
// the child that bobs or patrols, so the snake meets it where it is seen.
#include <cmath>

#include "engine/physics/Colliders.h"
#include "engine/tween/Animations.h"
#include "game/snake/Pickup.h"
#include "game/world/ColourBlindMark.h"
#include "game/world/Layers.h"
#include "game/world/content/Models.h"

namespace tarrowin::content {
namespace {

// A primitive's +y axis laid along `dir`.
void PushAlong(MeshBuilder& b, const Vec3& at, const Vec3& dir) {
    const Vec3 d = glm::normalize(dir);
    const Vec3 up = std::abs(d.y) > 0.95f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const eng::Quat q = eng::math::LookRotation(d, up) * eng::math::Euler(90, 0, 0);
    b.Push(eng::math::TRS(at, q, Vec3(1)));
}

auto Lit(const Color& c, float spread = 0.25f) {
    return [c, spread](const Vec3&, const Vec3& n) { return Shade(c, 1.0f - spread * 0.5f + spread * n.y); };
}

// ------------------------------------------------------------------ colour-blind marks

// Okabe and Ito's colours: sky blue for what helps, vermillion for what ends
// the run, each on a rim of its opposite lightness, so the shapes read apart
// from each other and from every ground whatever the player's colour vision.
const Color kHelpMark = Hex(0x56b4e9), kHelpRim = Hex(0xffffff);
const Color kDangerMark = Hex(0xd55e00), kDangerRim = Hex(0x1a1a1a);
constexpr Vec3 kUp{0, 1, 0};

// A flat ring lying on the ground: the mark of a pickup.
MeshBuilder RingMark() {
    MeshBuilder b(311);
    b.variation = 0;
    constexpr int kSides = 20;
    const float radii[] = {0.26f, 0.34f, 0.44f};
    for (int i = 0; i < kSides; ++i) {
        const float a0 = (2 * eng::kPi) * float(i) / kSides, a1 = (2 * eng::kPi) * float(i + 1) / kSides;
        auto at = [](float r, float a) { return Vec3(std::cos(a) * r, 0, std::sin(a) * r); };
        for (int band = 0; band < 2; ++band) {
            const float r0 = radii[band], r1 = radii[band + 1];
            b.Quad(at(r0, a0), at(r0, a1), at(r1, a1), at(r1, a0), kUp, band ? kHelpMark : kHelpRim);
        }
    }
    return b;
}

// Eight spikes round a dark hub lying on the ground: the mark of an enemy.
MeshBuilder SpikeMark() {
    MeshBuilder b(312);
    b.variation = 0;
    constexpr int kSpikes = 8;
    for (int i = 0; i < kSpikes; ++i) {
        const float a = (2 * eng::kPi) * float(i) / kSpikes, w = (2 * eng::kPi) / kSpikes * 0.5f;
        const Vec3 tip(std::cos(a) * 0.55f, 0, std::sin(a) * 0.55f);
        const Vec3 left(std::cos(a - w) * 0.24f, 0, std::sin(a - w) * 0.24f);
        const Vec3 right(std::cos(a + w) * 0.24f, 0, std::sin(a + w) * 0.24f);
        b.Triangle(left, tip, right, kUp, kDangerMark);
        b.Triangle(Vec3(0), left, right, kUp, kDangerRim);
    }
    return b;
}

void AddMark(Kit& kit, eng::Node* parent, const MeshBuilder& model, const std::string& name, float y) {
    eng::Node* mark = kit.Child(parent, "Colour-blind Mark", "Untagged", layers::kDefault, {0, y, 0});
    kit.Draw(mark, model, name);
    mark->AddComponent<ColourBlindMark>();
}

// ------------------------------------------------------------------ pickup models

MeshBuilder GemModel() {
    MeshBuilder b(301);
    b.variation = 0.14f;
    const Color deep = Hex(0xd6317f), light = Hex(0xff7ab8);
    b.Lathe({{0, -0.28f}, {0.25f, 0.0f}, {0.16f, 0.14f}}, [&](int band) { return band ? light : deep; },
            {.sides = 6, .capTop = true});
    return b;
}

MeshBuilder AppleModel() {
    MeshBuilder b(302);
    b.variation = 0.06f;
    const Color gold = Hex(0xf6c33b);
    b.Blob({0, 0, 0}, {0.24f, 0.22f, 0.24f}, Lit(gold, 0.35f), 1, 0.03f);
    b.Lathe({{0.025f, 0.18f}, {0.018f, 0.33f}}, Hex(0x7a5230), {.sides = 4});
    b.DoubleTriangle({0.015f, 0.27f, 0}, {0.19f, 0.36f, 0.04f}, {0.09f, 0.21f, -0.03f}, Hex(0x5fb548), Hex(0x4a9a3a));
    return b;
}

MeshBuilder StarModel() {
    MeshBuilder b(303);
    b.variation = 0.1f;
    const Color gold = Hex(0xffd23f);
    Vec3 rim[10];
    for (int i = 0; i < 10; ++i) {
        const float a = (90.0f + 36.0f * float(i)) * eng::kDegToRad;
        const float r = i % 2 ? 0.14f : 0.33f;
        rim[i] = Vec3(std::cos(a) * r, std::sin(a) * r, 0);
    }
    // Puffed out front and back from the middle, so every face catches light.
    for (float side : {1.0f, -1.0f}) {
        const Vec3 apex(0, 0, 0.1f * side);
        for (int i = 0; i < 10; ++i)
            b.Triangle(apex, rim[i], rim[(i + 1) % 10], {0, 0, side}, i % 2 ? gold : Shade(gold, 0.88f));
    }
    return b;
}

eng::Node* MakePickup(Kit& kit, const std::string& name, const MeshBuilder& model, float timeAdd) {
    // Placed 0.53 above the top. The sphere's middle is 0.33 above the top:
    // a head riding 0.45 over it, or sunk in snow or grass, still meets it.
    eng::Node* root = kit.Template("Pickup " + name, "Pickup", layers::kPickup);
    root->AddComponentWith<Pickup>([&](Pickup& p) { p.timeAdd = timeAdd; });
    root->AddComponent<eng::SphereCollider>(0.35f, Vec3(0, -0.2f, 0));
    eng::Node* bob = kit.Child(root, "Bob", "Untagged", layers::kDefault, {0, -0.18f, 0});
    bob->AddComponentWith<eng::TweenAnimation>([](eng::TweenAnimation& t) {
        t.kind = eng::TweenAnimation::Kind::LocalMove;
        t.value = {0, 0.12f, 0};
        t.duration = 0.9f;
        t.loopType = eng::LoopType::Yoyo;
        t.ease = eng::Ease::InOutSine;
        t.looksOnly = true;  // the sphere is on the root: the bob is for the eye
    });
    eng::Node* spin = kit.Child(bob, "Spin", "Untagged", layers::kDefault);
    spin->AddComponentWith<eng::TweenAnimation>([](eng::TweenAnimation& t) {
        t.kind = eng::TweenAnimation::Kind::SpinY;
        t.value = {0, 90, 0};
        t.duration = 1.0f;
        t.loopType = eng::LoopType::Incremental;
        t.ease = eng::Ease::Linear;
        t.looksOnly = true;
    });
    kit.Draw(spin, model, "Pickup " + name);
    AddMark(kit, root, RingMark(), "Mark Pickup", -0.28f);  // a halo round it, clear of snow and grass
    return root;
}

// ------------------------------------------------------------------ enemy models

MeshBuilder PufferfishModel() {
    MeshBuilder b(311);
    const Color body = Hex(0xf5a13c), belly = Hex(0xfbe6b8), spike = Hex(0xfff1d6);
    const Vec3 centre(0, 0.3f, 0);
    b.Blob(centre, {0.3f, 0.27f, 0.33f}, [&](const Vec3&, const Vec3& n) {
        return n.y < -0.35f ? belly : Shade(body, 0.85f + 0.25f * n.y);
    }, 1, 0.04f);
    const Vec3 dirs[] = {{0, 1, 0.2f}, {0.7f, 0.6f, 0},   {-0.7f, 0.6f, 0},  {0, 0.6f, -0.8f}, {0.9f, 0, 0.3f},
                         {-0.9f, 0, 0.3f}, {0.7f, 0.1f, -0.7f}, {-0.7f, 0.1f, -0.7f}, {0.5f, 0.7f, 0.5f},
                         {-0.5f, 0.7f, 0.5f}, {0, 0.2f, -1}};
    for (const Vec3& d : dirs) {
        const Vec3 n = glm::normalize(d);
        PushAlong(b, centre + n * Vec3(0.28f, 0.25f, 0.31f), n);
        b.Lathe({{0.04f, 0}, {0, 0.13f}}, spike, {.sides = 3});
        b.Pop();
    }
    for (float sx : {-1.0f, 1.0f}) {
        b.Blob({sx * 0.13f, 0.4f, 0.26f}, Vec3(0.07f), Hex(0xffffff), 0, 0.02f);
        b.Blob({sx * 0.14f, 0.41f, 0.32f}, Vec3(0.035f), Hex(0x23201e), 0, 0.02f);
        b.DoubleTriangle({sx * 0.28f, 0.28f, 0.02f}, {sx * 0.42f, 0.36f, -0.06f}, {sx * 0.4f, 0.22f, -0.1f},
                         Hex(0xf28a2e), Hex(0xe07a22));
    }
    b.Box({-0.05f, 0.26f, 0.31f}, {0.05f, 0.31f, 0.35f}, Hex(0xb5482d));
    b.DoubleQuad({0, 0.3f, -0.32f}, {0, 0.44f, -0.48f}, {0, 0.3f, -0.44f}, {0, 0.16f, -0.48f}, Hex(0xf28a2e),
                 Hex(0xe07a22));
    return b;
}

// A striped bee facing +z, flying at about 0.3.
MeshBuilder BeeModel() {
    MeshBuilder b(312);
    const Color yellow = Hex(0xffc933), dark = Hex(0x2e2823), wing = Hex(0xe9f5ff);
    b.PushTRS({0, 0.3f, -0.02f}, 0, Vec3(1), 90);
    const Color bands[] = {dark, yellow, dark, yellow, dark, yellow};
    b.Lathe({{0, -0.34f}, {0.11f, -0.27f}, {0.18f, -0.14f}, {0.2f, -0.02f}, {0.19f, 0.08f}, {0.14f, 0.17f},
             {0.07f, 0.22f}},
            [&](int band) { return bands[band % 6]; }, {.sides = 8, .capTop = true});
    b.Pop();
    b.Blob({0, 0.31f, 0.27f}, {0.12f, 0.12f, 0.11f}, dark, 1, 0.03f);
    for (float sx : {-1.0f, 1.0f}) {
        b.Blob({sx * 0.07f, 0.35f, 0.35f}, Vec3(0.045f), Hex(0x141210), 0, 0.02f);
        b.Box({sx * 0.05f - 0.012f, 0.4f, 0.3f}, {sx * 0.05f + 0.012f, 0.56f, 0.33f}, dark);
        b.DoubleQuad({sx * 0.04f, 0.49f, 0.06f}, {sx * 0.36f, 0.66f, 0.1f}, {sx * 0.4f, 0.62f, -0.12f},
                     {sx * 0.05f, 0.49f, -0.08f}, wing, Shade(wing, 0.88f));
    }
    b.PushTRS({0, 0.3f, -0.33f}, 0, Vec3(1), -90);
    b.Lathe({{0.035f, 0}, {0, 0.12f}}, dark, {.sides = 4});
    b.Pop();
    return b;
}

// A flying ladybird facing +z.
MeshBuilder BeetleModel() {
    MeshBuilder b(313);
    const Color red = Hex(0xe23b2e), black = Hex(0x221f1d);
    const Vec3 spots[] = {{0.12f, 0.4f, 0.08f}, {-0.12f, 0.4f, 0.08f}, {0.16f, 0.37f, -0.12f},
                          {-0.16f, 0.37f, -0.12f}, {0.06f, 0.44f, -0.02f}, {-0.06f, 0.44f, -0.02f}};
    b.Blob({0, 0.3f, -0.02f}, {0.26f, 0.17f, 0.3f}, [&](const Vec3& c, const Vec3& n) {
        if (n.y < -0.2f) return black;
        if (std::abs(c.x) < 0.035f) return Shade(black, 1.3f);
        for (const Vec3& s : spots)
            if (glm::length(c - s) < 0.075f) return black;
        return Shade(red, 0.85f + 0.25f * n.y);
    }, 1, 0.03f);
    b.Blob({0, 0.3f, 0.27f}, {0.12f, 0.09f, 0.09f}, black, 0, 0.04f);
    const Color wing = Hex(0xdfeef8);
    for (float sx : {-1.0f, 1.0f}) {
        b.Blob({sx * 0.06f, 0.33f, 0.34f}, Vec3(0.03f), Hex(0xffffff), 0, 0.02f);
        b.DoubleQuad({sx * 0.07f, 0.45f, 0.08f}, {sx * 0.3f, 0.55f, 0.02f}, {sx * 0.28f, 0.52f, -0.2f},
                     {sx * 0.05f, 0.45f, -0.08f}, wing, Shade(wing, 0.85f));
    }
    return b;
}

// A flier that patrols three cells: from the anchor along `toward` and back.
eng::Node* Patroller(Kit& kit, const std::string& name, const MeshBuilder& model, const Vec3& toward,
                     float duration) {
    eng::Node* root = kit.Template(name, "Enemy", layers::kPickup);
    eng::Node* flier = kit.Child(root, "Patrol", "Enemy", layers::kPickup);
    flier->AddComponentWith<eng::PathAnimation>([&](eng::PathAnimation& p) {
        p.waypoints = {toward};
        p.duration = duration;
        p.loopType = eng::LoopType::Yoyo;
        p.ease = eng::Ease::InOutSine;
        p.orientToPath = true;
    });
    // Placed 0.6 above the floor's height: on ground that is 0.13 over the
    // top, on raised ground 1.13. The box reaches down far enough to meet a
    // head on either (and a head sunk in snow).
    kit.Box(flier, {-0.3f, -1.08f, -0.3f}, {0.3f, 0.58f, 0.3f});
    kit.Draw(flier, model, name);
    AddMark(kit, flier, SpikeMark(), "Mark Enemy", -0.12f);  // under it, clear of snow and grass, patrolling along
    return root;
}

}  // namespace

std::vector<PickupModel> MakePickups(Kit& kit, const std::vector<PickupSettings>& settings) {
    auto timeOf = [&](const std::string& name) {
        for (const PickupSettings& s : settings)
            if (s.name == name) return s.timeAdd;
        return 5.0f;
    };
    return {
        {"Gem", MakePickup(kit, "Gem", GemModel(), timeOf("Gem"))},
        {"GoldenApple", MakePickup(kit, "GoldenApple", AppleModel(), timeOf("GoldenApple"))},
        {"Star", MakePickup(kit, "Star", StarModel(), timeOf("Star"))},
    };
}

eng::Node* MakeWaterEnemy(Kit& kit) {
    // Placed 0.6 above the water block, i.e. on the water's surface.
    eng::Node* root = kit.Template("Enemy Pufferfish", "Enemy", layers::kPickup);
    eng::Node* bob = kit.Child(root, "Bob", "Enemy", layers::kPickup);
    bob->AddComponentWith<eng::TweenAnimation>([](eng::TweenAnimation& t) {
        t.kind = eng::TweenAnimation::Kind::LocalMove;
        t.value = {0, 0.14f, 0};
        t.duration = 1.2f;
        t.loopType = eng::LoopType::Yoyo;
        t.ease = eng::Ease::InOutSine;
    });
    bob->AddComponent<eng::SphereCollider>(0.42f, Vec3(0, 0.35f, 0));
    kit.Draw(bob, PufferfishModel(), "Enemy Pufferfish");
    AddMark(kit, bob, SpikeMark(), "Mark Enemy", 0.05f);  // round it on the water
    return root;
}

eng::Node* MakePatrolEnemyX(Kit& kit) { return Patroller(kit, "Enemy Bee", BeeModel(), {-2, 0, 0}, 2.2f); }
eng::Node* MakePatrolEnemyZ(Kit& kit) { return Patroller(kit, "Enemy Beetle", BeetleModel(), {0, 0, -2}, 2.6f); }

}  // namespace tarrowin::content
