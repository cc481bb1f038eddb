// The allocation trace where call stacks cannot be taken (the browser build: no execinfo, and its
// malloc is not counted): never armed, and Print says so.

#include "app/AllocationTrace.h"

namespace beltway {

bool AllocationTrace::Available() { return false; }
void AllocationTrace::Arm(const engine::FrameProfile&, engine::FramePhase) {}
void AllocationTrace::NextFrame() {}
void AllocationTrace::Disarm() {}
uint64_t AllocationTrace::recorded() const { return 0; }

void AllocationTrace::Print(std::FILE* out, const std::string& title) {
  std::fprintf(out, "%s: allocations are not counted in this build\n", title.c_str());
}

}  // namespace beltway
