/*
 * Creates the scene nodes for models and hangs meshes and colliders on them. Template comes first
 * and records the root in made; Draw then reads the node's layer to choose a material, so the
 * layer has to be set before it. Child nodes are not recorded.
 */
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneGraph.h"
#include "game/world/Layers.h"
#include "game/world/ObjectPool.h"
#include "game/world/content/Models.h"

namespace tarrowin::content {

eng::Node* Kit::Template(const std::string& name, const char* tag, int layer) {
    eng::Node* n = graph.CreateTemplate(name);
    // Pools copy these: the copies' pool mark comes first in their
    // component lists, where looking it up on a cold node is one read.
    n->AddComponent<PoolMember>();
    n->tag = tag;
    n->layer = layer;
    made.push_back(n);
    return n;
}

eng::Node* Kit::Child(eng::Node* parent, const std::string& name, const char* tag, int layer,
                      const Vec3& localPosition) {
    eng::Node* n = graph.CreateNode(name, parent);
    n->tag = tag;
    n->layer = layer;
    n->SetLocalPosition(localPosition);
    return n;
}

eng::MeshRef Kit::Draw(eng::Node* node, const MeshBuilder& b, const std::string& meshName,
                       const eng::MaterialRef& material) {
    eng::MeshRef mesh = b.BuildMesh(meshName);
    // Obstacles get tall when it is set; other nodes, and obstacles without it, get opaque. A
    // material passed by the caller overrides both.
    const eng::MaterialRef& fallback = node->layer == layers::kObstacle && tall ? tall : opaque;
    node->AddComponent<eng::MeshRenderer>(mesh, material ? material : fallback);
    return mesh;
}

eng::BoxCollider* Kit::Box(eng::Node* node, const Vec3& min, const Vec3& max) {
    // Size, then centre: y from 0 to 1.6 gives height 1.6 about 0.8.
    return node->AddComponent<eng::BoxCollider>(max - min, (min + max) * 0.5f);
}

eng::BoxCollider* Kit::ObstacleBox(eng::Node* parent, const Vec3& min, const Vec3& max) {
    eng::Node* n = Child(parent, "Collider", "Untagged", layers::kObstacle);
    return Box(n, min, max);
}

}  // namespace tarrowin::content
