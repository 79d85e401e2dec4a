#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/scene/SceneGraph.h"

namespace eng {

Node::Node(SceneGraph* graph, std::string n, Membership m)
    : name(std::move(n)), graph_(graph), top_(this), membership_(m) {}

Node::~Node() = default;

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsDescendantOf(this)) return;  // would make a cycle
    Vec3 wp;
    Quat wr;
    if (worldPositionStays) {
        wp = Position();
        wr = Rotation();
    }
    if (parent_) {
        parent_->RemoveChild(this);
    } else if (graph_) {
        graph_->DetachRoot(this);
    }
    parent_ = parent;
    SetTop(parent_ ? parent_->top_ : this);
    if (parent_) {
        parent_->AddChild(this);
        if (membership_ != parent_->membership_) SetMembershipRecursive(parent_->membership_);
    } else if (graph_) {
        graph_->AttachRoot(this);
    }
    MarkDirty();
    if (worldPositionStays) SetPositionAndRotation(wp, wr);
    RefreshHierarchy(true);
    if (graph_ && ActiveInHierarchy()) graph_->WakeSubtree(this);
}

void Node::SetTop(Node* top) {
    top_ = top;
    for (Node* c : children_) c->SetTop(top);
}

void Node::AddChild(Node* child) {
    child->childSlot_ = static_cast<uint32_t>(children_.size());
    children_.push_back(child);
}

void Node::ReserveChildren(size_t n) {
    if (graph_ && storageRecycled_) graph_->spareChildren_.Fit(children_, n);  // a torn-down chunk's list
    else children_.reserve(n);
}

void Node::SetChildOrderKept(bool kept) {
    childOrderKept_ = kept;
    if (!kept)  // slots go stale while the order is kept
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->childSlot_ = static_cast<uint32_t>(i);
}

void Node::RemoveChild(Node* child) {
    auto& v = children_;
    if (!childOrderKept_ && child->childSlot_ < v.size() && v[child->childSlot_] == child) {
        Node* last = v.back();
        v[child->childSlot_] = last;
        last->childSlot_ = child->childSlot_;
        v.pop_back();
        return;
    }
    // Pools take children off the back and chunks off the front: search from
    // both ends so either is quick.
    size_t lo = 0, hi = v.size();
    while (lo < hi) {
        if (v[lo] == child) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(lo));
            return;
        }
        if (v[hi - 1] == child) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(hi - 1));
            return;
        }
        ++lo;
        --hi;
    }
}

void Node::SetMembershipRecursive(Membership m) {
    membership_ = m;
    for (Node* c : children_) c->SetMembershipRecursive(m);
}

Node* Node::FindChild(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (Node* c : cur->children_)
            if (c->name == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur == this ? nullptr : cur);
}

Node* Node::FindDescendant(std::string_view n) const {
    for (Node* c : children_) {
        if (c->name == n) return c;
        if (Node* d = c->FindDescendant(n)) return d;
    }
    return nullptr;
}

bool Node::IsDescendantOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

void Node::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    RefreshHierarchy(false);
    if (active && graph_ && ActiveInHierarchy()) graph_->WakeSubtree(this);
}

void Node::SetParked(bool parked) {
    if (parked_ == parked) return;
    parked_ = parked;
    RefreshHierarchy(false);
}

void Node::RefreshHierarchy(bool moved) {
    const bool active = active_ && (!parent_ || parent_->activeInHierarchy_);
    const bool parked = parked_ || (parent_ && parent_->parkedInHierarchy_);
    if (!moved && active == activeInHierarchy_ && parked == parkedInHierarchy_) return;  // nothing below changes
    activeInHierarchy_ = active;
    parkedInHierarchy_ = parked;
    // Index loops: a component's reaction may add components.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnHierarchyChanged();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshHierarchy(moved);
}

void Node::AddMoveListener(MoveListener* listener) {
    for (MoveListener* l = moveListeners_; l; l = l->nextListener_)
        if (l == listener) return;
    listener->nextListener_ = moveListeners_;
    moveListeners_ = listener;
}

void Node::RemoveMoveListener(MoveListener* listener) {
    for (MoveListener** l = &moveListeners_; *l; l = &(*l)->nextListener_)
        if (*l == listener) {
            *l = listener->nextListener_;
            listener->nextListener_ = nullptr;
            return;
        }
}

void Node::MarkDirty() const {
    if (dirty_) return;  // a dirty node's whole subtree is dirty already
    dirty_ = true;
    BecameDirty();
    for (Node* c : children_) c->MarkDirty();
}

void Node::UpdateWorld() const {
    if (!dirty_ && parent_) {
        // Clean, but its top shifted since: only the translation follows,
        // from the parent's (itself brought up to date), summed in the order
        // the full product sums it, so the values are exactly a fresh
        // derivation's. One version a shift, as if each had moved it.
        const Mat4& p = parent_->LocalToWorld();
        const Vec3& l = localPosition_;
        world_[3] = p[0] * l.x + p[1] * l.y + p[2] * l.z + p[3] * 1.0f;
        worldVersion_ += top_->shifts_ - shiftSeen_;
        shiftSeen_ = top_->shifts_;
        return;
    }
    Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        world_ = parent_->LocalToWorld() * local;
        worldRotation_ = parent_->Rotation() * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    ++worldVersion_;
    shiftSeen_ = top_->shifts_;
}

const Mat4& Node::LocalToWorld() const {
    if (Stale()) UpdateWorld();
    return world_;
}

void Node::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    if (!dirty_) {
        dirty_ = true;
        BecameDirty();
    }
    for (Node* c : children_) c->MarkDirty();
}

void Node::SetLocalRotation(const Quat& q) {
    localRotation_ = q;
    if (!dirty_) {
        dirty_ = true;
        BecameDirty();
    }
    for (Node* c : children_) c->MarkDirty();
}

void Node::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    if (!dirty_) {
        dirty_ = true;
        BecameDirty();
    }
    for (Node* c : children_) c->MarkDirty();
}

namespace {
ShiftObserver* g_shiftObservers = nullptr;
}

void Node::AddShiftObserver(ShiftObserver* observer) {
    for (ShiftObserver* o = g_shiftObservers; o; o = o->nextObserver_)
        if (o == observer) return;
    observer->nextObserver_ = g_shiftObservers;
    g_shiftObservers = observer;
}

void Node::RemoveShiftObserver(ShiftObserver* observer) {
    for (ShiftObserver** o = &g_shiftObservers; *o; o = &(*o)->nextObserver_)
        if (*o == observer) {
            *o = observer->nextObserver_;
            observer->nextObserver_ = nullptr;
            return;
        }
}

void Node::ShiftWithOrigin(const Vec3& offset) {
    if (parent_) {
        Translate(offset);
        return;
    }
    localPosition_ += offset;
    // A dirty node's subtree is dirty too: derived afresh when asked, its
    // listeners told when it turned dirty. The clean nodes below see the
    // count move and follow when read.
    ++shifts_;
    shiftSeen_ = shifts_;
    if (!dirty_) {
        world_[3] = Vec4(localPosition_, 1.0f);  // what UpdateWorld gives a node at the top
        ++worldVersion_;
    }
    for (ShiftObserver* o = g_shiftObservers; o; o = o->nextObserver_) o->SubtreeShifted(*this, offset);
}

namespace {
// The inverse of a node's world transform, kept for the last two nodes
// asked about: placing nodes under a parent asks about the same one or
// two parents over and over (a pool's shelf and a chunk). Keyed by the
// node's id, never reused, and its world version, which grows whenever
// its world transform changes, so a hit is the very matrix a fresh
// inverse would give.
struct InverseEntry {
    ObjectId id;
    uint32_t version = 0;
    Mat4 inverse{1.0f};
};
thread_local InverseEntry g_inverses[2];
thread_local int g_nextInverse = 0;
}  // namespace

Mat4 Node::WorldToLocal() const {
    const Mat4& world = LocalToWorld();
    const ObjectId id = Id();
    for (const InverseEntry& e : g_inverses)
        if (e.id == id && e.version == worldVersion_) return e.inverse;
    InverseEntry& e = g_inverses[g_nextInverse];
    g_nextInverse ^= 1;
    e = {id, worldVersion_, glm::inverse(world)};
    return e.inverse;
}

Vec3 Node::Position() const { return Vec3(LocalToWorld()[3]); }

Quat Node::Rotation() const {
    if (dirty_) UpdateWorld();
    return worldRotation_;
}

void Node::SetPosition(const Vec3& world) {
    if (parent_) SetLocalPosition(Vec3(parent_->WorldToLocal() * Vec4(world, 1.0f)));
    else SetLocalPosition(world);
}

void Node::SetRotation(const Quat& world) {
    if (parent_) SetLocalRotation(glm::normalize(glm::inverse(parent_->Rotation()) * world));
    else SetLocalRotation(world);
}

void Node::SetPositionAndRotation(const Vec3& world, const Quat& rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

Vec3 Node::TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1.0f)); }

Vec3 Node::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}

Component* Node::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    components_.push_back(std::move(c));
    if (graph_ && membership_ != Membership::Template && ActiveInHierarchy()) graph_->Wake(raw);
    return raw;
}

}  // namespace eng
