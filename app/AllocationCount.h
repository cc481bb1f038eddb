#pragma once
// Heap allocations of the whole process, counted at the malloc level (app/AllocationCount.cpp).

#include <cstdint>

namespace beltway {

using AllocationCounter = uint64_t (*)();

// The process's allocation count reader, or nullptr where allocations cannot be counted.
AllocationCounter BenchAllocationCounter();

}  // namespace beltway
