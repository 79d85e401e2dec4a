#include "game/world/CloudManager.h"

#include <algorithm>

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
    MoveEach(eng::Vec3(0.3f * speed * dt, 0, speed * dt));
}

void CloudManager::ShiftPosition(eng::Vec3 deltaPosition) { MoveEach(deltaPosition); }

void CloudManager::MoveEach(eng::Vec3 by) {
    // Each cloud in turn, with the wrap rules over the whole field after each.
    Refresh();
    for (size_t k = 0; k < states_.size(); ++k) {
        if (eng::Node* c = states_[k].node) {
            c->SetPosition(c->Position() + by);
            Unsettle(k);
        }
        CheckStates();
    }
    DrawPending();
}

void CloudManager::CheckPositionValidity() {
    Refresh();
    CheckStates();
    DrawPending();
}

void CloudManager::Refresh() {
    states_.resize(clouds.size());
    if (unsettled_.capacity() < clouds.size()) unsettled_.reserve(clouds.size());
    unsettled_.clear();
    live_ = 0;
    for (size_t k = 0; k < clouds.size(); ++k) {
        CloudState& s = states_[k];
        s.node = clouds[k].Get();
        if (!s.node) continue;
        s.rank = live_++;
        s.settled = s.id == s.node->Id() && s.version == s.node->WorldVersion();
        if (!s.settled) unsettled_.push_back(static_cast<uint32_t>(k));
    }
}

void CloudManager::Unsettle(size_t k) {
    states_[k].settled = false;
    auto at = std::lower_bound(unsettled_.begin(), unsettled_.end(), static_cast<uint32_t>(k));
    if (at == unsettled_.end() || *at != k) unsettled_.insert(at, static_cast<uint32_t>(k));
}

void CloudManager::DrawPending() {
    eng::Random::Discard(pendingDraws_, 0, enableDisableRandom);
    pendingDraws_ = 0;
}

void CloudManager::CheckStates() {
    // The rules run over the whole field after each cloud's step (n x n
    // tests a frame). A settled cloud cannot move, so of its test only the
    // draw is left: the draws before each unsettled cloud are counted and
    // made before its own, in list order.
    int done = 0;  // live clouds of this pass accounted for
    size_t kept = 0;
    for (uint32_t k : unsettled_) {
        CloudState& s = states_[k];
        eng::Node* c = s.node;
        pendingDraws_ += s.rank - done;
        done = s.rank + 1;
        DrawPending();
        bool moved = false;
        eng::Vec3 p = c->Position();
        if (p.x < -15) { p.x += 45; moved = true; }
        if (p.z < -15) { p.z += 45; moved = true; }
        if (p.x > 30) { p.x -= 45; moved = true; }
        if (p.z > 30) { p.z -= 45; moved = true; }
        if (moved) {
            c->SetPosition(p);
            unsettled_[kept++] = k;  // looked at again by the next pass
        } else {
            s.id = c->Id();
            s.version = c->WorldVersion();
            s.settled = true;
        }
        int v = eng::Random::Range(0, enableDisableRandom);
        if (moved) SetVisible(c, v != 0);
    }
    unsettled_.resize(kept);
    pendingDraws_ += live_ - done;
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
