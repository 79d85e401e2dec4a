#pragma once
// A process-wide id for a mesh or texture, so an uploaded GPU copy can tell
// its source from a new object that happens to reuse the freed address. A
// copy is a new object and draws a new id.
#include <atomic>
#include <cstdint>

namespace eng {

class ContentId {
public:
    ContentId() : value_(Next()) {}
    ContentId(const ContentId&) : value_(Next()) {}
    ContentId& operator=(const ContentId&) { return *this; }
    uint64_t Value() const { return value_; }

private:
    static uint64_t Next() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }
    uint64_t value_;
};

}  // namespace eng
