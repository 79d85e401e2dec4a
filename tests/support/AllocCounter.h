#pragma once
// Counts calls to the global operator new, per thread, so a test or a
// benchmark can hold a hot path at zero allocations after warm-up. Only the
// calling thread's allocations count: the store's writer thread formats and
// writes a save while a frame runs, and that is not the frame's allocation.
#include <cstdint>

namespace tw_test {

// Allocations made so far by the calling thread.
uint64_t AllocationCount();

// Allocations made between construction and Count().
class AllocationScope {
public:
    AllocationScope() : start_(AllocationCount()) {}
    uint64_t Count() const { return AllocationCount() - start_; }

private:
    uint64_t start_;
};

}  // namespace tw_test
