#include "game/world/CloudManager.h"

#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/world/MapGenerator.h"

namespace tarrowin {

eng::Ref<CloudManager> CloudManager::Instance;

void CloudManager::Start() {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (Instance && Instance.Get() != this) {
        scene->Remove(GetNode());
        return;
    }
    Instance = this;
    if (eng::Random::Range(0, 3) == 0) {  // this level has no clouds
        scene->Remove(GetNode());
        Instance.Reset();
        removed_ = true;
        return;
    }
    useGrey = eng::Random::Range(0, 3);
    if (!greyCloudMaterials.empty())
        greyCloud = greyCloudMaterials[eng::Random::Range(0, static_cast<int>(greyCloudMaterials.size()))];
    if (!cloudTemplate || !(frequency.x > 0)) return;  // a zero spacing would never end the rows

    const float size = static_cast<float>(MapGenerator::chunkSize);
    for (float i = -1; i < 2; i += eng::Random::Range(frequency.x, frequency.y)) {
        for (float j = -1; j < 2; j += eng::Random::Range(frequency.x, frequency.y)) {
            int v = eng::Random::Range(0, enableDisableRandom);
            eng::Node* cloud =
                scene->Instantiate(*cloudTemplate, {(i + 0.5f) * size, 8, (j + 0.5f) * size}, eng::QuatIdentity());
            clouds.push_back(cloud);
            bool grey = useGrey == 2 || (useGrey == 1 && eng::Random::Range(0, 2) == 0);
            if (grey && greyCloud)
                if (auto* r = cloud->GetComponent<eng::MeshRenderer>()) r->SetSharedMaterial(greyCloud);
            SetVisible(cloud, v != 0);
        }
    }
}

void CloudManager::SetVisible(eng::Node* cloud, bool visible) {
    if (auto* r = cloud->GetComponent<eng::MeshRenderer>()) r->enabled = visible;
}

void CloudManager::Update() {
    if (removed_) return;
    const float dt = eng::Time::DeltaTime();
    const eng::Vec3 step(0.3f * speed * dt, 0, speed * dt);
    for (auto& ref : clouds) {
        if (eng::Node* c = ref.Get()) c->SetPosition(c->Position() + step);
        CheckPositionValidity();
    }
}

void CloudManager::ShiftPosition(eng::Vec3 deltaPosition) {
    for (auto& ref : clouds) {
        if (eng::Node* c = ref.Get()) c->SetPosition(c->Position() + deltaPosition);
        CheckPositionValidity();
    }
}

void CloudManager::CheckPositionValidity() {
    for (auto& ref : clouds) {
        eng::Node* c = ref.Get();
        if (!c) continue;
        bool moved = false;
        eng::Vec3 p = c->Position();
        if (p.x < -15) { p.x += 45; moved = true; }
        if (p.z < -15) { p.z += 45; moved = true; }
        if (p.x > 30) { p.x -= 45; moved = true; }
        if (p.z > 30) { p.z -= 45; moved = true; }
        if (moved) c->SetPosition(p);
        int v = eng::Random::Range(0, enableDisableRandom);
        if (moved) SetVisible(c, v != 0);
    }
}

void RandomCloudFloating::Awake() {
    eng::Node* n = GetNode();
    if (!cloudMeshes.empty()) {
        int count = static_cast<int>(cloudMeshes.size());
        int index = eng::Random::Range(0, count - 1);  // the last mesh is never drawn
        if (auto* r = n->GetComponent<eng::MeshRenderer>()) r->SetMesh(cloudMeshes[index]);
        if (index == 2) n->SetLocalScale({0.5f, 0.5f, 0.5f});
    }
    n->SetLocalRotation(eng::math::TurnY(static_cast<float>(eng::Random::Range(0, 360))));
}

}  // namespace tarrowin
