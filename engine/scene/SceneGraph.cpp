#include "engine/scene/SceneGraph.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"

namespace eng {
namespace {
SceneGraph* g_current = nullptr;

using NodeStorage = recycle::FreeList<sizeof(Node), alignof(Node)>;

void EraseValue(std::vector<Node*>& v, Node* n) {
    // From the back: a root that leaves the top level is most often the one
    // just made there (a copy placed, then given its parent).
    auto it = std::find(v.rbegin(), v.rend(), n);
    if (it != v.rend()) v.erase(std::next(it).base());
}
}  // namespace

SceneGraph::SceneGraph() : previous_(g_current) {
    g_current = this;
    roots_.reserve(256);
    update_.reserve(512);
    fixed_.reserve(256);
    late_.reserve(128);
    pendingStart_.reserve(512);
    startScratch_.reserve(512);
    removeNodes_.reserve(128);
    removeComponents_.reserve(64);
}

SceneGraph::~SceneGraph() {
    Clear();
    if (g_current == this) g_current = previous_;
}

SceneGraph* SceneGraph::Current() { return g_current; }

Node* SceneGraph::CreateNode(std::string name, Node* parent) {
    Node* n = new Node(this, std::move(name), parent ? parent->GetMembership() : Membership::Scene);
    ++nodeCount_;
    if (parent) {
        n->parent_ = parent;
        n->top_ = parent->top_;
        parent->AddChild(n);
        n->RefreshHierarchy(false);
    } else {
        roots_.push_back(n);
    }
    return n;
}

Node* SceneGraph::CreateTemplate(std::string name) {
    Node* n = new Node(this, std::move(name), Membership::Template);
    ++nodeCount_;
    roots_.push_back(n);
    return n;
}

void SceneGraph::AttachRoot(Node* n) {
    // A node that leaves a parent joins the top level of the scene it was in;
    // templates stay templates.
    roots_.push_back(n);
}

void SceneGraph::DetachRoot(Node* n) { EraseValue(roots_, n); }

Node* SceneGraph::CopyTree(const Node& original, Node* parent, CloneMap& map) {
    Membership m = parent ? parent->GetMembership() : Membership::Scene;
    Node* n = original.storageRecycled_ ? new (NodeStorage::Take()) Node(this, original.name, m)
                                        : new Node(this, original.name, m);
    ++nodeCount_;
    map.Add(&original, n);
    n->tag = original.tag;
    n->layer = original.layer;
    n->active_ = original.active_;
    n->parked_ = original.parked_;
    n->childOrderKept_ = original.childOrderKept_;
    n->storageRecycled_ = original.storageRecycled_;
    // The copy's cached flags follow its own parent, not the original's.
    n->activeInHierarchy_ = n->active_ && (!parent || parent->activeInHierarchy_);
    n->parkedInHierarchy_ = n->parked_ || (parent && parent->parkedInHierarchy_);
    n->localPosition_ = original.localPosition_;
    n->localRotation_ = original.localRotation_;
    n->localScale_ = original.localScale_;
    n->parent_ = parent;
    n->top_ = parent ? parent->top_ : n;
    if (parent) parent->AddChild(n);
    // Only recycled nodes take kept lists (the heap lays the others' out
    // next to them), with room for one more component: a chunk adds its
    // draw group.
    if (n->storageRecycled_) spareComponents_.Fit(n->components_, original.components_.size() + 1);
    else n->components_.reserve(original.components_.size());
    for (const auto& c : original.components_) {
        std::unique_ptr<Component> copy = c->Clone();
        copy->node_ = n;
        copy->awoken_ = copy->started_ = copy->registered_ = false;
        copy->pendingRemoval_ = false;
        map.Add(c.get(), copy.get());
        n->components_.push_back(std::move(copy));
    }
    if (n->storageRecycled_) spareChildren_.Fit(n->children_, original.children_.size());
    else n->children_.reserve(original.children_.size());
    for (Node* child : original.children_) CopyTree(*child, n, map);
    return n;
}

CloneMap& SceneGraph::BeginCopy(CloneMap& own) {
    if (copying_) return own;
    copying_ = true;
    copyMap_.Clear();
    return copyMap_;
}

void SceneGraph::EndCopy(CloneMap& used) {
    if (&used == &copyMap_) copying_ = false;
}

Node* SceneGraph::Instantiate(const Node& original, Node* parent) {
    CloneMap own;
    CloneMap& map = BeginCopy(own);
    Node* n = CopyTree(original, nullptr, map);
    n->MarkDirty();
    map.RemapAll();
    EndCopy(map);
    if (parent) {
        n->parent_ = parent;
        n->SetTop(parent->top_);
        parent->AddChild(n);
        if (parent->GetMembership() != Membership::Scene) n->SetMembershipRecursive(parent->GetMembership());
        n->RefreshHierarchy(false);
    } else {
        roots_.push_back(n);
    }
    if (n->GetMembership() != Membership::Template && n->ActiveInHierarchy()) AwakeTree(n);
    return n;
}

Node* SceneGraph::Instantiate(const Node& original, const Vec3& position, const Quat& rotation, Node* parent) {
    // Placed before Awake runs, as a copy made at a position would be.
    CloneMap own;
    CloneMap& map = BeginCopy(own);
    Node* n = CopyTree(original, nullptr, map);
    n->localPosition_ = position;
    n->localRotation_ = rotation;
    n->MarkDirty();
    map.RemapAll();
    EndCopy(map);
    roots_.push_back(n);
    if (parent) n->SetParent(parent, true);
    if (n->GetMembership() != Membership::Template && n->ActiveInHierarchy()) AwakeTree(n);
    return n;
}

void SceneGraph::Register(Component* c) {
    if (c->registered_) return;
    c->registered_ = true;
    uint8_t h = c->Hooks();
    if (h & kHookUpdate) update_.push_back(c);
    if (h & kHookFixedUpdate) fixed_.push_back(c);
    if (h & kHookLateUpdate) late_.push_back(c);
    // A component with neither a Start nor a hook has nothing to wait for;
    // left in the start list, a switched-off one (a hidden renderer, an idle
    // collider) would be looked at again every frame.
    if (h) pendingStart_.push_back(c);
}

void SceneGraph::Wake(Component* c) {
    if (c->awoken_ || c->PendingRemoval()) return;
    c->awoken_ = true;
    Register(c);
    c->Awake();
}

void SceneGraph::AwakeTree(Node* n) {
    if (!n->active_) return;
    // Index loops: an Awake may add components or children.
    for (size_t i = 0; i < n->components_.size(); ++i) Wake(n->components_[i].get());
    for (size_t i = 0; i < n->children_.size(); ++i) AwakeTree(n->children_[i]);
}

void SceneGraph::WakeSubtree(Node* n) {
    if (n->GetMembership() == Membership::Template) return;
    AwakeTree(n);
}

void SceneGraph::Remove(Node* node) {
    if (!node || node->PendingRemoval()) return;
    node->pendingRemoval_ = true;
    removeNodes_.push_back(node);
}

void SceneGraph::Remove(Component* component) {
    if (!component || component->PendingRemoval()) return;
    component->pendingRemoval_ = true;
    removeComponents_.push_back(component);
}

void SceneGraph::MarkPersistent(Node* node) {
    if (!node || node->IsTemplate()) return;
    if (node->parent_) node->SetParent(nullptr, true);
    node->SetMembershipRecursive(Membership::Persistent);
}

Node* SceneGraph::FindNode(std::string_view name) const {
    for (Node* r : roots_) {
        if (r->IsTemplate() || !r->active_) continue;
        if (r->name == name) return r;
        if (Node* d = r->FindDescendant(name)) return d;
    }
    return nullptr;
}

void SceneGraph::CallOnDestroy(Node* n) {
    // The whole tree goes: an OnDestroy can tell that what is below it goes
    // too and spare the work of handing it on.
    n->pendingRemoval_ = true;
    for (size_t i = 0; i < n->components_.size(); ++i) {
        Component* c = n->components_[i].get();
        c->pendingRemoval_ = true;
        if (c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            c->OnDestroy();
        }
        c->StopAllRoutines();
    }
    for (size_t i = 0; i < n->children_.size(); ++i) {
        // A pool's shelf holds thousands: the next ones are fetched ahead.
        Node::PrefetchAhead(n->children_, i);
        CallOnDestroy(n->children_[i]);
    }
}

void SceneGraph::DeleteTree(Node* n) {
    const size_t count = n->children_.size();
    for (size_t i = 0; i < count; ++i) {
        Node::PrefetchAhead(n->children_, i);
        Node* c = n->children_[i];
        c->parent_ = nullptr;
        DeleteTree(c);
    }
    n->children_.clear();
    n->components_.clear();
    --nodeCount_;
    if (n->storageRecycled_) {
        spareChildren_.Keep(n->children_);
        spareComponents_.Keep(n->components_);
        n->~Node();
        NodeStorage::Give(n);
    } else {
        delete n;
    }
}

void SceneGraph::PurgeLists() {
    auto gone = [](Component* c) { return c->PendingRemoval(); };
    for (auto* list : {&update_, &fixed_, &late_, &pendingStart_})
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
}

void SceneGraph::RemoveNow(Node* node) {
    if (!node) return;
    node->pendingRemoval_ = true;
    CallOnDestroy(node);
    PurgeLists();
    if (node->parent_) node->parent_->RemoveChild(node);
    else EraseValue(roots_, node);
    // Anything queued for removal inside this tree is going now.
    removeNodes_.erase(std::remove_if(removeNodes_.begin(), removeNodes_.end(),
                                      [node](Node* n) { return n->IsDescendantOf(node); }),
                       removeNodes_.end());
    removeComponents_.erase(std::remove_if(removeComponents_.begin(), removeComponents_.end(),
                                           [node](Component* c) { return c->GetNode()->IsDescendantOf(node); }),
                            removeComponents_.end());
    DeleteTree(node);
}

void SceneGraph::EndOfFrame() {
    // Removals asked for during removal (an OnDestroy removing more) are
    // handled in the same pass.
    while (!removeNodes_.empty() || !removeComponents_.empty()) {
        if (!removeComponents_.empty()) {
            std::vector<Component*> comps;
            comps.swap(removeComponents_);
            for (Component* c : comps) {
                if (c->awoken_ && !c->destroyed_) {
                    c->destroyed_ = true;
                    c->OnDestroy();
                }
                c->StopAllRoutines();
            }
            PurgeLists();
            for (Component* c : comps) {
                Node* n = c->node_;
                auto& list = n->components_;
                for (auto it = list.begin(); it != list.end(); ++it)
                    if (it->get() == c) {
                        list.erase(it);
                        break;
                    }
            }
        }
        if (!removeNodes_.empty()) {
            Node* n = removeNodes_.back();
            RemoveNow(n);  // takes it (and its queued descendants) off the list
        }
    }
    if (pendingLoad_ >= 0) {
        int index = pendingLoad_;
        pendingLoad_ = -1;
        DoLoad(index);
    }
}

void SceneGraph::RunStarts() {
    // Start may create components whose Start runs in the same pass.
    while (!pendingStart_.empty()) {
        startScratch_.clear();
        startScratch_.swap(pendingStart_);
        bool ran = false;
        for (Component* c : startScratch_) {
            if (c->PendingRemoval() || c->started_) continue;
            if (!c->IsActiveAndEnabled()) {
                pendingStart_.push_back(c);  // starts when it becomes active
                continue;
            }
            c->started_ = true;
            c->Start();
            ran = true;
        }
        // Without a Start nothing changed since each idle one was looked at
        // (most frames: a couple of hundred switched-off components wait).
        if (!ran) break;
        // Only idle components left: stop looping.
        bool anyReady = false;
        for (Component* c : pendingStart_)
            if (!c->PendingRemoval() && !c->started_ && c->IsActiveAndEnabled()) anyReady = true;
        if (!anyReady) break;
    }
}

namespace {
template <class F> void RunList(std::vector<Component*>& list, F call) {
    const size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        Component* c = list[i];
        if (c->PendingRemoval() || !c->Started() || !c->IsActiveAndEnabled()) continue;
        call(c);
    }
}
}  // namespace

void SceneGraph::RunFixedUpdate() { RunList(fixed_, [](Component* c) { c->FixedUpdate(); }); }
void SceneGraph::RunUpdate() { RunList(update_, [](Component* c) { c->Update(); }); }
void SceneGraph::RunLateUpdate() { RunList(late_, [](Component* c) { c->LateUpdate(); }); }

int SceneGraph::RegisterScene(SceneInfo info) {
    scenes_.push_back(std::move(info));
    return static_cast<int>(scenes_.size()) - 1;
}

const SceneInfo* SceneGraph::SceneAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) return nullptr;
    return &scenes_[buildIndex];
}

std::string SceneGraph::ScenePath(int buildIndex) const {
    const SceneInfo* s = SceneAt(buildIndex);
    return s ? s->path : std::string();
}

int SceneGraph::SceneIndexByName(std::string_view name) const {
    for (int i = 0; i < SceneCount(); ++i)
        if (scenes_[i].name == name) return i;
    return -1;
}

bool SceneGraph::LoadScene(int buildIndex) {
    if (!SceneAt(buildIndex)) {
        Log::Error("Scene with build index ", buildIndex, " couldn't be loaded: only ", SceneCount(),
                   " scenes are registered.");
        return false;
    }
    pendingLoad_ = buildIndex;
    return true;
}

bool SceneGraph::LoadScene(std::string_view name) {
    int i = SceneIndexByName(name);
    if (i < 0) {
        Log::Error("Scene '", name, "' couldn't be loaded: no scene of that name is registered.");
        return false;
    }
    return LoadScene(i);
}

bool SceneGraph::LoadSceneNow(int buildIndex) {
    if (!LoadScene(buildIndex)) return false;
    pendingLoad_ = -1;
    DoLoad(buildIndex);
    return true;
}

void SceneGraph::DoLoad(int buildIndex) {
    std::vector<Node*> doomed;
    for (Node* r : roots_)
        if (r->GetMembership() == Membership::Scene) doomed.push_back(r);
    for (Node* r : doomed) CallOnDestroy(r);
    PurgeLists();
    // Removals an OnDestroy asked for inside the going trees are done by
    // the load; forgotten before the trees are freed, not looked at after.
    removeNodes_.clear();
    removeComponents_.erase(std::remove_if(removeComponents_.begin(), removeComponents_.end(),
                                           [](Component* c) { return c->GetNode()->PendingRemoval(); }),
                            removeComponents_.end());
    for (Node* r : doomed) {
        EraseValue(roots_, r);
        DeleteTree(r);
    }
    activeIndex_ = buildIndex;
    activeName_ = scenes_[buildIndex].name;
    if (scenes_[buildIndex].build) scenes_[buildIndex].build(*this);
}

void SceneGraph::Clear() {
    std::vector<Node*> all = roots_;
    for (Node* r : all) CallOnDestroy(r);
    PurgeLists();
    for (Node* r : all) DeleteTree(r);
    roots_.clear();
    removeNodes_.clear();
    removeComponents_.clear();
    update_.clear();
    fixed_.clear();
    late_.clear();
    pendingStart_.clear();
}

}  // namespace eng
