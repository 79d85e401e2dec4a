#pragma once
// The scene graph: creates, copies and removes nodes, runs the component
// lifecycle, and loads scenes by build index. Removal and scene loads are
// carried out at the end of the frame; until then the objects stay usable,
// afterwards every Ref to them reads as absent.
//
// Scenes are registered in build order with a name, a path and a function
// that builds their nodes; loading one removes every node of the active
// scene except those marked to survive scene loads.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Recycler.h"

namespace eng {

struct SceneInfo {
    std::string name;
    std::string path;
    std::function<void(SceneGraph&)> build;
};

class SceneGraph {
public:
    SceneGraph();
    ~SceneGraph();
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;
    static SceneGraph* Current();

    // --- nodes
    Node* CreateNode(std::string name, Node* parent = nullptr);
    // A node outside every scene, kept until removed; a source for copies.
    Node* CreateTemplate(std::string name);
    // Copies `original` with its children and components; Awake runs on the
    // copies in creation order. The copy is active as the original is.
    Node* Instantiate(const Node& original, Node* parent = nullptr);
    Node* Instantiate(const Node& original, const Vec3& position, const Quat& rotation, Node* parent = nullptr);
    // Removal at the end of the frame (components: OnDestroy, then gone).
    void Remove(Node* node);
    void Remove(Component* component);
    // Immediate removal, for shutting down and for templates.
    void RemoveNow(Node* node);
    // The node's whole tree survives scene loads (moved to the top level).
    void MarkPersistent(Node* node);

    // --- lookups
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    Node* FindNode(std::string_view name) const;  // active nodes of the scenes
    const std::vector<Node*>& Roots() const { return roots_; }
    size_t NodeCount() const { return nodeCount_; }

    // --- scenes
    int RegisterScene(SceneInfo info);  // returns its build index
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    const SceneInfo* SceneAt(int buildIndex) const;
    std::string ScenePath(int buildIndex) const;
    int SceneIndexByName(std::string_view name) const;
    // Asks for a load at the end of this frame; false for an unknown index.
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    // Loads at once (start-up and tests).
    bool LoadSceneNow(int buildIndex);
    int ActiveSceneIndex() const { return activeIndex_; }
    const std::string& ActiveSceneName() const { return activeName_; }
    bool SceneLoadPending() const { return pendingLoad_ >= 0; }

    // --- the frame, in the loop's order
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    // Removals, then a pending scene load.
    void EndOfFrame();
    void Clear();  // removes every node, templates included

private:
    friend class Node;
    void AttachRoot(Node* n);
    void DetachRoot(Node* n);
    void Wake(Component* c);
    void WakeSubtree(Node* n);
    Node* CopyTree(const Node& original, Node* parent, CloneMap& map);
    void AwakeTree(Node* n);
    void CallOnDestroy(Node* n);
    void DeleteTree(Node* n);
    void PurgeLists();
    void Register(Component* c);
    template <class T> static void Collect(const Node* n, std::vector<T*>& out, bool includeInactive);
    template <class T> static T* FindFirst(const Node* n, bool includeInactive);
    void DoLoad(int buildIndex);
    // The lookup of one copy; a copy made while another is under way (never
    // so far) gets its own.
    CloneMap& BeginCopy(CloneMap& own);
    void EndCopy(CloneMap& used);

    std::vector<Node*> roots_;
    std::vector<Component*> update_, fixed_, late_, pendingStart_;
    std::vector<Component*> startScratch_;
    std::vector<Node*> removeNodes_;
    std::vector<Component*> removeComponents_;
    std::vector<SceneInfo> scenes_;
    int activeIndex_ = -1;
    std::string activeName_;
    int pendingLoad_ = -1;
    size_t nodeCount_ = 0;
    bool needsPurge_ = false;
    SceneGraph* previous_;
    // Lists of removed recycled nodes, for the next ones.
    recycle::SpareVectors<Node*> spareChildren_;
    recycle::SpareVectors<std::unique_ptr<Component>> spareComponents_;
    CloneMap copyMap_;
    bool copying_ = false;
};

template <class T> void SceneGraph::Collect(const Node* n, std::vector<T*>& out, bool includeInactive) {
    if (!includeInactive && !n->ActiveSelf()) return;
    for (const auto& c : n->Components())
        if (auto* t = ComponentAs<T>(c.get()))
            if (!c->PendingRemoval()) out.push_back(t);
    for (Node* child : n->Children()) Collect(child, out, includeInactive);
}

template <class T> T* SceneGraph::FindFirst(const Node* n, bool includeInactive) {
    if (!includeInactive && !n->ActiveSelf()) return nullptr;
    for (const auto& c : n->Components())
        if (auto* t = ComponentAs<T>(c.get()))
            if (!c->PendingRemoval()) return t;
    for (Node* child : n->Children())
        if (T* t = FindFirst<T>(child, includeInactive)) return t;
    return nullptr;
}

template <class T> T* SceneGraph::FindObjectOfType(bool includeInactive) const {
    for (Node* r : roots_)
        if (!r->IsTemplate())
            if (T* t = FindFirst<T>(r, includeInactive)) return t;
    return nullptr;
}

template <class T> void SceneGraph::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (Node* r : roots_)
        if (!r->IsTemplate()) Collect(r, out, includeInactive);
}

}  // namespace eng
