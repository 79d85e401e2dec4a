#pragma once
// Keeps the scene nodes of one world object kind alive and reuses them:
// creates them up front from weighted variant templates, parks idle ones far
// outside the play area under its root, hands them out by moving and
// reparenting, and takes them back. Grows by one node when it runs dry and
// never shrinks. Every node it made is either parked or handed out.
#include <cstdint>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace eng {
class PathAnimation;
class TweenAnimation;
}  // namespace eng

namespace tarrowin {

// Marks a node as made by a pool and where it stands in the pool's list of
// handed-out nodes, so giving it back is constant time and allocation-free.
// A template may carry one (unclaimed) first in its list: its copies' marks
// are then found at once, and the pool adds none.
struct PoolMember final : eng::ComponentOf<PoolMember> {
    uint32_t poolId = 0;
    int usedIndex = -1;  // -1: parked
    // The node's first path and tween animations, found once when the pool
    // made it, so handing it out and back walks no subtree.
    eng::Ref<eng::PathAnimation> path;
    eng::Ref<eng::TweenAnimation> tween;
    PoolMember() = default;
    PoolMember(const PoolMember& o) : ComponentOf(o) {}  // a copy belongs to no pool
};

class ObjectPool {
public:
    ObjectPool(eng::Node* objectTemplate, int poolInitialSize, eng::Node* root);
    ObjectPool(const std::vector<eng::Node*>& objectTemplates, int poolInitialSize, eng::Node* root,
               const std::vector<int32_t>* weights = nullptr);

    eng::Node* Instantiate(eng::Vec3 position, eng::Node* parent);
    eng::Node* Instantiate(eng::Vec3 position, eng::Quat rotation, eng::Node* parent);
    // Hands a node out at a local position under `parent` (a chunk's cells),
    // turned as Instantiate(position, parent) would turn it: the same node
    // and the same placement, without the round trip through world space.
    eng::Node* InstantiateLocal(eng::Vec3 localPosition, eng::Node* parent);
    bool Destroy(eng::Node* gameObject);
    // The same, for a caller that has the node's pool mark at hand (the
    // catalogue looks it up once instead of once per pool).
    bool Destroy(eng::Node* gameObject, PoolMember& member);
    uint32_t Id() const { return id_; }
    void TrueInstantiateNewObject();
    void DumpChunkInfo() const;
    static void SetCollider(eng::Node* go, bool state);

    int poolInitialSize = 0;
    // Nodes made up front at most, whatever the data asks; taking from an
    // empty pool still makes more.
    static constexpr int kMaxInitialSize = 20000;
    std::vector<eng::Ref<eng::Node>> templates;
    std::vector<eng::Node*> available;  // LIFO stack of parked nodes
    std::vector<eng::Node*> used;  // handed out; order is not kept
    eng::Ref<eng::Node> mainPoolRoot;
    eng::Vec3 offscreenPosition{-1000, 0, -1000};
    std::vector<int32_t> weights;

    size_t TotalCount() const { return available.size() + used.size(); }
    bool Usable() const { return !templates.empty() && templates[0]; }

    bool IsUsed(const eng::Node* node) const;

private:
    void Build();
    bool Holds(const eng::Node* node, const PoolMember& m) const;
    struct Parked {
        eng::Node* node = nullptr;
        PoolMember* member = nullptr;
    };
    // The next parked node, made when none is left; null without a template.
    Parked TakeParked();
    void HandOut(eng::Node* node, PoolMember* member);
    uint32_t id_;
    // The marks of `used`, slot for slot: giving a node back renumbers the
    // last one without a look into that node's components.
    std::vector<PoolMember*> usedMembers_;
    std::vector<PoolMember*> availableMembers_;  // the same for `available`
    eng::TweenReservation reservedTweens_;  // room for the animations of the nodes made
};

}  // namespace tarrowin
