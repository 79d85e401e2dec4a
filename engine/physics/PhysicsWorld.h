#pragma once
// The physics world: every awake collider of the scene, their world shapes
// cached from the nodes' transforms, the broadphase grid over them, and ray
// casts. One current instance, installed by its owner; colliders join the
// world that is current when they wake (a world made later adopts the awake
// colliders of the current scene).
//
// Keeping up with moving nodes. Each collider keeps its shape in world space
// keyed on its node's WorldVersion(). Sync() compares every collider's key
// (a few ns each) and recomputes and re-bins only those that moved. Queries
// sync by themselves according to SyncMode: by default once per time step of
// the current FrameClock (each physics step, and the frame tick's phase
// between them), so a node moved in the middle of a step is seen from the
// next step on; the snake probes before it moves, so its probes always see
// the last step's placement. Without a clock every query syncs, which costs
// O(n) per ray. Added colliders, changed shapes and switching a collider or
// node on or off are seen by the next query in every mode.
//
// The floating origin. When the game moves its whole world back by an
// offset, ShiftOrigin moves the broadphase's origin with it: shapes are kept
// relative to that origin, so a collider that moved by exactly the offset
// keeps its cells and is not re-filed. A subtree moved with the shift through
// Node::ShiftWithOrigin keeps its colliders' shapes as they are, without even
// a refresh: the world hears of the subtree once and settles all of them in
// one pass over its dense per-collider records at the next query, touching
// neither nodes nor colliders. Colliders that stayed put are re-filed on the
// next query. Far from where it started, the origin is set back to zero once
// (one full re-file) so kept shapes stay precise. A subtree on its way out
// (Retire) is passed by and not re-filed when it is moved away.
//
// Bounded subtrees. The game may promise that every collider under a
// top-level node stays inside a box in that node's space (a chunk: its cells
// with their height). A collider under such a root that moves or joins waits
// in the root's own list instead of being refreshed at the next query; a ray
// first tests the roots' world boxes (a handful) and refreshes only the lists
// of those it can reach, so what no ray comes near (a side chunk's floor, an
// enemy patrolling chunks away) costs nothing until one does. While it
// waits, its old place in the grid is passed by. A refreshed collider that
// lies outside its root's box breaks the promise: the world says so once,
// with the root's name, and refreshes that root's colliders at once from
// then on. A collider on a parked node that is not filed is not refreshed
// at all: there is nothing to take off the grid.
//
// Layers. A collider's layer is read with its shape (when it joins, moves
// or is reshaped), and rays skip colliders of other layers
// before any box test: a node that changes layer while standing still is
// seen on its new layer once it moves (the game sets layers on templates).
//
// Costs, for n colliders and a ray crossing c grid cells holding k entries
// each: a ray is O(c * k) layer checks and box tests of the colliders on its
// layers, plus exact tests of the boxes it meets,
// and stops walking cells once past its closest hit; colliders too large for
// the grid are box-tested by every ray. Sync is O(n) version checks plus
// O(cells touched) per collider that moved. Nothing allocates after warm-up
// (grid cells, once made, are kept).
//
// Not here: rigid bodies, contacts, triggers.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/physics/Colliders.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/SpatialGrid.h"
#include "engine/scene/Node.h"

namespace eng {

enum class SyncMode : uint8_t {
    PerTimeStep,  // one full pass, then only colliders whose nodes reported a move (every query without a clock)
    EveryQuery,   // always correct, O(n) per query
    Manual,       // only Sync() notices moved nodes
};

struct PhysicsSettings {
    float cellSize = 2.0f;              // world units; ~2 x a floor block
    uint32_t expectedColliders = 8192;  // room reserved up front
    SyncMode syncMode = SyncMode::PerTimeStep;
};

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // unit, facing the ray's origin side
    float distance = 0;
    Node* node = nullptr;            // valid until the node is removed
    Component* collider = nullptr;
    ColliderShape shape = ColliderShape::Box;
    std::string_view tag;            // the node's tag, valid while the node lives
};

// What the last ray cast cost: grid cells looked up, colliders on the ray's
// layers whose world box was tested, and colliders whose exact shape was
// tested.
struct QueryStats {
    uint32_t cells = 0;
    uint32_t candidates = 0;
    uint32_t shapeTests = 0;
};

struct SyncStats {
    uint32_t checked = 0;    // colliders whose node version was read
    uint32_t refreshed = 0;  // colliders whose world shape was recomputed
    uint32_t refiled = 0;    // of those, colliders that changed grid cells
    bool fullPass = false;   // every collider was looked at, not only those that told of a move
};

class PhysicsWorld final : private ShiftObserver {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    static PhysicsWorld* Current();

    // The closest hit along origin + t * direction for t in [0, maxDistance]
    // (kInfiniteDistance for no limit) on the layers of `mask`. `direction`
    // need not be unit; a zero or non-finite input is no hit. A ray starting
    // inside a box or sphere does not hit it; mesh triangles are double
    // sided and a ray from inside a closed mesh hits the face it leaves by.
    // `hit` may be null.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, RaycastHit* hit);

    // Brings every collider's world shape up to date with its node.
    void Sync();
    // The world has moved by `offset` (the game's origin shift); height is
    // ignored. Call it when the move happens, before the next query and
    // before the nodes that move with it are shifted (Node::ShiftWithOrigin).
    void ShiftOrigin(const Vec3& offset);
    const Vec3& Origin() const { return origin_; }
    // The subtree under the top-level node `root` leaves the world (a chunk
    // being torn down): from now on rays pass its colliders by, and they are
    // not re-filed when it moves away with Node::ShiftWithOrigin, until each
    // one's node moves otherwise or its shape changes (a collider that was
    // already due a refresh gets it as usual).
    void Retire(const Node& root);
    // Every collider under the top-level node `root` stays inside `localBox`
    // (the root's own space) for as long as the root lives; see above. An
    // empty or non-finite box takes the promise back. Up to kMaxBoundedRoots
    // roots at once; more are refreshed as any other.
    void BoundSubtree(Node& root, const Aabb& localBox);
    static constexpr size_t kMaxBoundedRoots = 64;
    // Roots caught with a collider outside their box (each said so in the log).
    size_t BrokenBounds() const { return brokenBounds_; }
    // Colliders waiting under bounded roots for a ray to come near.
    size_t DeferredCount() const { return deferred_; }

    const QueryStats& LastQuery() const { return lastQuery_; }
    const SyncStats& LastSync() const { return lastSync_; }
    size_t ColliderCount() const { return liveCount_; }
    const PhysicsSettings& Settings() const { return settings_; }
    const SpatialGrid& Grid() const { return grid_; }

private:
    friend class detail::ColliderLink;

    struct Proxy {
        Component* collider = nullptr;  // null: a free slot
        detail::ColliderLink* link = nullptr;
        Node* node = nullptr;
        ColliderShape shape = ColliderShape::Box;
        bool valid = false;         // finite, not squashed flat: may be hit
        bool inverseReady = false;  // toShape matches toWorld
        Affine toWorld;             // box: unit cube -> world; mesh: mesh space -> world
        Affine toShape;
        Vec3 center{0.0f};  // sphere
        float radius = 0;
        TriangleMeshPtr mesh;
    };
    // The part of a proxy that Sync reads for every collider, kept dense.
    struct Watch {
        Node* node = nullptr;
        uint32_t version = 0;
        bool pending = false;  // added or reshaped since its last refresh
        bool inCells = false;  // listed in grid cells (not the large list)
        bool listed = false;   // in grid cells or the large list
        uint32_t epoch = 0;    // the origin its shape was kept against
        uint16_t region = 0;  // while pending: 1 + the bounded root whose list holds it; 0: the world's own list
        bool hidden = false;  // listed, but waiting under a bounded root: rays pass its old place by
    };
    // A top-level node whose colliders stay inside a box in its space.
    struct Region final : MoveListener {
        void NodeMoved() override {
            moved = true;
            world->regionMoved_ = true;
        }
        PhysicsWorld* world = nullptr;
        Node* root = nullptr;  // null: a free record
        ObjectId id;           // tells a live root from a new node at the same address
        Aabb local;
        Aabb box;           // in broadphase coordinates, padded; right while !moved and epoch is the world's
        uint32_t epoch = 0;
        bool moved = true;
        bool eager = false;  // a collider was found outside: refreshed at once from then on
        int32_t activeSlot = -1;        // place in active_ while its list holds a live entry
        uint32_t live = 0;              // entries of `waiting` that still wait here
        std::vector<uint32_t> waiting;  // ids, possibly stale (checked against Watch::region)
    };
    // A subtree shifted (Node::ShiftWithOrigin) or retired since the last
    // sync, in the order it happened.
    struct ShiftedRoot {
        const Node* root;
        uint32_t epoch;   // the origin at the time
        bool withOrigin;  // shifted by just that origin's shift
        bool retired;     // Retire, not a shift
        int8_t next;      // the next entry of the same root, -1 for none
    };
    static constexpr size_t kShiftedRootsKept = 32;
    // ResolveShifts' table from a root to its first entry: open addressing,
    // twice the entries kept, so a collider's lookup is about one probe.
    static constexpr size_t kRootSlots = 64;
    struct TimeKey {
        const void* clock = nullptr;
        long frame = -1;
        float fixedTime = -1;
        bool inStep = false;
        bool operator==(const TimeKey&) const = default;
    };

    uint32_t Add(Component* collider, ColliderShape shape, detail::ColliderLink* link);
    void SubtreeShifted(const Node& root, const Vec3& offset) override;
    // Settles the subtrees shifted since the last sync in one pass over the
    // colliders: kept as they are, or refreshed when they moved otherwise.
    void ResolveShifts();
    void Remove(uint32_t id);
    // The link's own flag is the caller's to set: true when the collider
    // now waits for a refresh (a parked one that is not filed needs none).
    bool MarkPending(uint32_t id);
    // The collider's node moved to another tree: a waiting collider goes to
    // the list of its new root. Same meaning as MarkPending's result.
    bool Rehome(uint32_t id);
    void Enlist(uint32_t id);
    void Unhide(Watch& w);
    void LeaveRegion(uint16_t region);
    int FindRegion(const Node* top) const;
    bool UpdateRegionBox(Region& g);
    void SettleRegion(uint32_t r);
    void DropRegion(uint32_t r);
    // Brings the boxes of the regions with a waiting list up to date; false
    // when a root that was gone had to be dropped.
    bool UpdateActiveBoxes();
    void Deactivate(Region& g);
    // Refreshes the waiting lists of the bounded roots the ray can reach.
    void SettleReachable(const Ray& ray, float maxT);
    void CheckInside(uint32_t id, Region& g);
    void SyncIfNeeded();
    void SyncPending();
    void Prefetch(uint32_t id) const;
    // True when the collider changed grid cells.
    bool Refresh(uint32_t id);
    void Consider(uint32_t id, const Ray& ray, LayerMask mask);
    bool Narrow(Proxy& p, const Ray& ray, float maxT, float* t, Vec3* normal);

    PhysicsSettings settings_;
    SpatialGrid grid_;
    std::vector<Proxy> proxies_;
    std::vector<Watch> watch_;
    std::vector<const Node*> roots_;  // each collider's top-level ancestor at its last refresh, by proxy id
    std::vector<Aabb> bounds_;     // world boxes, by proxy id
    std::vector<uint32_t> stamps_;  // last query that looked at each proxy
    std::vector<uint32_t> layerBits_;  // the node's layer as a mask bit, read when the shape is refreshed
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pending_;
    size_t liveCount_ = 0;
    uint32_t stamp_ = 0;
    TimeKey synced_;
    bool everSynced_ = false;
    bool shifted_ = false;  // a full pass is due: colliders that stayed put need re-filing
    uint32_t listed_ = 0;   // colliders listed in the broadphase
    uint32_t stale_ = 0;    // of those, shapes kept against an earlier origin (hidden ones aside)
    uint32_t hidden_ = 0;   // listed colliders waiting under a bounded root
    size_t deferred_ = 0;   // colliders waiting under bounded roots
    size_t brokenBounds_ = 0;
    std::vector<Region> regions_;          // reserved once: the roots hold pointers to them as listeners
    std::vector<const Node*> regionRoots_;  // by region, dense for the lookup
    std::vector<uint32_t> active_;          // regions with a waiting list
    std::vector<Aabb> activeBoxes_;         // their boxes, by place in active_, so a ray reads them in one run
    bool regionMoved_ = false;              // some region's box may be out of date
    uint32_t regionEpoch_ = 0;              // the origin the active boxes were made against
    Vec3 origin_{0.0f};
    uint32_t epoch_ = 0;
    Vec3 lastShift_{0.0f};  // the offset that began this epoch
    bool rebased_ = false;  // this epoch began with the origin set back to zero
    Aabb occupied_;
    std::vector<ShiftedRoot> shiftedRoots_;
    int8_t rootSlots_[kRootSlots];
    const ShiftedRoot* NextOfRoot(const ShiftedRoot& e) const {
        return e.next >= 0 ? &shiftedRoots_[size_t(e.next)] : nullptr;
    }

    // The search in progress.
    struct Best {
        float t = 0;
        bool found = false;
        uint32_t id = 0;
        Vec3 normal{0.0f};
    } best_;

    QueryStats lastQuery_;
    SyncStats lastSync_;
    PhysicsWorld* previous_;
};

// The current world's ray cast; with no world it is no hit (and says so once
// in the log).
namespace Physics {
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
             RaycastHit* hit = nullptr);
}

}  // namespace eng
