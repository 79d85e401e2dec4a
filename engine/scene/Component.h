#pragma once
// The component base: behaviour and data attached to a node. The scene calls
// the lifecycle hooks: Awake when the component is created (or when its node
// first becomes active), Start once before its first frame tick, Update every
// frame tick, FixedUpdate every physics step, LateUpdate after the frame's
// updates, OnDestroy when it is removed. Derive through ComponentOf<T>, which
// supplies the copy used by object templates and tells the scene which hooks
// the type really has, so idle components cost nothing per frame.
#include <memory>
#include <type_traits>

#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"

namespace eng {

class Node;
class CloneMap;

enum ComponentHook : uint8_t {
    kHookUpdate = 1,
    kHookFixedUpdate = 2,
    kHookLateUpdate = 4,
    kHookStart = 8,
};

class Component : public Object {
public:
    ~Component() override;

    Node* GetNode() const { return node_; }
    Node& node() const { return *node_; }
    bool enabled = true;
    // Enabled and on a node active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    // The node (or an ancestor) changed parent, or its activity or parking
    // in the hierarchy changed. Called on awake and sleeping components alike.
    virtual void OnHierarchyChanged() {}

    // A copy of this component for a copied node (templates are copied whole).
    virtual std::unique_ptr<Component> Clone() const = 0;
    // After a whole tree was copied: point references that led into the
    // original tree at the matching objects of the copy.
    virtual void RemapReferences(const CloneMap&) {}

    // Timed routines owned by this component; they stop when it is removed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    uint8_t Hooks() const { return hooks_; }
    // Identifies the component's own class, so a lookup by exact type needs
    // no dynamic_cast (which costs a string compare per call here).
    const void* ExactType() const { return exactType_; }
    bool Awoken() const { return awoken_; }
    bool Started() const { return started_; }

protected:
    Component() = default;
    Component(const Component& o) : Object(o), enabled(o.enabled), hooks_(o.hooks_) {}
    uint8_t hooks_ = 0;
    const void* exactType_ = nullptr;

private:
    friend class Node;
    friend class SceneGraph;
    Node* node_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool registered_ = false;
    bool destroyed_ = false;  // OnDestroy has run
    bool ranRoutines_ = false;  // one was started: stopping them has something to look for
};

template <class T> class ComponentOf : public Component {
public:
    static const void* TypeKey() {
        static const char key = 0;
        return &key;
    }
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }

protected:
    ComponentOf() {
        hooks_ = HooksOf();
        exactType_ = TypeKey();
    }
    ComponentOf(const ComponentOf& o) : Component(o) { exactType_ = TypeKey(); }

private:
    // A type that declares its own hook names it with its own class type.
    static constexpr uint8_t HooksOf() {
        uint8_t h = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= kHookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) h |= kHookStart;
        return h;
    }
};

}  // namespace eng
