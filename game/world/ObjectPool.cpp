#include "game/world/ObjectPool.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "engine/tween/Animations.h"
#include "game/foundation/CustomStaticExtensions.h"

namespace tarrowin {
namespace {
// The first path and tween animation on the node or its children.
template <class T> T* FirstAnimation(eng::Node* node) { return node->GetComponentInChildren<T>(true); }
uint32_t g_nextPoolId = 1;
}  // namespace

ObjectPool::ObjectPool(eng::Node* objectTemplate, int size, eng::Node* root)
    : poolInitialSize(size), mainPoolRoot(root), id_(g_nextPoolId++) {
    templates.push_back(objectTemplate);
    Build();
}

ObjectPool::ObjectPool(const std::vector<eng::Node*>& objectTemplates, int size, eng::Node* root,
                       const std::vector<int32_t>* w)
    : poolInitialSize(size), mainPoolRoot(root), id_(g_nextPoolId++) {
    for (eng::Node* t : objectTemplates) templates.push_back(t);
    if (w) weights = *w;
    Build();
}

void ObjectPool::Build() {
    // Idle nodes wait under a parked root: alive and active, but neither
    // drawn nor hit by rays.
    if (eng::Node* root = mainPoolRoot.Get()) root->SetParked(true);
    if (poolInitialSize < 0 || poolInitialSize > kMaxInitialSize) {
        const int bounded = poolInitialSize < 0 ? 0 : kMaxInitialSize;
        eng::Log::Warning("A pool asked for ", poolInitialSize, " nodes up front; making ", bounded,
                          " (from 0 to ", kMaxInitialSize, ") and more only as they are needed.");
        poolInitialSize = bounded;
    }
    const int size = poolInitialSize;
    available.reserve(size_t(size) * 2);
    availableMembers_.reserve(size_t(size) * 2);
    used.reserve(size_t(size) * 2);
    usedMembers_.reserve(size_t(size) * 2);
    for (int i = 0; i < size; ++i) TrueInstantiateNewObject();
}

void ObjectPool::TrueInstantiateNewObject() {
    if (templates.empty()) return;
    int index = weights.empty() ? eng::Random::Range(0, static_cast<int>(templates.size()))
                                : CustomStaticExtensions::WeightedRandom(weights);
    if (index < 0 || index >= static_cast<int>(templates.size())) index = 0;
    eng::Node* tpl = templates[index].Get();
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (!tpl || !scene) return;
    // Made on the shelf, so it wakes parked instead of waking in the world
    // and being moved out of it.
    eng::Node* node = scene->Instantiate(*tpl, mainPoolRoot.Get());
    node->SetPosition(offscreenPosition);
    PoolMember* member = node->GetComponent<PoolMember>();  // the template's, unclaimed
    if (!member) member = node->AddComponent<PoolMember>();
    member->poolId = id_;
    available.push_back(node);
    availableMembers_.push_back(member);
    // Each animation keeps one tween for as long as the node lives, parked
    // or not: room for it is made now, while the level warms up.
    int tweens = 0;
    auto* path = FirstAnimation<eng::PathAnimation>(node);
    auto* anim = FirstAnimation<eng::TweenAnimation>(node);
    member->path = path;
    member->tween = anim;
    if (path) {
        path->Pause();
        path->SetUpdateInPhysicsSteps(true);
        path->SetDelay(eng::Random::Range(0.0f, 1.0f));
        ++tweens;
    }
    if (anim) {
        anim->Pause();
        anim->SetUpdateInPhysicsSteps(true);
        anim->SetDelay(eng::Random::Range(0.0f, 1.0f));
        ++tweens;
    }
    reservedTweens_.Add(tweens);
}

eng::Node* ObjectPool::Instantiate(eng::Vec3 position, eng::Node* parent) {
    eng::Quat rotation = templates.empty() || !templates[0] ? eng::QuatIdentity() : templates[0]->Rotation();
    return Instantiate(position, rotation, parent);
}

ObjectPool::Parked ObjectPool::TakeParked() {
    if (available.empty()) TrueInstantiateNewObject();
    if (available.empty()) return {};  // no usable template
    const Parked taken{available.back(), availableMembers_.back()};
    available.pop_back();
    availableMembers_.pop_back();
    // The next one out is most often cold by now (parked a while ago):
    // fetched while this one is placed. This one's fields came in that way
    // at the last take; its components are read as it is placed.
    taken.node->PrefetchComponents();
    if (!available.empty()) {
        available.back()->Prefetch();
        __builtin_prefetch(availableMembers_.back());
    }
    return taken;
}

void ObjectPool::HandOut(eng::Node* node, PoolMember* member) {
    member->usedIndex = static_cast<int>(used.size());
    used.push_back(node);
    usedMembers_.push_back(member);
    if (node->CompareTag("Pickup"))
        if (auto* sphere = node->GetComponent<eng::SphereCollider>()) sphere->enabled = true;
    if (eng::PathAnimation* path = member->path.Get()) path->Restart(true);
    if (eng::TweenAnimation* anim = member->tween.Get()) anim->Restart(true);
}

eng::Node* ObjectPool::Instantiate(eng::Vec3 position, eng::Quat rotation, eng::Node* parent) {
    const auto [node, member] = TakeParked();
    if (!node) return nullptr;
    node->SetPositionAndRotation(position, rotation);
    node->SetParent(parent, true);
    HandOut(node, member);
    return node;
}

eng::Node* ObjectPool::InstantiateLocal(eng::Vec3 localPosition, eng::Node* parent) {
    const eng::Quat rotation = templates.empty() || !templates[0] ? eng::QuatIdentity() : templates[0]->Rotation();
    const auto [node, member] = TakeParked();
    if (!node) return nullptr;
    // The local turn that placing the node in world space and then keeping
    // it there under its new parent gives, step for step, so it is the same
    // to the last bit; the position is the cell's, given last.
    auto relativeTo = [](const eng::Node* p, const eng::Quat& world) {
        return p ? glm::normalize(glm::inverse(p->Rotation()) * world) : world;
    };
    const eng::Node* shelf = node->Parent();
    const eng::Quat onShelf = relativeTo(shelf, rotation);
    eng::Quat local = onShelf;
    if (parent != shelf) {
        local = relativeTo(parent, shelf ? shelf->Rotation() * onShelf : onShelf);
        node->SetParent(parent, false);
    }
    node->SetLocalRotation(local);
    HandOut(node, member);
    node->SetLocalPosition(localPosition);
    return node;
}

bool ObjectPool::Holds(const eng::Node* node, const PoolMember& m) const {
    return m.poolId == id_ && m.usedIndex >= 0 && m.usedIndex < static_cast<int>(used.size()) &&
           used[m.usedIndex] == node;
}

bool ObjectPool::IsUsed(const eng::Node* node) const {
    if (!node) return false;
    const PoolMember* m = node->GetComponent<PoolMember>();
    return m && Holds(node, *m);
}

bool ObjectPool::Destroy(eng::Node* gameObject) {
    PoolMember* m = gameObject ? gameObject->GetComponent<PoolMember>() : nullptr;
    return m && Destroy(gameObject, *m);
}

bool ObjectPool::Destroy(eng::Node* gameObject, PoolMember& m) {
    if (!gameObject || !Holds(gameObject, m)) return false;
    const size_t slot = static_cast<size_t>(m.usedIndex);
    used[slot] = used.back();
    usedMembers_[slot] = usedMembers_.back();
    usedMembers_[slot]->usedIndex = static_cast<int>(slot);
    used.pop_back();
    usedMembers_.pop_back();
    m.usedIndex = -1;
    // Where and how a parked node stands is never read: handing it out
    // places it anew. Only the shelf's far-off spot is kept.
    available.push_back(gameObject);
    availableMembers_.push_back(&m);
    gameObject->SetParent(mainPoolRoot.Get(), false);
    gameObject->SetPosition(offscreenPosition);
    if (eng::PathAnimation* path = m.path.Get()) path->Pause();
    if (eng::TweenAnimation* anim = m.tween.Get()) anim->Pause();
    return true;
}

void ObjectPool::DumpChunkInfo() const {
    eng::Log::Info(eng::Time::GameTime(), ": chunk info: initial size ", poolInitialSize, "; current free: ",
                   available.size(), "; used ", used.size(), "; MAX: ", available.size() + used.size());
}

void ObjectPool::SetCollider(eng::Node* go, bool state) {
    if (!go) return;
    if (auto* box = go->GetComponent<eng::BoxCollider>()) box->enabled = state;
    else if (auto* mesh = go->GetComponent<eng::MeshCollider>()) mesh->enabled = state;
}

}  // namespace tarrowin
