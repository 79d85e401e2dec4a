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
    // What the checks know of each cloud. A cloud found inside the square
    // keeps its place until it moves (its world version grows), so the wrap
    // rules need not look at it again: only its visibility draw is made, and
    // runs of those are made in one batch.
    struct CloudState {
        eng::Node* node = nullptr;  // null: gone
        eng::ObjectId id;
        uint32_t version = 0;
        int rank = 0;  // clouds still there before this one
        bool settled = false;
    };
    void MoveEach(eng::Vec3 by);
    // Looks each cloud up once; the checks of one pass then trust it.
    void Refresh();
    void Unsettle(size_t k);
    void CheckStates();
    void DrawPending();
    std::vector<CloudState> states_;
    std::vector<uint32_t> unsettled_;  // in list order
    int live_ = 0;
    int pendingDraws_ = 0;
    bool removed_ = false;
};

// Gives each new cloud its shape and heading.
class RandomCloudFloating : public eng::ComponentOf<RandomCloudFloating> {
public:
    std::vector<eng::MeshRef> cloudMeshes;
    void Awake() override;
};

}  // namespace tarrowin
