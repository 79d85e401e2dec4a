#pragma once
// Counts calls to the global operator new in this process, so a test or a
// benchmark can hold a hot path at zero allocations after warm-up.
#include <cstdint>

namespace tw_test {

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
