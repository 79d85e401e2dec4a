/*
 * Builds tweens of a node's scale, position or rotation, and of any float reached through a getter
 * and setter. Each factory picks an accessor pair and a lane count and passes them to the current
 * TweenManager, which calls the pair back later with the target. With no manager or no target the
 * result is an empty handle, on which calls do nothing.
 */
#include <vector>

#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace eng::tween {
namespace {

// The cast is unchecked, so these accessors may only be paired with a Node target, as the
// factories below do.
Node* AsNode(Object* o) { return static_cast<Node*>(o); }

TweenValue GetLocalScale(Object* o, intptr_t) { return AsNode(o)->LocalScale(); }
void SetLocalScale(Object* o, intptr_t, const TweenValue& v) { AsNode(o)->SetLocalScale(v.V3()); }
TweenValue GetLocalPosition(Object* o, intptr_t) { return AsNode(o)->LocalPosition(); }
void SetLocalPosition(Object* o, intptr_t, const TweenValue& v) { AsNode(o)->SetLocalPosition(v.V3()); }
TweenValue GetPosition(Object* o, intptr_t) { return AsNode(o)->Position(); }
void SetPosition(Object* o, intptr_t, const TweenValue& v) { AsNode(o)->SetPosition(v.V3()); }

TweenValue GetY(Object* o, intptr_t) { return AsNode(o)->Position().y; }
// The position is read anew for each write, so x and z keep whatever else has moved them since the
// last step.
void SetY(Object* o, intptr_t, const TweenValue& v) {
    Vec3 p = AsNode(o)->Position();
    p.y = v.F();
    AsNode(o)->SetPosition(p);
}
TweenValue GetLocalY(Object* o, intptr_t) { return AsNode(o)->LocalPosition().y; }
void SetLocalY(Object* o, intptr_t, const TweenValue& v) {
    Vec3 p = AsNode(o)->LocalPosition();
    p.y = v.F();
    AsNode(o)->SetLocalPosition(p);
}

// Lanes hold x, y, z, w, while the Quat constructor takes w first; SetRotation reorders them.
TweenValue GetRotation(Object* o, intptr_t) {
    Quat q = AsNode(o)->Rotation();
    return Vec4(q.x, q.y, q.z, q.w);
}
void SetRotation(Object* o, intptr_t, const TweenValue& v) {
    // Normalised so that rounding in blended or repeatedly multiplied rotations does not reach the
    // node.
    AsNode(o)->SetRotation(glm::normalize(Quat(v.v[3], v.v[0], v.v[1], v.v[2])));
}

// Float tweens name their getter/setter pair by its index in this table; the
// pairs are fixed call sites, so it stays a handful long and only grows the
// first time a pair is used.
struct FloatAccessors {
    float (*get)(Object*);
    void (*set)(Object*, float);
};
std::vector<FloatAccessors>& FloatTable() {
    static std::vector<FloatAccessors> table;
    return table;
}
// Gives the same index for the same pair: a first pair gets 0, another gets 1, and the first again
// gets 0. Entries are never removed or reordered, because live tweens keep the index as their
// context.
intptr_t FloatIndex(float (*get)(Object*), void (*set)(Object*, float)) {
    auto& table = FloatTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].get == get && table[i].set == set) return static_cast<intptr_t>(i);
    table.push_back({get, set});
    return static_cast<intptr_t>(table.size() - 1);
}
TweenValue GetFloat(Object* o, intptr_t i) { return FloatTable()[static_cast<size_t>(i)].get(o); }
void SetFloat(Object* o, intptr_t i, const TweenValue& v) { FloatTable()[static_cast<size_t>(i)].set(o, v.F()); }

// The node flag makes the manager hold the tween, its delay included, while the node is parked.
// The lane count tells a restart how many components to compare with the last value written.
Tween NodeTo(Node* node, TweenAccess access, const TweenValue& end, float duration, int lanes) {
    access.node = true;
    TweenManager* m = TweenManager::Current();
    if (!m || !node) return {};
    return m->To(node, access, end, duration, lanes);
}

Tween NodePunch(Node* node, TweenAccess access, Vec3 punch, float duration, int vibrato, float elasticity) {
    access.node = true;
    TweenManager* m = TweenManager::Current();
    if (!m || !node) return {};
    return m->Punch(node, access, punch, duration, 3, vibrato, elasticity);
}

}  // namespace

Tween PunchScale(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
    return NodePunch(node, {&GetLocalScale, &SetLocalScale}, punch, duration, vibrato, elasticity);
}

Tween PunchPosition(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
    return NodePunch(node, {&GetLocalPosition, &SetLocalPosition}, punch, duration, vibrato, elasticity);
}

Tween Scale(Node* node, Vec3 end, float duration) {
    return NodeTo(node, {&GetLocalScale, &SetLocalScale}, end, duration, 3);
}

Tween Move(Node* node, Vec3 end, float duration) { return NodeTo(node, {&GetPosition, &SetPosition}, end, duration, 3); }

Tween LocalMove(Node* node, Vec3 end, float duration) {
    return NodeTo(node, {&GetLocalPosition, &SetLocalPosition}, end, duration, 3);
}

Tween MoveY(Node* node, float endY, float duration) { return NodeTo(node, {&GetY, &SetY}, endY, duration, 1); }

Tween LocalMoveY(Node* node, float endY, float duration) {
    return NodeTo(node, {&GetLocalY, &SetLocalY}, endY, duration, 1);
}

// The rotation flag makes the manager blend along the arc between the two rotations instead of
// lane by lane.
Tween Rotate(Node* node, Quat end, float duration) {
    TweenAccess access{&GetRotation, &SetRotation};
    access.rotation = true;
    return NodeTo(node, access, Vec4(end.x, end.y, end.z, end.w), duration, 4);
}

// Goes straight to the manager without setting the node flag. A missing getter or setter is turned
// away before FloatIndex, so no such pair enters the table.
Tween Float(Object* target, float (*get)(Object*), void (*set)(Object*, float), float end, float duration) {
    TweenManager* m = TweenManager::Current();
    if (!m || !target || !get || !set) return {};
    TweenAccess access{&GetFloat, &SetFloat, FloatIndex(get, set)};
    return m->To(target, access, end, duration, 1);
}

// Returns how many tweens were ended, 0 without a manager.
int Kill(const Object* target, bool complete) {
    TweenManager* m = TweenManager::Current();
    return m ? m->Kill(target, complete) : 0;
}

}  // namespace eng::tween
