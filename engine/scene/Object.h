#pragma once
// Identity for everything that can be removed from a scene (nodes and
// components): a slot index plus a serial that is never reused in the
// process. Ref<T> holds those two numbers, so a reference to a removed
// object reads as absent by construction instead of dangling.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct ObjectId {
    uint32_t index = 0;
    uint32_t serial = 0;
    explicit operator bool() const { return serial != 0; }
    bool operator==(const ObjectId&) const = default;
    uint64_t Key() const { return (uint64_t(serial) << 32) | index; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&);             // a copy is a new object with its own id
    Object& operator=(const Object&);  // keeps this object's id
    ObjectId Id() const { return id_; }
    // True from the moment removal was asked until it happens at frame end.
    bool PendingRemoval() const { return pendingRemoval_; }

protected:
    friend class SceneGraph;
    bool pendingRemoval_ = false;

private:
    ObjectId id_;
};

// The process-wide table of live objects. Resolve is inline: every Ref::Get
// goes through it, many times a frame.
namespace objects {
namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t serial = 0;
};
// Set when the first object registers; null until then.
extern const std::vector<Slot>* g_table;
}  // namespace detail
inline Object* Resolve(ObjectId id) {
    const std::vector<detail::Slot>* table = detail::g_table;
    if (id.serial == 0 || !table || id.index >= table->size()) return nullptr;
    const detail::Slot& s = (*table)[id.index];
    return s.serial == id.serial ? s.object : nullptr;
}
size_t LiveCount();
}  // namespace objects

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? static_cast<const Object*>(p)->Id() : ObjectId{}) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(o.Get()) {}

    T* Get() const { return static_cast<T*>(objects::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

private:
    ObjectId id_;
};

}  // namespace eng
