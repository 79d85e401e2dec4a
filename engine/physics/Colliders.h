#pragma once
// The collider components: a box, a sphere or a shared triangle mesh on a
// node. A collider is hit only while it is enabled, its node is active in the
// hierarchy and the node is no template; the node's layer and tag are read at
// query time. The node's world transform (parents included) places the
// shape: a box under a rotated node is an oriented box, a sphere takes the
// largest scale of its node as the scale of its radius.
//
// A collider on a parked node (Node::SetParked) is out of the world: rays
// pass it by and the broadphase does not list it.
//
// A collider under a top-level node the world knows as bounded
// (PhysicsWorld::BoundSubtree) must stay inside that node's box.
//
// A collider joins the current PhysicsWorld when it wakes and leaves it when
// it is destroyed, so one removed (or on a removed node) is hit until the
// removal happens at the end of the frame. Shape setters tell the world, so
// a changed shape is seen by the next query.
#include <cstdint>
#include <memory>

#include "engine/physics/TriangleMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace eng {

class PhysicsWorld;

enum class ColliderShape : uint8_t { Box, Sphere, Mesh };

namespace detail {
// A collider's place in a physics world. A copy (a template being copied)
// starts outside every world; the copy joins on its own Awake.
class ColliderLink final : public MoveListener {
public:
    ColliderLink() = default;
    ColliderLink(const ColliderLink&) : MoveListener() {}
    ColliderLink& operator=(const ColliderLink&) { return *this; }
    ~ColliderLink() { Leave(); }
    void NodeMoved() override { ShapeChanged(); }

    void Join(Component* owner, ColliderShape shape);
    void Leave();
    // A node that moves again before the world has looked costs only this
    // test: the world clears the flag when it refreshes the shape.
    void ShapeChanged() {
        if (!pending_ && world_) MarkPending();
    }
    // The node changed parent, activity or parking: a collider that already
    // waits for a refresh may now wait under another root.
    void HierarchyChanged() {
        if (!world_) return;
        if (!pending_) MarkPending();
        else Rehome();
    }
    bool Joined() const { return world_ != nullptr; }
    PhysicsWorld* World() const { return world_; }

private:
    friend class eng::PhysicsWorld;
    void MarkPending();
    void Rehome();
    PhysicsWorld* world_ = nullptr;
    Node* node_ = nullptr;  // listened to while joined
    uint32_t proxy_ = 0;
    bool pending_ = false;  // the world's own pending flag for this collider, mirrored
};
}  // namespace detail

class BoxCollider final : public ComponentOf<BoxCollider> {
public:
    BoxCollider() = default;
    explicit BoxCollider(const Vec3& size, const Vec3& center = Vec3(0.0f)) : center_(center), size_(size) {}

    const Vec3& Center() const { return center_; }
    const Vec3& Size() const { return size_; }
    void SetCenter(const Vec3& c);
    // Negative sizes count as their magnitude; a zero size is a thin slab.
    void SetSize(const Vec3& s);

    void Awake() override { link_.Join(this, ColliderShape::Box); }
    void OnDestroy() override { link_.Leave(); }
    void OnHierarchyChanged() override { link_.HierarchyChanged(); }
    const detail::ColliderLink& Link() const { return link_; }

private:
    Vec3 center_{0.0f};
    Vec3 size_{1.0f};
    detail::ColliderLink link_;
};

class SphereCollider final : public ComponentOf<SphereCollider> {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius, const Vec3& center = Vec3(0.0f)) : center_(center), radius_(radius) {}

    const Vec3& Center() const { return center_; }
    float Radius() const { return radius_; }
    void SetCenter(const Vec3& c);
    void SetRadius(float r);

    void Awake() override { link_.Join(this, ColliderShape::Sphere); }
    void OnDestroy() override { link_.Leave(); }
    void OnHierarchyChanged() override { link_.HierarchyChanged(); }
    const detail::ColliderLink& Link() const { return link_; }

private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
    detail::ColliderLink link_;
};

class MeshCollider final : public ComponentOf<MeshCollider> {
public:
    MeshCollider() = default;
    explicit MeshCollider(TriangleMeshPtr mesh) : mesh_(std::move(mesh)) {}

    // May be null: a collider without a mesh is never hit.
    const TriangleMeshPtr& Mesh() const { return mesh_; }
    void SetMesh(TriangleMeshPtr mesh);

    void Awake() override { link_.Join(this, ColliderShape::Mesh); }
    void OnDestroy() override { link_.Leave(); }
    void OnHierarchyChanged() override { link_.HierarchyChanged(); }
    const detail::ColliderLink& Link() const { return link_; }

private:
    TriangleMeshPtr mesh_;
    detail::ColliderLink link_;
};

}  // namespace eng
