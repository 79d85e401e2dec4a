#pragma once
// A field of clouds drifting over the 3 x 3 standing chunks. Clouds that
// leave the square from -15 to 30 come back on the far side with a fresh
// visibility draw; an origin shift moves the field with the world.
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace tarrowin {

class CloudManager : public eng::ComponentOf<CloudManager> {
public:
    static eng::Ref<CloudManager> Instance;

    eng::Ref<eng::Node> cloudTemplate;
    std::vector<eng::Ref<eng::Node>> clouds;
    float speed = 2;
    eng::Vec2 frequency{0.6f, 1};
    int enableDisableRandom = 3;
    eng::MaterialRef greyCloud;
    std::vector<eng::MaterialRef> greyCloudMaterials;
    int useGrey = 0;

    void Start() override;  // builds the field before the first frame
    void Update() override;
    void ShiftPosition(eng::Vec3 deltaPosition);
    void CheckPositionValidity();

private:
    void SetVisible(eng::Node* cloud, bool visible);
    bool removed_ = false;
};

// Gives each new cloud its shape and heading.
class RandomCloudFloating : public eng::ComponentOf<RandomCloudFloating> {
public:
    std::vector<eng::MeshRef> cloudMeshes;
    void Awake() override;
};

}  // namespace tarrowin
