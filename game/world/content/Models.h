#pragma once
// Inside the content module: the kit every model maker uses to turn meshes
// into template nodes, and the makers themselves, one file per family
// (terrain, flora, props, creatures, sky).
//
// Heights every maker keeps to, in the template's own space:
//   floors     ground top +0.47 (placed at 0); raised top -0.53 (placed at 2);
//              everything reaches down to world -1
//   trees      stand at 0 (placed on the top)
//   grass, pickups  placed 0.53 above the top: the top is at -0.53
//   obstacles  placed at the floor's own height (0 on ground, 2 on raised),
//              so the top is at +0.47 or -0.53: they are built from -0.55 up,
//              and whatever lies below +0.47 is hidden inside a ground block
//   land enemies placed 0.6 above that height: they fly
#include <string>
#include <vector>

#include "engine/physics/Colliders.h"
#include "engine/render/Material.h"
#include "engine/scene/Node.h"
#include "game/world/content/ContentData.h"
#include "game/world/content/MeshBuilder.h"

namespace eng {
class SceneGraph;
}

namespace tarrowin::content {

inline constexpr float kGroundTop = 0.47f;
inline constexpr float kRaisedTop = -0.53f;
inline constexpr float kObstacleBase = -0.55f;

struct Kit {
    eng::SceneGraph& graph;
    eng::MaterialRef opaque;       // vertex colours as they are
    eng::MaterialRef transparent;  // water surfaces
    eng::MaterialRef tall;         // obstacles: they give way to the camera's view of the head
    std::vector<eng::Node*> made;  // every template root, in order

    eng::Node* Template(const std::string& name, const char* tag, int layer);
    eng::Node* Child(eng::Node* parent, const std::string& name, const char* tag, int layer,
                     const Vec3& localPosition = Vec3(0));
    // A renderer of the builder's mesh on the node.
    eng::MeshRef Draw(eng::Node* node, const MeshBuilder& b, const std::string& meshName,
                      const eng::MaterialRef& material = nullptr);
    // A box collider spanning min..max in the node's space.
    eng::BoxCollider* Box(eng::Node* node, const Vec3& min, const Vec3& max);
    // A child on the obstacle layer holding one more box.
    eng::BoxCollider* ObstacleBox(eng::Node* parent, const Vec3& min, const Vec3& max);
};

// --- terrain
struct GroundSet {
    eng::Node *ground, *elevated, *slope, *slopeCorner, *slopeInverse;
};
GroundSet MakeGroundSet(Kit& kit, const GroundPalette& palette, uint32_t seed);
eng::Node* MakeWater(Kit& kit, const WaterPalette& palette, uint32_t seed);
// The still water's height in its block, and how far the waves lift and
// lower it (they stay under the banks, a little below the ground's top).
inline constexpr float kWaterSurface = 0.6f;
inline constexpr float kWaterSwell = 0.045f;
eng::Node* MakeQuicksand(Kit& kit);
eng::Node* MakeGrass(Kit& kit);

// --- flora: one tree bundle per family
struct TreeFamily {
    std::string name;
    std::vector<eng::Node*> trees;
};
std::vector<TreeFamily> MakeTreeFamilies(Kit& kit);

// --- props
struct OneCellSet {
    std::string name;
    std::vector<eng::Node*> props;
};
struct MediumSet {
    std::string name;
    eng::Node *prop2x2, *prop2x3;
};
struct BigSet {
    std::string name;
    eng::Node *prop5x5, *prop4x4, *prop3x3;  // footprints 7x7, 6x6, 5x5
};
std::vector<OneCellSet> MakeOneCellSets(Kit& kit);
std::vector<MediumSet> MakeMediumSets(Kit& kit);
std::vector<BigSet> MakeBigSets(Kit& kit);
std::vector<eng::Node*> MakeMountains(Kit& kit);

// --- creatures
struct PickupModel {
    std::string name;
    eng::Node* node;
};
std::vector<PickupModel> MakePickups(Kit& kit, const std::vector<PickupSettings>& settings);
eng::Node* MakeWaterEnemy(Kit& kit);
eng::Node* MakePatrolEnemyX(Kit& kit);
eng::Node* MakePatrolEnemyZ(Kit& kit);

// --- sky
struct Sky {
    std::vector<eng::MeshRef> cloudMeshes;
    eng::MaterialRef white;
    std::vector<eng::MaterialRef> greys;
    eng::Node* cloudTemplate = nullptr;
};
Sky MakeSky(Kit& kit);

}  // namespace tarrowin::content
