// Clouds: puffy clusters flat underneath, a template that picks one of them,
// and the white and grey materials. The floating component never draws the
// last mesh of its list and shows the third at half size, so the third is
// the biggest bank and the last a spare.
#include "engine/render/MeshRenderer.h"
#include "game/world/CloudManager.h"
#include "game/world/content/Models.h"

namespace tarrowin::content {
namespace {

struct Puff {
    Vec3 at;
    float r;
};

eng::MeshRef Cloud(const std::string& name, uint32_t seed, const std::vector<Puff>& puffs) {
    MeshBuilder b(seed);
    b.variation = 0.03f;
    const Color top = Hex(0xffffff), under = Hex(0xdde6f0);
    auto shade = [&](const Vec3&, const Vec3& n) { return n.y < -0.5f ? under : Mix(under, top, 0.55f + 0.45f * n.y); };
    for (size_t i = 0; i < puffs.size(); ++i) {
        const Puff& p = puffs[i];
        b.Blob(p.at, {p.r, p.r * 0.82f, p.r}, shade, i < 2 && p.r > 1.0f ? 1 : 0, 0.1f, 0.0f);  // the main puffs rounder
    }
    return b.BuildMesh(name);
}

}  // namespace

Sky MakeSky(Kit& kit) {
    Sky sky;
    sky.cloudMeshes = {
        Cloud("Cloud Puff", 401, {{{0, 0.55f, 0}, 1.3f}, {{1.3f, 0.35f, 0.2f}, 0.9f}, {{-1.2f, 0.3f, -0.1f}, 0.85f},
                                  {{0.3f, 0.3f, 0.9f}, 0.7f}}),
        Cloud("Cloud Long", 402, {{{-2.4f, 0.3f, 0}, 0.8f}, {{-1.2f, 0.5f, 0.1f}, 1.1f}, {{0.2f, 0.6f, -0.1f}, 1.25f},
                                  {{1.6f, 0.45f, 0.1f}, 1.0f}, {{2.7f, 0.3f, 0}, 0.7f}, {{0.8f, 0.3f, 0.8f}, 0.6f}}),
        Cloud("Cloud Bank", 403, {{{0, 0.9f, 0}, 2.0f}, {{2.2f, 0.6f, 0.5f}, 1.5f}, {{-2.1f, 0.6f, -0.4f}, 1.6f},
                                  {{0.6f, 0.5f, 1.8f}, 1.2f}, {{-0.8f, 0.5f, -1.7f}, 1.2f}, {{3.6f, 0.35f, -0.2f}, 0.9f},
                                  {{-3.5f, 0.3f, 0.4f}, 0.8f}}),
        Cloud("Cloud Tower", 404, {{{0, 0.7f, 0}, 1.4f}, {{0.2f, 1.9f, 0.1f}, 1.0f}, {{-0.1f, 2.8f, 0}, 0.7f},
                                   {{1.2f, 0.4f, 0.3f}, 0.8f}, {{-1.1f, 0.35f, -0.3f}, 0.8f}}),
        Cloud("Cloud Wisp", 405, {{{-0.9f, 0.2f, 0}, 0.6f}, {{0, 0.3f, 0.1f}, 0.75f}, {{0.9f, 0.2f, -0.1f}, 0.55f}}),
    };
    sky.white = std::make_shared<eng::Material>("Cloud", Color(1, 1, 1, 1));
    sky.greys = {std::make_shared<eng::Material>("Cloud Grey", Color(0.74f, 0.77f, 0.82f, 1)),
                 std::make_shared<eng::Material>("Cloud Storm", Color(0.52f, 0.55f, 0.62f, 1))};
    // Clouds fade near the camera and around the head, so they are blended:
    // after the opaque world, one run per shape and colour like a surface.
    for (eng::Material* m : {sky.white.get(), sky.greys[0].get(), sky.greys[1].get()}) {
        m->renderQueue = eng::kQueueSurface + 100;
        m->SetFloat("_Clear", 2.0f);
    }
    eng::Node* cloud = kit.Template("Cloud", "Untagged", 0);
    cloud->AddComponent<eng::MeshRenderer>(sky.cloudMeshes.front(), sky.white);
    cloud->AddComponentWith<RandomCloudFloating>([&](RandomCloudFloating& r) { r.cloudMeshes = sky.cloudMeshes; });
    sky.cloudTemplate = cloud;
    return sky;
}

}  // namespace tarrowin::content
