#pragma once
// Heap allocations of the whole process, counted at the malloc level (app/AllocationCount.cpp).

#include <cstdint>

namespace beltway {

using AllocationCounter = uint64_t (*)();

// The process's allocation count reader, or nullptr where allocations cannot be counted.
AllocationCounter BenchAllocationCounter();

// Installs `hook`, called after every counted allocation (any thread, from inside the allocator:
// it must not allocate without a guard of its own); nullptr removes it. Answers false where
// allocations cannot be counted.
bool SetAllocationHook(void (*hook)());

}  // namespace beltway
