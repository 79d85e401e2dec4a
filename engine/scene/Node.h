#pragma once
// Scene nodes: name, tag, layer, active flag, local transform under a parent,
// children and components. Nodes are made and removed through the
// SceneGraph; removal happens at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {

class SceneGraph;

// Told when a node's world placement may have changed; see Node::AddMoveListener.
class MoveListener {
public:
    virtual void NodeMoved() = 0;

protected:
    ~MoveListener() = default;

private:
    friend class Node;
    MoveListener* nextListener_ = nullptr;
};

// Told once per origin shift of a top-level node (Node::ShiftWithOrigin),
// instead of each node below hearing of it: every clean node of the subtree
// moved by `offset` and its world version grew by one; a node that was dirty
// told its move listeners when it turned dirty. A cache that keeps positions
// relative to a shifted origin (the physics world) may keep what it has for
// the whole subtree. Observers watch every scene and remove themselves
// before they go.
class ShiftObserver {
public:
    virtual void SubtreeShifted(const Node& root, const Vec3& offset) = 0;

protected:
    ~ShiftObserver() = default;

private:
    friend class Node;
    ShiftObserver* nextObserver_ = nullptr;
};

enum class Membership : uint8_t {
    Template,    // outside every scene: never ticked; copied by Instantiate
    Scene,       // belongs to the active scene; removed when another loads
    Persistent,  // survives scene loads
};

class alignas(64) Node final : public Object {
public:
    ~Node() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    bool CompareTag(std::string_view t) const { return tag == t; }

    // --- hierarchy
    Node* Parent() const { return parent_; }
    const std::vector<Node*>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Keeps the world placement when worldPositionStays is true.
    void SetParent(Node* parent, bool worldPositionStays = true);
    // Direct child by name; "a/b" walks down a path.
    Node* FindChild(std::string_view path) const;
    // First node of that name in the subtree below (depth first).
    Node* FindDescendant(std::string_view name) const;
    // Its top-level ancestor (itself at the top), kept as parents change.
    Node* Root() { return top_; }
    const Node* Root() const { return top_; }
    // Room for that many children, so a node filled in steps (a chunk) does
    // not regrow its list while it fills.
    void ReserveChildren(size_t n);
    // A node whose child order no one reads (a pool's shelf of parked
    // nodes, a chunk's blocks) lets a leaving child's place go to its last
    // child: O(1) instead of a search and a shift of the rest, which made
    // emptying a long list quadratic. Lists, grids and screens keep their
    // order (the default). Copies of a template keep its choice.
    void SetChildOrderKept(bool kept);
    bool ChildOrderKept() const { return childOrderKept_; }
    // A node copied and removed all the time (a streamed chunk's root): its
    // copies' storage is recycled (engine/scene/Recycler.h). Off for the
    // rest, whose storage the heap lays out next to their components.
    void SetStorageRecycled(bool recycled) { storageRecycled_ = recycled; }
    bool StorageRecycled() const { return storageRecycled_; }
    bool IsDescendantOf(const Node* ancestor) const;
    // Asks the cache for the node's fields ahead of use: a pool's next node,
    // the next of a long list being walked. Reading a cold node waits on
    // memory for each of its lines; a prefetch lets the waits overlap the
    // work on the node before it.
    void Prefetch() const {
        const char* p = reinterpret_cast<const char*>(this);
        for (size_t line = 0; line < sizeof(Node); line += 64) __builtin_prefetch(p + line);
    }
    // The same for its components (their first lines), once the node's own
    // fields are at hand.
    void PrefetchComponents() const {
        for (const auto& c : components_) __builtin_prefetch(c.get());
    }
    // While the i-th of a long list of nodes is worked on: the fields of one
    // a few places on, and the components of a nearer one (its fields are
    // in by then).
    static void PrefetchAhead(const std::vector<Node*>& list, size_t i) {
        constexpr size_t kNodesAhead = 4, kComponentsAhead = 2;
        if (i + kNodesAhead < list.size()) list[i + kNodesAhead]->Prefetch();
        if (i + kComponentsAhead < list.size()) list[i + kComponentsAhead]->PrefetchComponents();
    }

    // --- activity
    bool ActiveSelf() const { return active_; }
    // Kept up to date as flags and parents change, so asking costs nothing.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // --- parking
    // A parked subtree stays alive and active but is out of the world: it is
    // never drawn and rays pass it by (a pool's idle nodes wait this way).
    // Parking a node parks everything under it.
    bool Parked() const { return parkedInHierarchy_; }
    bool ParkedSelf() const { return parked_; }
    void SetParked(bool parked);

    // --- transform (local values relative to the parent; world values derived)
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 Position() const;
    Quat Rotation() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetPositionAndRotation(const Vec3& world, const Quat& rotation);
    void Translate(const Vec3& worldOffset) { SetPosition(Position() + worldOffset); }
    // The origin shift of a top-level node: moves it, and with it its whole
    // subtree, by `offset` (height included). O(1) however large the
    // subtree: each clean node below follows when its world transform is
    // next read, with the very values a fresh derivation would give and its
    // world version grown by one a shift, as if it had moved at once; no
    // node is dirtied, no move listener is called, the shift observers hear
    // of the subtree once. A node with a parent just translates.
    void ShiftWithOrigin(const Vec3& offset);
    static void AddShiftObserver(ShiftObserver* observer);
    static void RemoveShiftObserver(ShiftObserver* observer);
    Vec3 Forward() const { return math::Forward(Rotation()); }
    Vec3 Right() const { return math::Right(Rotation()); }
    Vec3 Up() const { return math::Up(Rotation()); }
    const Mat4& LocalToWorld() const;
    // Its inverse (kept for the last nodes asked, so asking again is cheap).
    Mat4 WorldToLocal() const;
    // Grows each time the world transform is recomputed: a cache keyed on it
    // (collider bounds, draw lists) knows when the node has moved.
    // Listeners hear the moment the node's world placement may have changed
    // (when it turns dirty), so a collider's world refreshes only what moved
    // instead of looking at every collider. A listener removes itself before
    // it goes.
    void AddMoveListener(MoveListener* listener);
    void RemoveMoveListener(MoveListener* listener);

    uint32_t WorldVersion() const {
        if (Stale()) UpdateWorld();
        return worldVersion_;
    }
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

    // --- components
    template <class T, class... Args> T* AddComponent(Args&&... args);
    // Sets the component up before it wakes, as a scene's stored values are
    // in place before Awake: node->AddComponentWith<T>([](T& t) { ... }).
    template <class T, class Setup> T* AddComponentWith(Setup&& setup);
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    SceneGraph* Graph() const { return graph_; }
    Membership GetMembership() const { return membership_; }
    bool IsTemplate() const { return membership_ == Membership::Template; }

private:
    friend class SceneGraph;
    Node(SceneGraph* graph, std::string name, Membership m);
    Node(const Node&) = delete;
    void MarkDirty() const;
    void UpdateWorld() const;
    void SetMembershipRecursive(Membership m);
    void AddChild(Node* child);
    void RemoveChild(Node* child);
    // Recomputes the cached activity and parking from the parent's and tells
    // the components of every node below whose placement in the hierarchy
    // changed. `moved`: the node was re-parented, so its components hear of
    // it even when neither flag changed.
    void RefreshHierarchy(bool moved);

    // Origin shifts this node took while at the top of its tree.
    uint32_t shifts_ = 0;
    SceneGraph* graph_;
    std::vector<std::unique_ptr<Component>> components_;

    // From here on, in this order (the node aligned to a cache line): what
    // reading a clean node's world transform looks at, the flags, its top's
    // shift count and the matrix, shares one or two lines.
    Node* parent_ = nullptr;
    Node* top_;  // its top-level ancestor, itself at the top
    Membership membership_;
    bool active_ = true;
    bool parked_ = false;
    bool activeInHierarchy_ = true;
    bool parkedInHierarchy_ = false;
    bool childOrderKept_ = true;
    bool storageRecycled_ = false;
    mutable bool dirty_ = true;
    mutable uint32_t worldVersion_ = 0;
    // Its top's shift count when world_ was last made right; behind it, the
    // translation still has to follow the shifts since.
    mutable uint32_t shiftSeen_ = 0;
    mutable Mat4 world_{1.0f};
    std::vector<Node*> children_;
    uint32_t childSlot_ = 0;  // where it sits in its parent's list, kept up to date when that list is loose
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = QuatIdentity();
    Vec3 localScale_{1, 1, 1};
    mutable Quat worldRotation_ = QuatIdentity();
    MoveListener* moveListeners_ = nullptr;
    // The cached world transform needs work before it is read: the node is
    // dirty, or its top shifted since it was last made right.
    bool Stale() const { return dirty_ || top_->shifts_ != shiftSeen_; }
    // Sets the top-level ancestor of this node and everything under it.
    void SetTop(Node* top);
    void BecameDirty() const {
        for (MoveListener* l = moveListeners_; l; l = l->nextListener_) l->NodeMoved();
    }
};

template <class T, class... Args> T* Node::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponent(std::move(c));
    return raw;
}

template <class T, class Setup> T* Node::AddComponentWith(Setup&& setup) {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    raw->node_ = this;  // so the setup may look at the node
    setup(*raw);
    AddComponent(std::move(c));
    return raw;
}

// The component as a T, or null: by its exact type where T is final
// (nothing can derive from it), so lookups that walk a whole scene make no
// cast; otherwise the exact type first, then a cast.
template <class T> T* ComponentAs(Component* c) {
    if constexpr (requires { T::TypeKey(); }) {
        if (c->ExactType() == T::TypeKey()) return static_cast<T*>(c);
        if constexpr (std::is_final_v<T>) return nullptr;
    }
    return dynamic_cast<T*>(c);
}

template <class T> T* Node::GetComponent() const {
    // Exact type first: most lookups name the component's own class.
    if constexpr (requires { T::TypeKey(); }) {
        for (const auto& c : components_)
            if (c->ExactType() == T::TypeKey()) return static_cast<T*>(c.get());
        if constexpr (std::is_final_v<T>) return nullptr;  // nothing can derive from it
    }
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Node* child : children_)
        if (includeInactive || child->active_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
        if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
}

template <class T> void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !active_) return;
    for (const auto& c : components_)
        if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    for (Node* child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
}

// Original-to-copy lookup while a tree is copied whole.
class CloneMap {
public:
    void Add(const Object* original, Object* copy) { pairs_.push_back({original->Id(), copy, false}); }
    // Components are told to remap; noted as they are added, so no cast asks later.
    void Add(const Component* original, Component* copy) { pairs_.push_back({original->Id(), copy, true}); }
    Object* Find(ObjectId original) const {
        for (const Pair& p : pairs_)
            if (p.original == original) return p.copy;
        return nullptr;
    }
    // A reference into the copied tree now leads to the copy; others stay.
    template <class T> Ref<T> Map(const Ref<T>& r) const {
        if (Object* o = Find(r.Id())) return Ref<T>(static_cast<T*>(o));
        return r;
    }
    void Clear() { pairs_.clear(); }  // keeps its room for the next copy
    // Lets every copied component point its references into the new tree,
    // in the order they were copied.
    void RemapAll() const {
        for (const Pair& p : pairs_)
            if (p.component) static_cast<Component*>(p.copy)->RemapReferences(*this);
    }
    template <class T> T* Map(T* p) const {
        if (!p) return nullptr;
        if (Object* o = Find(static_cast<const Object*>(p)->Id())) return static_cast<T*>(o);
        return p;
    }

private:
    struct Pair {
        ObjectId original;
        Object* copy;
        bool component;
    };
    std::vector<Pair> pairs_;
};

}  // namespace eng
