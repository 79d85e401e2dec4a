#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"

namespace eng {
namespace {
PhysicsWorld* g_current = nullptr;
// A box of zero size along an axis is kept as a slab this thin, so a flat
// box still stops rays.
constexpr float kMinHalfExtent = 1e-5f;
// How far the broadphase's origin may drift before it is set back to zero,
// so shapes kept relative to it stay within a few ten-thousandths.
constexpr float kRebaseDistance = 2048.0f;

template <class T> void AdoptAwake(SceneGraph& scene) {
    std::vector<T*> found;
    scene.FindObjectsOfType<T>(found, true);
    // Awake only joins the world; running it again is how an awake collider
    // with no world finds this one.
    for (T* c : found)
        if (c->Awoken() && !c->Link().Joined()) c->Awake();
}
}  // namespace

// --- colliders

void detail::ColliderLink::Join(Component* owner, ColliderShape shape) {
    if (world_) return;
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        proxy_ = w->Add(owner, shape, this);
        world_ = w;
        node_ = owner->GetNode();
        node_->AddMoveListener(this);
    }
}

void detail::ColliderLink::Leave() {
    if (node_) node_->RemoveMoveListener(this);
    node_ = nullptr;
    pending_ = false;
    if (!world_) return;
    world_->Remove(proxy_);
    world_ = nullptr;
}

void detail::ColliderLink::MarkPending() { pending_ = world_->MarkPending(proxy_); }

void detail::ColliderLink::Rehome() { pending_ = world_->Rehome(proxy_); }

void BoxCollider::SetCenter(const Vec3& c) {
    center_ = c;
    link_.ShapeChanged();
}
void BoxCollider::SetSize(const Vec3& s) {
    size_ = s;
    link_.ShapeChanged();
}
void SphereCollider::SetCenter(const Vec3& c) {
    center_ = c;
    link_.ShapeChanged();
}
void SphereCollider::SetRadius(float r) {
    radius_ = r;
    link_.ShapeChanged();
}
void MeshCollider::SetMesh(TriangleMeshPtr mesh) {
    mesh_ = std::move(mesh);
    link_.ShapeChanged();
}

// --- the world

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : settings_(settings), grid_(settings.cellSize), previous_(g_current) {
    const size_t n = settings_.expectedColliders;
    proxies_.reserve(n);
    watch_.reserve(n);
    roots_.reserve(n);
    bounds_.reserve(n);
    stamps_.reserve(n);
    layerBits_.reserve(n);
    free_.reserve(n);
    pending_.reserve(n);
    grid_.Reserve(n, n);
    shiftedRoots_.reserve(kShiftedRootsKept);
    regions_.reserve(kMaxBoundedRoots);
    regionRoots_.reserve(kMaxBoundedRoots);
    active_.reserve(kMaxBoundedRoots);
    activeBoxes_.reserve(kMaxBoundedRoots);
    Node::AddShiftObserver(this);
    g_current = this;
    if (SceneGraph* scene = SceneGraph::Current()) {
        AdoptAwake<BoxCollider>(*scene);
        AdoptAwake<SphereCollider>(*scene);
        AdoptAwake<MeshCollider>(*scene);
    }
}

PhysicsWorld::~PhysicsWorld() {
    Node::RemoveShiftObserver(this);
    for (Region& g : regions_)
        if (g.root && objects::Resolve(g.id) == g.root) g.root->RemoveMoveListener(&g);
    for (Proxy& p : proxies_)
        if (p.link) {
            p.link->world_ = nullptr;
            p.link->pending_ = false;
        }
    if (g_current == this) g_current = previous_;
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

uint32_t PhysicsWorld::Add(Component* collider, ColliderShape shape, detail::ColliderLink* link) {
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<uint32_t>(proxies_.size());
        proxies_.emplace_back();
        watch_.emplace_back();
        roots_.push_back(nullptr);
        bounds_.emplace_back();
        stamps_.push_back(0);
        layerBits_.push_back(0);
    }
    Proxy& p = proxies_[id];
    p = Proxy{};
    p.collider = collider;
    p.link = link;
    p.node = collider->GetNode();
    p.shape = shape;
    watch_[id] = Watch{};
    watch_[id].node = p.node;
    roots_[id] = nullptr;
    bounds_[id] = Aabb::Empty();
    stamps_[id] = 0;
    layerBits_[id] = 0;
    ++liveCount_;
    link->pending_ = MarkPending(id);
    return id;
}

void PhysicsWorld::Remove(uint32_t id) {
    if (id >= proxies_.size() || !proxies_[id].collider) return;
    Watch& w = watch_[id];
    if (w.listed) {
        --listed_;
        if (!w.hidden && w.epoch != epoch_) --stale_;
    }
    if (w.hidden) --hidden_;
    if (w.pending && w.region) LeaveRegion(w.region);
    grid_.Remove(id);
    proxies_[id] = Proxy{};
    watch_[id] = Watch{};
    roots_[id] = nullptr;
    bounds_[id] = Aabb::Empty();
    free_.push_back(id);
    --liveCount_;
}

bool PhysicsWorld::MarkPending(uint32_t id) {
    Watch& w = watch_[id];
    if (w.pending) return true;
    const Node& node = *w.node;
    // Parked and not filed: a refresh would find nothing to file or take
    // off. Its next move, reshape or unparking tells the world again.
    if (!w.listed && node.Parked()) {
        roots_[id] = node.Root();
        return false;
    }
    w.pending = true;
    Enlist(id);
    return true;
}

void PhysicsWorld::Enlist(uint32_t id) {
    Watch& w = watch_[id];
    const int r = regionRoots_.empty() ? -1 : FindRegion(w.node->Root());
    if (r < 0 || regions_[size_t(r)].eager) {
        w.region = 0;
        pending_.push_back(id);
        return;
    }
    Region& g = regions_[size_t(r)];
    if (g.activeSlot < 0) {
        g.activeSlot = int32_t(active_.size());
        active_.push_back(uint32_t(r));
        activeBoxes_.push_back(g.box);
        if (g.moved || g.epoch != epoch_) regionMoved_ = true;
    }
    if (g.waiting.size() == g.waiting.capacity()) {
        // Entries that left (to the shelf, another root) stay until the list
        // is settled; a list no ray reaches for long is swept instead of grown.
        const uint16_t here = uint16_t(r + 1);
        std::erase_if(g.waiting, [&](uint32_t e) {
            const Watch& o = watch_[e];
            return !o.node || !o.pending || o.region != here;
        });
    }
    g.waiting.push_back(id);
    ++g.live;
    w.region = uint16_t(r + 1);
    ++deferred_;
    if (w.listed && !w.hidden) {
        // Its old place is passed by until it is refreshed, so it is no
        // shape a full pass would have to re-file after a shift.
        w.hidden = true;
        ++hidden_;
        if (w.epoch != epoch_) --stale_;
    }
}

void PhysicsWorld::LeaveRegion(uint16_t region) {
    --deferred_;
    // A list left with nothing live in it is no longer tested by rays.
    Region& g = regions_[region - 1u];
    if (g.live > 0 && --g.live == 0) Deactivate(g);
}

void PhysicsWorld::Unhide(Watch& w) {
    if (w.region) LeaveRegion(w.region);
    w.region = 0;
    if (!w.hidden) return;
    w.hidden = false;
    --hidden_;
    if (w.epoch != epoch_) ++stale_;
}

bool PhysicsWorld::Rehome(uint32_t id) {
    Watch& w = watch_[id];
    if (!w.pending) return MarkPending(id);
    const Node& node = *w.node;
    if (!w.listed && node.Parked()) {
        // Its entry in a list goes stale: lists skip what is no longer pending.
        Unhide(w);
        w.pending = false;
        roots_[id] = node.Root();
        return false;
    }
    const int r = regionRoots_.empty() ? -1 : FindRegion(node.Root());
    const uint16_t want = r < 0 || regions_[size_t(r)].eager ? 0 : uint16_t(r + 1);
    if (want == w.region) return true;
    Unhide(w);
    Enlist(id);
    return true;
}

int PhysicsWorld::FindRegion(const Node* top) const {
    for (size_t i = 0; i < regionRoots_.size(); ++i)
        if (regionRoots_[i] == top) return regions_[i].id == top->Id() ? int(i) : -1;
    return -1;
}

void PhysicsWorld::BoundSubtree(Node& root, const Aabb& localBox) {
    // Records of roots that are gone are taken back first: a root's address
    // may come back as a new node.
    for (uint32_t i = 0; i < regions_.size(); ++i)
        if (regions_[i].root && objects::Resolve(regions_[i].id) != regions_[i].root) DropRegion(i);
    int r = FindRegion(&root);
    const bool usable = !localBox.IsEmpty() && IsFinite(localBox.min) && IsFinite(localBox.max);
    if (!usable) {
        if (r >= 0) DropRegion(uint32_t(r));
        return;
    }
    if (r < 0) {
        for (size_t i = 0; i < regions_.size() && r < 0; ++i)
            if (!regions_[i].root) r = int(i);
        if (r < 0) {
            if (regions_.size() == kMaxBoundedRoots) return;
            regions_.emplace_back();
            regionRoots_.push_back(nullptr);
            regions_.back().waiting.reserve(1024);
            r = int(regions_.size() - 1);
        }
        Region& g = regions_[size_t(r)];
        g.world = this;
        g.root = &root;
        g.id = root.Id();
        g.eager = false;
        g.activeSlot = -1;
        g.waiting.clear();
        regionRoots_[size_t(r)] = &root;
        root.AddMoveListener(&g);
    }
    Region& g = regions_[size_t(r)];
    g.local = localBox;
    g.moved = true;
    regionMoved_ = true;
}

void PhysicsWorld::Deactivate(Region& g) {
    g.waiting.clear();
    g.live = 0;
    if (g.activeSlot < 0) return;
    const uint32_t last = active_.back();
    active_[size_t(g.activeSlot)] = last;
    activeBoxes_[size_t(g.activeSlot)] = activeBoxes_.back();
    regions_[last].activeSlot = g.activeSlot;
    active_.pop_back();
    activeBoxes_.pop_back();
    g.activeSlot = -1;
}

void PhysicsWorld::DropRegion(uint32_t r) {
    Region& g = regions_[r];
    // What still waits here (nothing, unless a root left with colliders it
    // never told of) goes to the world's own list.
    for (size_t i = 0; i < g.waiting.size(); ++i) {
        const uint32_t id = g.waiting[i];
        Watch& w = watch_[id];
        if (!w.node || !w.pending || w.region != r + 1) continue;
        Unhide(w);
        pending_.push_back(id);
    }
    Deactivate(g);
    if (objects::Resolve(g.id) == g.root) g.root->RemoveMoveListener(&g);
    g.root = nullptr;
    g.id = {};
    regionRoots_[r] = nullptr;
}

bool PhysicsWorld::UpdateRegionBox(Region& g) {
    if (objects::Resolve(g.id) != g.root) return false;
    const Mat4& m = g.root->LocalToWorld();
    const Affine world{glm::mat3(m), Vec3(m[3]) - origin_};
    Aabb box = Aabb::FromCenterExtents(world.Point((g.local.min + g.local.max) * 0.5f),
                                       world.Extents((g.local.max - g.local.min) * 0.5f));
    if (!IsFinite(box.min) || !IsFinite(box.max)) box = Aabb{Vec3(-kInfiniteDistance), Vec3(kInfiniteDistance)};
    // Rounding apart, a collider right on the border is inside: the padded
    // box is both what rays test and what colliders are held to.
    const Vec3 far = glm::max(glm::abs(box.min), glm::abs(box.max));
    const float pad = 1e-3f + 1e-5f * std::max({far.x, far.y, far.z});
    box.min -= Vec3(pad);
    box.max += Vec3(pad);
    g.box = box;
    g.epoch = epoch_;
    g.moved = false;
    return true;
}

void PhysicsWorld::CheckInside(uint32_t id, Region& g) {
    const Aabb& b = bounds_[id];
    if (b.IsEmpty() || g.eager) return;
    if (glm::all(glm::greaterThanEqual(b.min, g.box.min)) && glm::all(glm::lessThanEqual(b.max, g.box.max))) return;
    g.eager = true;
    ++brokenBounds_;
    const bool alive = objects::Resolve(g.id) == g.root;
    Log::Warning("A collider on '", proxies_[id].node->name, "' lies outside the box declared for '",
                 alive ? std::string_view(g.root->name) : std::string_view("?"),
                 "'; that root's colliders are refreshed at once from now on.");
}

void PhysicsWorld::SettleRegion(uint32_t r) {
    Region& g = regions_[r];
    bool grew = false;
    constexpr size_t kAhead = 4;
    const size_t count = g.waiting.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) Prefetch(g.waiting[i + kAhead]);
        const uint32_t id = g.waiting[i];
        const Watch& w = watch_[id];
        if (!w.node || !w.pending || w.region != r + 1) continue;
        ++lastSync_.checked;
        ++lastSync_.refreshed;
        if (Refresh(id)) ++lastSync_.refiled;
        CheckInside(id, g);
        if (w.inCells) {
            occupied_.Expand(bounds_[id]);
            grew = true;
        }
    }
    Deactivate(g);
    if (grew) grid_.SetOccupied(occupied_);
}

bool PhysicsWorld::UpdateActiveBoxes() {
    bool kept = true;
    for (size_t i = 0; i < active_.size();) {
        const uint32_t r = active_[i];
        Region& g = regions_[r];
        if ((g.moved || g.epoch != epoch_) && !UpdateRegionBox(g)) {
            DropRegion(r);
            kept = false;
            continue;
        }
        activeBoxes_[i] = g.box;
        ++i;
    }
    regionMoved_ = false;
    regionEpoch_ = epoch_;
    return kept;
}

void PhysicsWorld::SettleReachable(const Ray& ray, float maxT) {
    // What waited under a root that is gone is refreshed now.
    if ((regionMoved_ || regionEpoch_ != epoch_) && !UpdateActiveBoxes()) SyncPending();
    // Most rays are short: the box around the segment (with room for
    // rounding) turns most roots away before the slab test.
    Aabb reach{Vec3(-kInfiniteDistance), Vec3(kInfiniteDistance)};
    if (maxT < 1e6f) {
        const Vec3 end = ray.origin + ray.dir * maxT;
        const Vec3 room(1e-2f + 1e-5f * maxT);
        reach = {glm::min(ray.origin, end) - room, glm::max(ray.origin, end) + room};
    }
    float enter;
    for (size_t i = 0; i < active_.size();) {
        const Aabb& box = activeBoxes_[i];
        const bool apart = reach.max.x < box.min.x || reach.min.x > box.max.x || reach.max.z < box.min.z ||
                           reach.min.z > box.max.z || reach.max.y < box.min.y || reach.min.y > box.max.y;
        if (!apart && RayAabb(ray.origin, ray.invDir, box, 0.0f, maxT, &enter)) {
            SettleRegion(active_[i]);  // takes it out of active_
            continue;
        }
        ++i;
    }
}

bool PhysicsWorld::Refresh(uint32_t id) {
    Proxy& p = proxies_[id];
    Watch& w = watch_[id];
    const Node& node = *p.node;
    w.version = node.WorldVersion();
    roots_[id] = node.Root();  // kept by the node as parents change
    w.pending = false;
    p.link->pending_ = false;
    if (w.region) --deferred_;
    w.region = 0;
    const bool wasHidden = w.hidden;
    if (wasHidden) {
        w.hidden = false;
        --hidden_;
    }
    const uint32_t layers = LayerMask::Of(node.layer).bits;
    const bool relayered = layers != layerBits_[id];
    layerBits_[id] = layers;
    if (w.listed && !wasHidden && w.epoch != epoch_) --stale_;
    w.epoch = epoch_;
    Aabb box;
    p.valid = false;
    p.inverseReady = false;
    if (!node.Parked()) {
        const Mat4& m = node.LocalToWorld();
        Affine world{glm::mat3(m), Vec3(m[3]) - origin_};  // shapes are kept relative to the broadphase's origin
        auto flatOrBroken = [](const glm::mat3& m) {
            float det = glm::determinant(m);
            return !std::isfinite(det) || std::fabs(det) < 1e-30f;
        };
        switch (p.shape) {
            case ColliderShape::Box: {
                const auto* b = static_cast<const BoxCollider*>(p.collider);
                const Vec3 half = glm::max(glm::abs(b->Size()) * 0.5f, Vec3(kMinHalfExtent));
                p.toWorld.linear = world.linear * glm::mat3(half.x, 0, 0, 0, half.y, 0, 0, 0, half.z);
                p.toWorld.translation = world.Point(b->Center());
                p.valid = !flatOrBroken(p.toWorld.linear) && IsFinite(p.toWorld.translation);
                if (p.valid) box = Aabb::FromCenterExtents(p.toWorld.translation, p.toWorld.Extents(Vec3(1.0f)));
                break;
            }
            case ColliderShape::Sphere: {
                const auto* s = static_cast<const SphereCollider*>(p.collider);
                // The longest axis, with one root: a root keeps the order.
                const float scale = std::sqrt(std::max({glm::dot(world.linear[0], world.linear[0]),
                                                        glm::dot(world.linear[1], world.linear[1]),
                                                        glm::dot(world.linear[2], world.linear[2])}));
                p.center = world.Point(s->Center());
                p.radius = std::fabs(s->Radius()) * scale;
                p.valid = IsFinite(p.center) && std::isfinite(p.radius) && p.radius > 0;
                if (p.valid) box = Aabb::FromCenterExtents(p.center, Vec3(p.radius));
                break;
            }
            case ColliderShape::Mesh: {
                const auto* m = static_cast<const MeshCollider*>(p.collider);
                p.mesh = m->Mesh();
                p.toWorld = world;
                p.valid = p.mesh && p.mesh->TriangleCount() > 0 && !flatOrBroken(world.linear) &&
                          IsFinite(world.translation);
                if (p.valid) {
                    const Aabb& local = p.mesh->Bounds();
                    box = Aabb::FromCenterExtents(world.Point((local.min + local.max) * 0.5f),
                                                  world.Extents((local.max - local.min) * 0.5f));
                }
                break;
            }
        }
        if (p.valid && (!IsFinite(box.min) || !IsFinite(box.max))) p.valid = false;
    }
    if (!p.valid) box = Aabb::Empty();
    // Unchanged in the broadphase (a sphere that only turned, or anything
    // that moved with the origin): nothing to re-file.
    const bool empty = box.IsEmpty();
    if (empty ? !w.listed : (w.listed && !relayered && box.min == bounds_[id].min && box.max == bounds_[id].max))
        return false;
    bounds_[id] = box;
    const bool refiled = grid_.Place(id, box, layers);
    w.inCells = grid_.InCells(id);
    if (w.listed != !empty) listed_ += empty ? -1 : 1;
    w.listed = !empty;
    return refiled;
}

void PhysicsWorld::SyncPending() {
    ResolveShifts();
    lastSync_ = {};
    if (pending_.empty()) return;
    bool grew = false;
    // A refresh waits on memory: the colliders' nodes, proxies and grid
    // footprints lie scattered, so those a few places on are fetched early.
    constexpr size_t kAhead = 4;
    const size_t count = pending_.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) Prefetch(pending_[i + kAhead]);
        const uint32_t id = pending_[i];
        // Removed, refreshed since, or moved on to a bounded root's list.
        if (!watch_[id].node || !watch_[id].pending || watch_[id].region) continue;
        ++lastSync_.checked;
        ++lastSync_.refreshed;
        if (Refresh(id)) ++lastSync_.refiled;
        if (watch_[id].inCells) {
            occupied_.Expand(bounds_[id]);
            grew = true;
        }
    }
    pending_.clear();
    if (grew) grid_.SetOccupied(occupied_);
}

void PhysicsWorld::Prefetch(uint32_t id) const {
    const char* node = reinterpret_cast<const char*>(watch_[id].node);
    if (!node) return;
    for (int line = 0; line < 4; ++line) __builtin_prefetch(node + 64 * line);
    const char* proxy = reinterpret_cast<const char*>(&proxies_[id]);
    __builtin_prefetch(proxy);
    __builtin_prefetch(proxy + 64);
    grid_.Prefetch(id);
}

void PhysicsWorld::Sync() {
    ResolveShifts();
    lastSync_ = {};
    lastSync_.fullPass = true;
    // Waiting colliders are held to their root's box as they are refreshed.
    UpdateActiveBoxes();
    Aabb occupied;
    const uint32_t n = static_cast<uint32_t>(watch_.size());
    for (uint32_t id = 0; id < n; ++id) {
        Watch& w = watch_[id];
        if (!w.node) continue;
        ++lastSync_.checked;
        // After an origin shift, what is listed but did not move with it
        // is in the wrong cells.
        if (w.pending || w.node->WorldVersion() != w.version || (w.listed && w.epoch != epoch_)) {
            const uint16_t region = w.pending ? w.region : 0;
            if (Refresh(id)) ++lastSync_.refiled;
            ++lastSync_.refreshed;
            if (region) CheckInside(id, regions_[region - 1u]);
        }
        if (w.inCells) occupied.Expand(bounds_[id]);
    }
    while (!active_.empty()) Deactivate(regions_[active_.back()]);
    pending_.clear();
    stale_ = 0;
    occupied_ = occupied;
    grid_.SetOccupied(occupied_);
    if (const FrameClock* c = FrameClock::Current())
        synced_ = TimeKey{c, c->frameCount, c->fixedTime, c->inPhysicsStep};
    else
        synced_ = TimeKey{};
    everSynced_ = true;
    shifted_ = false;
}

void PhysicsWorld::ShiftOrigin(const Vec3& offset) {
    if (!IsFinite(offset)) return;
    origin_ += Vec3(offset.x, 0.0f, offset.z);
    rebased_ = std::fabs(origin_.x) > kRebaseDistance || std::fabs(origin_.z) > kRebaseDistance;
    if (rebased_) origin_ = Vec3(0.0f);
    lastShift_ = Vec3(offset.x, 0.0f, offset.z);
    ++epoch_;
    stale_ = listed_ - hidden_;  // every listed shape was kept against the last origin
    shifted_ = true;
}

void PhysicsWorld::SubtreeShifted(const Node& root, const Vec3& offset) {
    // Its shapes, kept relative to the last origin, hold against this one
    // when the subtree moved by just this shift.
    const bool withOrigin = !rebased_ && offset == lastShift_ && epoch_ > 0;
    if (!regionRoots_.empty())
        if (const int r = FindRegion(&root); r >= 0) {
            regions_[size_t(r)].moved = true;
            regionMoved_ = true;
        }
    if (shiftedRoots_.size() == kShiftedRootsKept) ResolveShifts();
    shiftedRoots_.push_back({&root, epoch_, withOrigin, false, -1});
}

void PhysicsWorld::Retire(const Node& root) {
    if (shiftedRoots_.size() == kShiftedRootsKept) ResolveShifts();
    shiftedRoots_.push_back({&root, epoch_, false, true, -1});
}

void PhysicsWorld::ResolveShifts() {
    if (shiftedRoots_.empty()) return;
    static_assert(kShiftedRootsKept * 2 <= kRootSlots && kShiftedRootsKept < 128);
    auto slotOf = [](const Node* root) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(root)) >> 6) * 0x9E3779B97F4A7C15ull >> 58);  // 0..63
    };
    // Each root's entries chained in the order they came.
    std::fill(std::begin(rootSlots_), std::end(rootSlots_), int8_t(-1));
    for (size_t i = 0; i < shiftedRoots_.size(); ++i) {
        ShiftedRoot& e = shiftedRoots_[i];
        e.next = -1;
        size_t slot = slotOf(e.root);
        while (rootSlots_[slot] >= 0 && shiftedRoots_[size_t(rootSlots_[slot])].root != e.root)
            slot = (slot + 1) & (kRootSlots - 1);
        if (rootSlots_[slot] < 0) {
            rootSlots_[slot] = int8_t(i);
            continue;
        }
        ShiftedRoot* last = &shiftedRoots_[size_t(rootSlots_[slot])];
        while (last->next >= 0) last = &shiftedRoots_[size_t(last->next)];
        last->next = int8_t(i);
    }
    auto firstOf = [&](const Node* root) -> const ShiftedRoot* {
        for (size_t slot = slotOf(root);; slot = (slot + 1) & (kRootSlots - 1)) {
            if (rootSlots_[slot] < 0) return nullptr;
            const ShiftedRoot& e = shiftedRoots_[size_t(rootSlots_[slot])];
            if (e.root == root) return &e;
        }
    };
    const uint32_t n = static_cast<uint32_t>(watch_.size());
    // Colliders filed one after another mostly share a root.
    const Node* lastRoot = nullptr;
    const ShiftedRoot* lastFirst = nullptr;
    for (uint32_t id = 0; id < n; ++id) {
        // The roots alone are read for every collider; most are not shifted.
        const Node* root = roots_[id];
        if (root != lastRoot) {
            lastRoot = root;
            lastFirst = root ? firstOf(root) : nullptr;
        }
        const ShiftedRoot* first = lastFirst;
        if (!first) continue;
        Watch& w = watch_[id];
        // A pending collider is refreshed anyway. One that is not has a node
        // that stayed clean since its refresh (turning dirty would have told
        // it), so each shift of its root moved it and grew its version by one.
        if (!w.node || w.pending) continue;
        // Listed shapes kept against another origin than the current one
        // are what a full pass would re-file.
        auto keepAgainst = [&](uint32_t epoch) {
            if (w.listed && w.epoch != epoch_) --stale_;
            if (w.listed && epoch != epoch_) ++stale_;
            w.epoch = epoch;
        };
        bool retired = false;
        for (const ShiftedRoot* r = first; r && !w.pending; r = NextOfRoot(*r)) {
            if (r->retired) {
                // Left where it is in the grid, out of every ray; its next
                // move refreshes it whole.
                retired = true;
                proxies_[id].valid = false;
                keepAgainst(epoch_);
            } else if (retired || (r->withOrigin && w.epoch + 1 == r->epoch)) {
                ++w.version;
                if (!retired) keepAgainst(r->epoch);
            } else {
                proxies_[id].link->pending_ = MarkPending(id);
            }
        }
    }
    shiftedRoots_.clear();
}

void PhysicsWorld::SyncIfNeeded() {
    switch (settings_.syncMode) {
        case SyncMode::EveryQuery:
            Sync();
            return;
        case SyncMode::Manual:
            SyncPending();
            if (shifted_ && stale_ > 0) Sync();
            return;
        case SyncMode::PerTimeStep: {
            const FrameClock* c = FrameClock::Current();
            // Moved colliders told the world when they turned dirty, so after
            // the first full pass only those are refreshed; after a shift,
            // a full pass only while some listed shape did not move with it.
            if (!c || !everSynced_) {
                Sync();
                return;
            }
            SyncPending();
            if (shifted_ && stale_ > 0) Sync();
            return;
        }
    }
}

bool PhysicsWorld::Narrow(Proxy& p, const Ray& ray, float maxT, float* t, Vec3* normal) {
    if (p.shape == ColliderShape::Sphere) {
        if (!RaySphere(ray.origin, ray.dir, p.center, p.radius, maxT, t)) return false;
        *normal = (ray.origin + ray.dir * *t - p.center) / p.radius;
        *normal = glm::normalize(*normal);
        return true;
    }
    if (!p.inverseReady) {
        if (!p.toWorld.Inverse(&p.toShape)) {
            p.valid = false;
            return false;
        }
        p.inverseReady = true;
    }
    // Shapes are tested in their own space; an affine map keeps t, so the
    // hit distance needs no conversion. Normals go back by the inverse
    // transpose, which stays right under non-uniform scale.
    const Vec3 o = p.toShape.Point(ray.origin);
    const Vec3 d = p.toShape.Direction(ray.dir);
    Vec3 local(0.0f);
    if (p.shape == ColliderShape::Box) {
        int axis;
        float sign;
        if (!RayUnitCube(o, d, maxT, t, &axis, &sign)) return false;
        local[axis] = sign;
    } else {
        if (!p.mesh->Raycast(o, d, maxT, t, &local)) return false;
    }
    Vec3 n = glm::transpose(p.toShape.linear) * local;
    if (glm::dot(n, ray.dir) > 0) n = -n;
    const float len = glm::length(n);
    if (!(len > 0) || !std::isfinite(len)) return false;
    *normal = n / len;
    return true;
}

void PhysicsWorld::Consider(uint32_t id, const Ray& ray, LayerMask mask) {
    // A proxy listed in several cells the ray crosses is tested once.
    if (stamps_[id] == stamp_) return;
    stamps_[id] = stamp_;
    Proxy& p = proxies_[id];
    const Node* node = p.node;
    // Still pending here: it waits under a bounded root the ray cannot
    // reach, and this is its old place.
    if (!p.valid || watch_[id].pending || !mask.Contains(node->layer) || !p.collider->enabled || node->IsTemplate() ||
        !node->ActiveInHierarchy())
        return;
    ++lastQuery_.shapeTests;
    float t;
    Vec3 normal;
    if (!Narrow(p, ray, best_.t, &t, &normal)) return;
    if (t < best_.t || (!best_.found && t <= best_.t)) best_ = Best{t, true, id, normal};
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           RaycastHit* hit) {
    lastQuery_ = {};
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || maxDistance < 0) return false;
    // Scaled first so that a huge direction does not overflow its length.
    const float scale = std::max({std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z)});
    if (!(scale > 0) || mask.bits == 0) return false;
    Vec3 dir = direction / scale;
    dir /= glm::length(dir);

    SyncIfNeeded();
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        stamp_ = 1;
    }
    const Ray ray(origin - origin_, dir);
    if (!active_.empty()) SettleReachable(ray, maxDistance);
    best_ = Best{maxDistance, false, 0, Vec3(0.0f)};
    float enter;
    // The layers each collider had when it was last placed turn away whole
    // cells and most of the rest (the floors under a level ray) before any
    // box test; Consider still reads the node's own layer.
    for (uint32_t id : grid_.LargeProxies()) {
        if (!(layerBits_[id] & mask.bits)) continue;
        ++lastQuery_.candidates;
        if (RayAabb(ray.origin, ray.invDir, bounds_[id], 0.0f, best_.t, &enter)) Consider(id, ray, mask);
    }
    lastQuery_.cells = grid_.WalkRay(ray, maxDistance, best_.t, mask.bits, [&](const SpatialGrid::Entry* e, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (!(e[i].layers & mask.bits)) continue;
            ++lastQuery_.candidates;
            if (RayAabb(ray.origin, ray.invDir, e[i].box, 0.0f, best_.t, &enter)) Consider(e[i].id, ray, mask);
        }
    });
    if (!best_.found) return false;
    if (hit) {
        const Proxy& p = proxies_[best_.id];
        hit->point = origin + dir * best_.t;
        hit->normal = best_.normal;
        hit->distance = best_.t;
        hit->node = p.node;
        hit->collider = p.collider;
        hit->shape = p.shape;
        hit->tag = p.node->tag;
    }
    return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                      RaycastHit* hit) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) return w->Raycast(origin, direction, maxDistance, mask, hit);
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::Warning("Physics::Raycast found no physics world and hits nothing. Create an eng::PhysicsWorld first.");
    }
    return false;
}

}  // namespace eng
