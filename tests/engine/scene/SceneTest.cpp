/*
 * Drives a SceneGraph through its public calls and checks what can be seen from outside: hook
 * calls, references, world transforms, lookups, scene loads and reuse of storage. Small component
 * types at the top either write to the shared g_events or carry plain values, and the tests read
 * those back. Removals and queued scene loads take effect in EndOfFrame and Start hooks in
 * RunStarts, so the order of those calls is a large part of what is tested. Where the graph caches
 * something, the tests compare it with the same value worked out afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/scene/SceneGraph.h"
#include "tests/support/AllocCounter.h"

using namespace eng;

namespace {
// One list for the whole process, in call order, each entry being a verb and a label. Tests clear
// it midway when they want to judge one stage alone.
std::vector<std::string> g_events;

// The label is what tells probes apart in g_events. A copy made from a template carries the
// template's label, so the tests tell the two apart by when an entry appears.
struct Probe : ComponentOf<Probe> {
    std::string label;
    explicit Probe(std::string l = "") : label(std::move(l)) {}
    void Awake() override { g_events.push_back("awake " + label); }
    void Start() override { g_events.push_back("start " + label); }
    void OnDestroy() override { g_events.push_back("destroy " + label); }
};

struct Holder : ComponentOf<Holder> {
    Ref<Node> target;     // points into the same tree in templates
    Ref<Node> outside;    // points outside it
    // Only target goes through the map. The field outside is left as it was copied, which lets the
    // template test show both results side by side.
    void RemapReferences(const CloneMap& map) override { target = map.Map(target); }
};

// Overrides no hook, which makes it the zero case of the hook test and a silent passenger wherever
// events are compared. Its value shows which object a lookup or a copy returned.
struct Data : ComponentOf<Data> {
    int value = 0;
};

// The vector matters as much as the number: it owns heap memory of its own, so a reused object
// that kept its old contents would show them here.
struct Streamed : ComponentOf<Streamed>, recycle::RecycledStorage<Streamed> {
    int value = 0;
    std::vector<int> list;
};
// Added to a node after it was copied instead of coming from the template, so recycling is tested
// for that way of making a component too.
struct StreamedMark : ComponentOf<StreamedMark>, recycle::RecycledStorage<StreamedMark> {
    int value = 0;
};

// The empty body is enough: the hook test expects the override itself to count, whatever it does.
struct Ticking : ComponentOf<Ticking> {
    void Update() override {}
};

struct Starting : ComponentOf<Starting> {
    void Start() override {}
};

// The lookup test needs a final type, one that no other class can derive from, to cover the search
// by exact type.
struct Sealed final : ComponentOf<Sealed> {};

// On its way out, removes a neighbour (a component) and a node of its own tree.
struct Tidier : ComponentOf<Tidier> {
    Ref<Component> neighbour;
    Ref<Node> other;
    // Both Remove calls arrive while the tree they point into is already being taken down, which
    // is the situation the scene load test needs.
    void OnDestroy() override {
        SceneGraph::Current()->Remove(neighbour.Get());
        SceneGraph::Current()->Remove(other.Get());
    }
};

// gtest builds a new fixture object for each test, so the scene always starts out fresh. g_events
// is a global and does not, hence the clear in SetUp.
struct Fixture : ::testing::Test {
    SceneGraph scene;
    void SetUp() override { g_events.clear(); }
};
}  // namespace

TEST_F(Fixture, OnlyTypesThatDeclareAHookAreTicked) {
    // The components are built without a node, so the answer can only come from the type: Data
    // overrides nothing and gives 0, the other two give just the one hook they declare.
    EXPECT_EQ(Data().Hooks(), 0);
    EXPECT_EQ(Ticking().Hooks(), kHookUpdate);
    EXPECT_EQ(Starting().Hooks(), kHookStart);
}

TEST_F(Fixture, AwakeRunsAsNodesAreCreatedInCreationOrder) {
    Node* a = scene.CreateNode("a");
    a->AddComponent<Probe>("a1");
    a->AddComponent<Probe>("a2");
    Node* b = scene.CreateNode("b", a);
    b->AddComponent<Probe>("b");
    // Checked before RunStarts: each Awake has already run inside its AddComponent call, while no
    // Start has.
    EXPECT_EQ(g_events, (std::vector<std::string>{"awake a1", "awake a2", "awake b"}));
    scene.RunStarts();
    EXPECT_EQ(g_events.back(), "start b");
    g_events.clear();
    // Nothing was added since the last call, so a second pass must leave the cleared list empty.
    scene.RunStarts();
    EXPECT_TRUE(g_events.empty()) << "Start runs once";
}

TEST_F(Fixture, TemplatesAreCopiedWholeAndNeverWoken) {
    Node* tpl = scene.CreateTemplate("enemy");
    tpl->tag = "Enemy";
    tpl->layer = 3;
    tpl->SetLocalScale({2, 2, 2});
    tpl->AddComponent<Probe>("root");
    // Created under the template, so it is part of the template as well, and the probe it gets
    // must stay as silent as the one on the root.
    Node* child = scene.CreateNode("eye", tpl);
    child->SetLocalPosition({0, 1, 0});
    child->AddComponent<Probe>("eye");
    Node* grandchild = scene.CreateNode("pupil", child);
    grandchild->AddComponent<Data>()->value = 42;
    auto* holder = tpl->AddComponent<Holder>();
    // An ordinary scene node, not part of the template. The copy must keep pointing at this very
    // node, not at a copy of it.
    Node* elsewhere = scene.CreateNode("elsewhere");
    holder->target = grandchild;
    holder->outside = elsewhere;
    EXPECT_TRUE(g_events.empty()) << "templates do not wake";

    // The position is for the copy's root. Waking goes from the root down, so "awake root" comes
    // before "awake eye".
    Node* copy = scene.Instantiate(*tpl, {10, 0, 0}, QuatIdentity());
    EXPECT_EQ(g_events, (std::vector<std::string>{"awake root", "awake eye"}));
    EXPECT_NE(copy, tpl);
    EXPECT_EQ(copy->tag, "Enemy");
    EXPECT_EQ(copy->layer, 3);
    EXPECT_FALSE(copy->IsTemplate());
    Node* copyChild = copy->FindChild("eye");
    ASSERT_NE(copyChild, nullptr);
    Node* copyPupil = copy->FindChild("eye/pupil");
    ASSERT_NE(copyPupil, nullptr);
    EXPECT_EQ(copyPupil->GetComponent<Data>()->value, 42);
    // The eye's local y of 1 is doubled by the root's scale of 2, giving 2. Its local x of 0
    // leaves it at the root's x, 10.
    EXPECT_NEAR(copyChild->Position().y, 2.0f, 1e-5f) << "local transforms are copied";
    EXPECT_NEAR(copyChild->Position().x, 10.0f, 1e-5f);
    auto* copyHolder = copy->GetComponent<Holder>();
    EXPECT_EQ(copyHolder->target.Get(), copyPupil) << "references into the tree follow the copy";
    EXPECT_EQ(copyHolder->outside.Get(), elsewhere) << "references out of it stay";
    // Copying must not take anything out of the template: its own pupil is still found in its old
    // place.
    EXPECT_EQ(tpl->FindChild("eye/pupil"), grandchild);
}

TEST_F(Fixture, RemovedNodeStaysUntilEndOfFrameThenReadsAbsent) {
    Node* parent = scene.CreateNode("parent");
    auto* probe = parent->AddComponent<Probe>("p");
    Node* child = scene.CreateNode("child", parent);
    child->AddComponent<Probe>("c");
    // Taken before the removal. The raw pointers must not be followed after EndOfFrame, while a
    // Ref can still be asked and answers null.
    Ref<Node> parentRef = parent, childRef = child;
    Ref<Probe> probeRef = probe;
    // This only marks the node. The child is never removed by name; it goes because its parent
    // does.
    scene.Remove(parent);
    scene.Remove(parent);  // twice is harmless
    EXPECT_EQ(parentRef.Get(), parent) << "still there during the frame";
    EXPECT_TRUE(parent->PendingRemoval());
    scene.EndOfFrame();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(probeRef.Get(), nullptr);
    // Exactly one entry each, although the parent was removed twice and the child went along with
    // it.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "destroy p"), 1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "destroy c"), 1);
    // Both nodes are gone from the count, not merely unreachable through their references.
    EXPECT_EQ(scene.NodeCount(), 0u);
}

TEST_F(Fixture, RemovingAComponentLeavesTheNode) {
    Node* n = scene.CreateNode("n");
    auto* p = n->AddComponent<Probe>("x");
    n->AddComponent<Data>();
    Ref<Probe> ref = p;
    // Passing the component, not its node, takes away just that part. The Data beside it shows
    // that the node and its other components remain.
    scene.Remove(p);
    scene.EndOfFrame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(n->GetComponent<Probe>(), nullptr);
    EXPECT_NE(n->GetComponent<Data>(), nullptr);
}

TEST_F(Fixture, InactiveNodesWakeWhenActivated) {
    Node* parent = scene.CreateNode("parent");
    // Switched off before the child exists, so the probe is added in an inactive hierarchy and its
    // Awake has to wait.
    parent->SetActive(false);
    Node* child = scene.CreateNode("child", parent);
    child->AddComponent<Probe>("late");
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    // A component that has not been woken must not be started either, so this pass has to leave no
    // event.
    scene.RunStarts();
    EXPECT_TRUE(g_events.empty());
    // Waking happens inside SetActive itself, before any frame call. Start still waits for the
    // next RunStarts.
    parent->SetActive(true);
    EXPECT_EQ(g_events, std::vector<std::string>{"awake late"});
    scene.RunStarts();
    EXPECT_EQ(g_events.back(), "start late");
}

TEST_F(Fixture, WorldTransformsFollowParents) {
    Node* parent = scene.CreateNode("parent");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(math::TurnY(90));
    parent->SetLocalScale({2, 2, 2});
    Node* child = scene.CreateNode("child", parent);
    child->SetLocalPosition({0, 0, 1});
    // +z turned by +90 about y is +x; scaled by 2.
    EXPECT_NEAR(child->Position().x, 12.0f, 1e-5f);
    EXPECT_NEAR(child->Position().z, 0.0f, 1e-5f);
    EXPECT_NEAR(child->Forward().x, 1.0f, 1e-5f);

    parent->SetLocalPosition({0, 0, 0});  // children see the change
    // With the parent at the origin only the turned and scaled offset is left: 0 + 2 * 1 = 2. The
    // read just before had settled the child's old world position, so a stale value would show as
    // 12.
    EXPECT_NEAR(child->Position().x, 2.0f, 1e-5f);

    // Takes a world position, so the child's local one has to be worked back through the parent's
    // turn and scale. The tolerance is wider here because of that round trip.
    child->SetPosition({5, 1, 5});
    EXPECT_NEAR(child->Position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(child->Position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(child->Position().z, 5.0f, 1e-4f);

    Node* other = scene.CreateNode("other");
    other->SetLocalPosition({-3, 0, 0});
    // With true the world position stays and the local one is recomputed: other stands at x -3
    // without turn or scale, so the local x becomes 5 - (-3) = 8.
    child->SetParent(other, true);
    EXPECT_NEAR(child->Position().x, 5.0f, 1e-4f) << "world placement kept";
    EXPECT_NEAR(child->LocalPosition().x, 8.0f, 1e-4f);
    // With false the local 8 is kept, and with no parent above it that is now the world x too.
    child->SetParent(nullptr, false);
    EXPECT_NEAR(child->Position().x, 8.0f, 1e-4f) << "local placement kept";
}

// The origin shift moves a chunk's root and with it every cached world
// transform below, in one pass: the values must be exactly those a fresh
// derivation gives, or floors and walls would creep by a rounding error at
// every shift. No node's move listeners are called: the shift observers hear
// of the subtree once, and every clean node's version grew by one; a node
// that was already dirty is left to be derived when asked.
TEST_F(Fixture, ShiftingARootMovesItsSubtreeExactlyAsAFreshDerivation) {
    struct Listener final : MoveListener {
        int moved = 0;
        // Only counts the calls. The test reads the count to see which moves reach a listener and
        // which do not.
        void NodeMoved() override { ++moved; }
    };
    struct Observer final : ShiftObserver {
        // Keeps every call, so the size shows that a whole subtree is announced once and the entry
        // shows with which root and offset.
        std::vector<std::pair<const Node*, Vec3>> heard;
        void SubtreeShifted(const Node& root, const Vec3& offset) override { heard.push_back({&root, offset}); }
    };
    Node* root = scene.CreateNode("chunk");
    root->SetLocalPosition({15, 0, -30});
    Node* tree = scene.CreateNode("tree", root);
    // Uneven fractions, turns and scales on purpose: with round numbers a shifted matrix and a
    // derived one could agree even if their rounding differed.
    tree->SetLocalPosition({3.1f, 0.47f, 7.3f});
    tree->SetLocalRotation(math::TurnY(33));
    tree->SetLocalScale({1.3f, 0.9f, 1.3f});
    Node* crown = scene.CreateNode("crown", tree);
    crown->SetLocalPosition({0.37f, 1.1f, -0.21f});
    crown->SetLocalRotation(math::TurnY(-71));
    Node* floor = scene.CreateNode("floor", root);
    Node* moving = scene.CreateNode("enemy part", floor);
    std::vector<Node*> all = {root, tree, crown, floor, moving};
    // Reading the matrix settles each node's cached world, so all five are clean before the next
    // line makes floor and the node below it dirty.
    for (Node* n : all) (void)n->LocalToWorld();
    floor->SetLocalPosition({4, 0.1f, 9});  // dirty at the shift: derived later
    Listener onCrown, onMoving;
    // The listeners are attached after floor was moved, so that move is not counted and the zeros
    // below speak for the shift alone.
    crown->AddMoveListener(&onCrown);
    moving->AddMoveListener(&onMoving);
    Observer observer;
    Node::AddShiftObserver(&observer);
    const uint32_t crownVersion = crown->WorldVersion();

    const Vec3 offset(-15, 0, 30);
    root->ShiftWithOrigin(offset);
    std::vector<Mat4> shifted;
    // Read through the ordinary call straight after the shift, and kept for the exact comparison
    // with a fresh derivation further down.
    for (Node* n : all) shifted.push_back(n->LocalToWorld());
    ASSERT_EQ(observer.heard.size(), 1u);
    EXPECT_EQ(observer.heard[0].first, root);
    EXPECT_EQ(observer.heard[0].second, offset);
    EXPECT_EQ(onCrown.moved, 0);
    EXPECT_EQ(crown->WorldVersion(), crownVersion + 1) << "a cache keyed on the version sees the move";
    EXPECT_EQ(onMoving.moved, 0) << "dirty already: it was told when it turned dirty";
    EXPECT_EQ(root->Position(), Vec3(0, 0, 0));

    // Setting the position to what it already is still dirties the subtree. The comparison after
    // it is exact, without a tolerance, because even the last bit must agree.
    root->SetLocalPosition(root->LocalPosition());  // everything below derived afresh
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->LocalToWorld(), shifted[i]) << all[i]->name;

    // Below a parent it is a plain move.
    tree->ShiftWithOrigin({1, 0, 0});
    EXPECT_NEAR(tree->Position().x, 3.1f + 1.0f, 1e-5f);
    // One call came from setting the root's position above, the other from this move. The loop in
    // between read crown again and so made it clean; the shift of the whole chunk added none.
    EXPECT_EQ(onCrown.moved, 2);
    // Still the single entry from the root's shift: a plain move is told to the move listeners and
    // not to the shift observers.
    EXPECT_EQ(observer.heard.size(), 1u);
    // The observer is registered with the Node class, not with this scene, and all three objects
    // are locals, so they must be taken off before the test returns.
    Node::RemoveShiftObserver(&observer);
    crown->RemoveMoveListener(&onCrown);
    moving->RemoveMoveListener(&onMoving);
}

TEST_F(Fixture, LookupsOnNodesAncestorsChildrenAndTheScene) {
    Node* root = scene.CreateNode("root");
    root->AddComponent<Data>()->value = 1;
    Node* mid = scene.CreateNode("mid", root);
    Node* leaf = scene.CreateNode("leaf", mid);
    leaf->AddComponent<Probe>("leaf");
    // The search passes mid, which has no Data, and goes on up to root.
    EXPECT_EQ(leaf->GetComponentInParent<Data>()->value, 1);
    EXPECT_NE(root->GetComponentInChildren<Probe>(), nullptr);
    // Only mid is switched off, yet the probe on leaf below it drops out of the searches too.
    // Passing true brings inactive ones back in.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Probe>(true), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<Probe>(), nullptr) << "inactive ones are skipped";
    mid->SetActive(true);
    EXPECT_NE(scene.FindObjectOfType<Probe>(), nullptr);
    Node* tpl = scene.CreateTemplate("tpl");
    tpl->AddComponent<Holder>();
    EXPECT_EQ(scene.FindObjectOfType<Holder>(), nullptr) << "templates are not in the scene";
    EXPECT_EQ(scene.FindNode("leaf"), leaf);
    EXPECT_EQ(scene.FindNode("nothing"), nullptr);

    // By exact type (a final one), by a class and by the base: each finds its own.
    mid->AddComponent<Sealed>();
    leaf->AddComponent<Sealed>();
    std::vector<Sealed*> sealed;
    scene.FindObjectsOfType(sealed);
    EXPECT_EQ(sealed.size(), 2u);
    // Emptied so that the second count rests on the second search alone. That search starts at mid
    // and includes it: one from mid, one from leaf.
    sealed.clear();
    mid->GetComponentsInChildren(sealed);
    EXPECT_EQ(sealed.size(), 2u);
    std::vector<Component*> all;
    scene.FindObjectsOfType(all);
    // The Holder is absent from this total because it sits in the template.
    EXPECT_EQ(all.size(), 4u) << "Data, Probe and two Sealed";
    EXPECT_EQ(scene.FindObjectOfType<Data>(), root->GetComponent<Data>());
}

TEST_F(Fixture, SceneLoadsReplaceTheSceneAndKeepPersistentNodes) {
    int builtLevel = 0;
    scene.RegisterScene({"menu", "scenes/menu", [](SceneGraph& g) { g.CreateNode("menu root")->AddComponent<Probe>("menu"); }});
    // The counter tells when the builder runs, which is how the test sees that LoadScene only
    // queues the load.
    scene.RegisterScene({"level1", "scenes/level1", [&](SceneGraph& g) {
                             ++builtLevel;
                             g.CreateNode("level root")->AddComponent<Probe>("level");
                         }});
    // Indices follow the order of registration: 0 is the menu, 1 the level. This call builds the
    // scene before it returns.
    ASSERT_TRUE(scene.LoadSceneNow(0));
    EXPECT_EQ(scene.ActiveSceneName(), "menu");
    Node* keeper = scene.CreateNode("keeper");
    keeper->AddComponent<Data>()->value = 7;
    // Marked so that it outlives the load below. The menu root is left unmarked and has to go.
    scene.MarkPersistent(keeper);
    Ref<Node> menuRoot = scene.FindNode("menu root");
    ASSERT_TRUE(menuRoot);

    g_events.clear();
    EXPECT_TRUE(scene.LoadScene(1));
    EXPECT_EQ(builtLevel, 0) << "a load happens at the end of the frame";
    EXPECT_TRUE(menuRoot);
    scene.EndOfFrame();
    EXPECT_EQ(builtLevel, 1);
    EXPECT_FALSE(menuRoot);
    // The order is part of the rule: the old scene is taken down before the new one is built.
    EXPECT_EQ(g_events, (std::vector<std::string>{"destroy menu", "awake level"}));
    EXPECT_EQ(scene.ActiveSceneIndex(), 1);
    EXPECT_EQ(scene.ActiveSceneName(), "level1");
    EXPECT_EQ(scene.ScenePath(1), "scenes/level1");
    EXPECT_EQ(scene.ScenePath(5), "");
    EXPECT_EQ(keeper->GetComponent<Data>()->value, 7);

    LogCapture log;
    // Only indices 0 and 1 exist, so the request is turned down at once with false and a single
    // error line. The capture starts just before, so no earlier line is counted.
    EXPECT_FALSE(scene.LoadScene(9));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

// Removals asked for while a scene's trees go are done by the load itself:
// nothing queued points into the freed trees afterwards.
TEST_F(Fixture, RemovalsAskedForDuringASceneLoadDieWithTheScene) {
    scene.RegisterScene({"a", "", [](SceneGraph& g) {
                             Node* root = g.CreateNode("root");
                             Node* child = g.CreateNode("child", root);
                             auto* tidier = root->AddComponent<Tidier>();
                             // Both references lead to the child below the Tidier's own node: its
                             // component and the node itself.
                             tidier->neighbour = child->AddComponent<Probe>("child");
                             tidier->other = child;
                         }});
    scene.RegisterScene({"b", "", [](SceneGraph& g) { g.CreateNode("b root"); }});
    ASSERT_TRUE(scene.LoadSceneNow(0));
    ASSERT_TRUE(scene.LoadSceneNow(1));
    // If a removal asked for during the load were still queued, this is where it would be carried
    // out, on nodes already freed.
    scene.EndOfFrame();
    ASSERT_TRUE(scene.LoadSceneNow(0));
    // The same teardown again, this time through a queued load, so both ways of changing scenes
    // are covered.
    scene.LoadScene(1);
    scene.EndOfFrame();
    EXPECT_NE(scene.FindNode("b root"), nullptr);
    EXPECT_EQ(scene.FindNode("root"), nullptr);
}

namespace {
// The game's manager pattern: the first one is Instance, a later one removes
// its own node as soon as it is created.
struct Manager : ComponentOf<Manager> {
    // A Ref and not a raw pointer, so it reads as empty once the first manager's node is gone, and
    // the next manager can then take its place.
    static Ref<Manager> Instance;
    void Awake() override {
        if (Instance) {
            // This runs inside Awake, while the node is still being set up. Remove only queues it,
            // so the node stays valid until the end of the frame.
            SceneGraph::Current()->Remove(GetNode());
            return;
        }
        Instance = this;
        SceneGraph::Current()->MarkPersistent(GetNode());
    }
};
Ref<Manager> Manager::Instance;
}  // namespace

TEST_F(Fixture, ASecondManagerRemovesItselfAndTheFirstStays) {
    scene.RegisterScene({"a", "", [](SceneGraph& g) { g.CreateNode("manager")->AddComponent<Manager>(); }});
    scene.RegisterScene({"b", "", [](SceneGraph& g) { g.CreateNode("manager")->AddComponent<Manager>(); }});
    // The static outlives a single test run, so it is emptied first; otherwise an older manager
    // could make the first one here remove itself.
    Manager::Instance.Reset();
    scene.LoadSceneNow(0);
    Manager* first = Manager::Instance.Get();
    ASSERT_NE(first, nullptr);
    scene.LoadScene(1);
    // The first call performs the load, during which the new manager asks for its own removal. The
    // second gives that removal an end of frame of its own.
    scene.EndOfFrame();
    scene.EndOfFrame();
    EXPECT_EQ(Manager::Instance.Get(), first);
    std::vector<Manager*> all;
    scene.FindObjectsOfType(all);
    EXPECT_EQ(all.size(), 1u);
    // Clear takes persistent nodes as well, unlike a scene load.
    scene.Clear();
    EXPECT_FALSE(Manager::Instance) << "counts as absent once its node is gone";
}

namespace {
// Counts what its node's place in the hierarchy did.
struct HierarchyProbe : ComponentOf<HierarchyProbe> {
    int heard = 0;
    void OnHierarchyChanged() override { ++heard; }
};

// The cached flags against the parent chain walked by hand.
bool WalkedActive(const Node* n) {
    for (; n; n = n->Parent())
        if (!n->ActiveSelf()) return false;
    return true;
}
// The other way round from activity: a single parked node anywhere on the way up parks everything
// below it.
bool WalkedParked(const Node* n) {
    for (; n; n = n->Parent())
        if (n->ParkedSelf()) return true;
    return false;
}
// Needs a real node, since it asks for the parent before any check.
const Node* WalkedRoot(const Node* n) {
    while (n->Parent()) n = n->Parent();
    return n;
}
}  // namespace

// A shift reaches the nodes below when they are next read: after several
// shifts, moves and re-parentings in between, every node reads as a fresh
// derivation would, and a clean node's version grew by one a shift.
TEST_F(Fixture, ShiftedSubtreesReadRightWhenReadLate) {
    Node* chunk = scene.CreateNode("chunk");
    Node* other = scene.CreateNode("other chunk");
    other->SetLocalPosition({-15, 0, 0});
    other->SetLocalRotation(math::TurnY(90));
    Node* block = scene.CreateNode("block", chunk);
    block->SetLocalPosition({2.7f, 0.3f, 11.1f});
    block->SetLocalRotation(math::TurnY(17));
    Node* prop = scene.CreateNode("prop", block);
    prop->SetLocalPosition({0.41f, 1.3f, -0.7f});
    Node* leaf = scene.CreateNode("leaf", prop);
    leaf->SetLocalPosition({0.1f, 0.2f, 0.3f});
    Node* wanderer = scene.CreateNode("wanderer", chunk);
    wanderer->SetLocalPosition({5, 0, 5});
    std::vector<Node*> all{chunk, other, block, prop, leaf, wanderer};
    // Each node's world as derived from scratch: dirty the whole scene, read, restore.
    auto fresh = [&] {
        std::vector<Mat4> out;
        // Only nodes without a parent are touched, as all others derive from them. The parent is
        // looked up on each call because the steps move nodes to and from the top.
        for (Node* n : all)
            if (!n->Parent()) n->SetLocalPosition(n->LocalPosition());
        for (Node* n : all) out.push_back(n->LocalToWorld());
        return out;
    };
    for (Node* n : all) (void)n->LocalToWorld();
    const uint32_t leafVersion = leaf->WorldVersion();

    const struct {
        const char* step;
        std::function<void()> act;
    } steps[] = {
        {"three shifts, nothing read between", [&] {
             // The offsets add up to x -45 on chunk, and nothing below it is read in between, so
             // the nodes below have all three to catch up on at once.
             for (int i = 0; i < 3; ++i) chunk->ShiftWithOrigin({-15, 0, 0});
         }},
        {"the middle of the chain moved after a shift", [&] {
             chunk->ShiftWithOrigin({0, 0, 15});
             prop->SetLocalPosition({0.5f, 1.3f, -0.7f});
         }},
        {"taken to another chunk and back between shifts", [&] {
             chunk->ShiftWithOrigin({15, 0, 0});
             wanderer->SetParent(other);
             other->ShiftWithOrigin({15, 0, 0});
             chunk->ShiftWithOrigin({15, 0, 0});
             // Keeps the local placement it had under other, so its world is neither the old one
             // nor the one it had a moment ago.
             wanderer->SetParent(chunk, false);
         }},
        {"a shifted subtree put under another top", [&] {
             chunk->ShiftWithOrigin({0, 0, -15});
             block->SetParent(other);
             other->ShiftWithOrigin({0, 0, 30});
         }},
        {"and out to the top of the scene", [&] {
             block->SetParent(nullptr);
             block->ShiftWithOrigin({100, 0, 100});
             other->ShiftWithOrigin({-15, 0, 0});
         }},
    };
    bool first = true;
    // The steps build on each other in the same tree, so their order matters and each one starts
    // from what the last left behind.
    for (const auto& s : steps) {
        s.act();
        std::vector<Mat4> late;
        // Has to come before fresh(), which dirties the whole scene and would replace a wrong late
        // value with a right one.
        for (Node* n : all) late.push_back(n->LocalToWorld());
        if (first) {
            EXPECT_EQ(leaf->WorldVersion(), leafVersion + 3) << "one version a shift, read once";
            first = false;
        }
        const std::vector<Mat4> derived = fresh();
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(late[i], derived[i]) << s.step << ": " << all[i]->name;
            EXPECT_EQ(static_cast<const Node*>(all[i])->Root(), WalkedRoot(all[i])) << s.step << ": " << all[i]->name;
        }
    }
}

TEST_F(Fixture, ActivityAndParkingInTheHierarchyFollowEveryChange) {
    // root > a > b, and a pool root elsewhere; a template copied under b.
    Node* root = scene.CreateNode("root");
    Node* a = scene.CreateNode("a", root);
    Node* b = scene.CreateNode("b", a);
    Node* pool = scene.CreateNode("pool");
    Node* tpl = scene.CreateTemplate("tpl");
    // Switched off in the template, so the copy made later brings in a node that is inactive by
    // itself under an active parent.
    scene.CreateNode("tplChild", tpl)->SetActive(false);
    auto* probe = b->AddComponent<HierarchyProbe>();
    // The copy step adds the new node and its child here, so the checks after that cover them too.
    std::vector<Node*> all{root, a, b, pool};
    auto check = [&](const char* step) {
        for (Node* n : all) {
            EXPECT_EQ(n->ActiveInHierarchy(), WalkedActive(n)) << step << ": " << n->name;
            EXPECT_EQ(n->Parked(), WalkedParked(n)) << step << ": " << n->name;
            EXPECT_EQ(static_cast<const Node*>(n)->Root(), WalkedRoot(n)) << step << ": " << n->name;
        }
    };
    const struct {
        const char* step;
        std::function<void()> act;
    } steps[] = {
        {"root off", [&] { root->SetActive(false); }},
        {"a off under an inactive root", [&] { a->SetActive(false); }},
        {"root on, a still off", [&] { root->SetActive(true); }},
        {"a on", [&] { a->SetActive(true); }},
        {"pool parked", [&] { pool->SetParked(true); }},
        {"a into the pool", [&] { a->SetParent(pool); }},
        {"b out to the top", [&] { b->SetParent(nullptr); }},
        {"b back under a, in the pool", [&] { b->SetParent(a); }},
        {"a back under root", [&] { a->SetParent(root); }},
        {"a copy under b", [&] { all.push_back(scene.Instantiate(*tpl, b)); all.push_back(all.back()->Child(0)); }},
        {"pool unparked with a inactive", [&] { a->SetActive(false); pool->SetParked(false); }},
    };
    // Checked after every step and not just at the end, since a later change could put a wrong
    // flag right again.
    for (const auto& s : steps) {
        s.act();
        check(s.step);
    }
    // b heard each change of its own flags and each move of it or an ancestor.
    EXPECT_EQ(probe->heard, 7);
}

// A parent that does not keep its child order takes a child out in one
// step; every other child stays listed once and can leave in turn, and its
// copies choose the same. Parents keep their order by default.
TEST_F(Fixture, ALooseChildListLosesExactlyTheLeavingChildAndCopiesKeepTheChoice) {
    Node* shelf = scene.CreateNode("shelf");
    Node* other = scene.CreateNode("other");
    std::vector<Node*> kids;
    // Str rather than "k" + std::to_string(i): g++ 12 at -O2 reports a false
    // -Wrestrict inside the standard library's operator+ for that one.
    for (int i = 0; i < 6; ++i) kids.push_back(scene.CreateNode(eng::Str("k", i), shelf));
    shelf->SetChildOrderKept(false);  // after the children came: their places are looked up anew
    auto listed = [&](Node* n) { return std::count(shelf->Children().begin(), shelf->Children().end(), n); };

    for (int i : {0, 3, 5, 1}) {  // front, middle, back, and a child moved into a gap
        kids[size_t(i)]->SetParent(other);
        EXPECT_EQ(listed(kids[size_t(i)]), 0) << i;
        // Children 2 and 4 do not leave in this loop, so each must be listed exactly once after
        // every departure, neither lost nor doubled by the filling of a gap.
        for (int j : {2, 4}) EXPECT_EQ(listed(kids[size_t(j)]), 1) << "after " << i;
    }
    EXPECT_EQ(shelf->ChildCount(), 2u);
    // Brings one back in before the last two leave, so a child added to a loose list must be found
    // correctly as well.
    kids[0]->SetParent(shelf);
    kids[4]->SetParent(other);
    kids[2]->SetParent(other);
    ASSERT_EQ(shelf->ChildCount(), 1u);
    EXPECT_EQ(shelf->Child(0), kids[0]);

    std::vector<std::string> order;
    for (Node* c : other->Children()) order.push_back(c->name);
    // This is the order of arrival. k0 came first and left again, and the others closed up behind
    // it without changing places.
    EXPECT_EQ(order, (std::vector<std::string>{"k3", "k5", "k1", "k4", "k2"})) << "a kept order stays as it was";

    Node* tpl = scene.CreateTemplate("tpl");
    tpl->SetChildOrderKept(false);
    EXPECT_FALSE(scene.Instantiate(*tpl)->ChildOrderKept());
    EXPECT_TRUE(other->ChildOrderKept());
}

TEST_F(Fixture, ARecycledCopyIsANewObjectInReusedStorageAndTakesNothingFromTheHeap) {
    Node* tpl = scene.CreateTemplate("chunk");
    // Set on the template alone; the copies are expected to take it over, as the check on second
    // shows.
    tpl->SetStorageRecycled(true);
    tpl->AddComponent<Streamed>()->value = 3;
    Node* before = scene.CreateNode("before");

    // Both copies go through the same calls, so the second asks for nothing that the first has not
    // already had storage for.
    auto copy = [&] {
        Node* n = scene.Instantiate(*tpl);
        n->ReserveChildren(200);
        n->AddComponent<StreamedMark>();
        return n;
    };
    Node* first = copy();
    // Values that differ from both the template and the defaults, so anything left over from the
    // first copy would be noticed in the second.
    first->GetComponent<Streamed>()->value = 9;
    first->GetComponent<Streamed>()->list.assign(50, 1);
    first->GetComponent<StreamedMark>()->value = 5;
    // Stays below the 200 places reserved, so the list that is handed on still has the size it was
    // reserved with.
    for (int i = 0; i < 120; ++i) scene.CreateNode("block", first);
    // Held across the reuse of the storage: they must not come back to life when a new object
    // appears in the same place.
    const Ref<Node> firstRef(first);
    const Ref<Streamed> firstPart(first->GetComponent<Streamed>());
    scene.Remove(first);
    scene.EndOfFrame();
    ASSERT_FALSE(firstRef);
    ASSERT_FALSE(firstPart);

    Node* second = nullptr;
    {
        // The scope covers the second copy and nothing else.
        tw_test::AllocationScope allocs;
        second = copy();
        EXPECT_EQ(allocs.Count(), 0u) << "node, components and child list come from the first copy's storage";
    }
    EXPECT_FALSE(firstRef) << "the old reference still reads absent";
    EXPECT_TRUE(Ref<Node>(second));
    EXPECT_NE(Ref<Node>(second).Id(), firstRef.Id());
    // The template says 3 and the removed copy was set to 9, so the number tells which one the new
    // object was made from.
    EXPECT_EQ(second->GetComponent<Streamed>()->value, 3) << "a copy of the template, not of the removed node";
    EXPECT_TRUE(second->GetComponent<Streamed>()->list.empty());
    EXPECT_EQ(second->GetComponent<StreamedMark>()->value, 0);
    EXPECT_EQ(second->ChildCount(), 0u);
    EXPECT_TRUE(second->StorageRecycled());
    EXPECT_EQ(second->Parent(), nullptr);
    EXPECT_EQ(scene.Roots().back(), second) << "a new node at the top level joins at the end, as a fresh one does";
    EXPECT_NE(std::find(scene.Roots().begin(), scene.Roots().end(), before), scene.Roots().end());
    EXPECT_FALSE(before->StorageRecycled()) << "nodes made otherwise keep the heap's storage";
}

// Placing a node under a parent reads the parent's inverse, kept between
// calls: after every kind of change to the parent's world it is exactly a
// fresh inverse, also when several parents take turns.
TEST_F(Fixture, PlacingUnderAParentUsesItsWorldAsItNowIs) {
    Node* top = scene.CreateNode("top");
    Node* a = scene.CreateNode("a", top);
    Node* b = scene.CreateNode("b");
    Node* child = scene.CreateNode("child", a);
    a->SetLocalRotation(math::TurnY(30));
    b->SetLocalScale({2, 1, 2});
    struct Case {
        const char* name;
        // Plain function pointers, so the lambdas cannot capture anything and the nodes are handed
        // in as arguments.
        void (*change)(Node* top, Node* a, Node* b);
    } cases[] = {
        {"unchanged", [](Node*, Node*, Node*) {}},
        {"the parent moved", [](Node*, Node* a, Node*) { a->SetLocalPosition({3, 0, 1}); }},
        {"its parent turned", [](Node* top, Node*, Node*) { top->SetLocalRotation(math::TurnY(45)); }},
        {"an origin shift", [](Node* top, Node*, Node*) { top->ShiftWithOrigin({-15, 0, 15}); }},
        {"another parent between", [](Node*, Node*, Node* b) { b->InverseTransformPoint({1, 2, 3}); }},
        {"scaled", [](Node*, Node* a, Node*) { a->SetLocalScale({0.5f, 2, 0.5f}); }},
    };
    const Vec3 target{7, 1, -2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The changes add up from case to case. This call makes sure that an inverse from before
        // the change exists, which the second SetPosition must not use.
        child->SetPosition(target);  // fills the cache before the change
        c.change(top, a, b);
        child->SetPosition(target);
        // Computed from the parent's present matrix and compared exactly: a kept inverse must give
        // the same bits as a new one.
        const Vec3 fresh = Vec3(glm::inverse(a->LocalToWorld()) * Vec4(target, 1.0f));
        EXPECT_EQ(child->LocalPosition(), fresh);
        // Reads b's inverse as well, so the two parents take turns within every case.
        EXPECT_EQ(b->InverseTransformPoint(target), Vec3(glm::inverse(b->LocalToWorld()) * Vec4(target, 1.0f)));
    }
}
