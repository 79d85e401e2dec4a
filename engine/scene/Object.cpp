/*
 * Gives an Object a table slot and a fresh serial on construction and clears the slot on
 * destruction, so Resolve finds it only while slot and id hold the same serial.
 */
#include "engine/scene/Object.h"

namespace eng {
const std::vector<objects::detail::Slot>* objects::detail::g_table = nullptr;

namespace {
using Slot = objects::detail::Slot;
// Function-local statics so objects made during static start-up work too.
std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1);  // index 0 stays null
    // Points at the vector itself, not its elements, so it stays valid when push_back moves the
    // storage.
    objects::detail::g_table = &slots;
    return slots;
}
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
uint32_t g_nextSerial = 1;
size_t g_live = 0;

ObjectId Register(Object* o) {
    auto& slots = Slots();
    auto& free = FreeSlots();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    uint32_t serial = g_nextSerial++;
    // After 0xFFFFFFFF the counter wraps to 0, which means "no object" in an id, so 0 is skipped.
    if (g_nextSerial == 0) g_nextSerial = 1;
    slots[index] = {o, serial};
    ++g_live;
    return {index, serial};
}

void Unregister(ObjectId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size() || slots[id.index].serial != id.serial) return;
    // With the serial cleared, an old id {5, 9} stops matching slot 5, also once that slot is
    // reused with serial 12.
    slots[id.index] = {};
    FreeSlots().push_back(id.index);
    --g_live;
}
}  // namespace

Object::Object() : id_(Register(this)) {}
Object::Object(const Object&) : id_(Register(this)) {}
Object& Object::operator=(const Object&) { return *this; }
Object::~Object() { Unregister(id_); }

size_t objects::LiveCount() { return g_live; }

}  // namespace eng
