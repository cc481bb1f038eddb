#pragma once
// Bullet's memory, from the engine's own size-class pool (internal to the physics layer).
//
// Bullet allocates with malloc whenever a pair of shapes starts touching (collision algorithms,
// their pair caches and manifold arrays), whenever a body joins the broadphase, and so on. Routed
// through btAlignedAllocSetCustom into free lists of 16-byte size classes up to 1 KiB, carved
// from 64 KiB slabs, those blocks are recycled: once play has reached its high-water mark, Bullet
// reaches the general allocator no more. Larger blocks go to malloc. Blocks from before the pool
// was installed are recognised by address and handed back to free. The slabs live as long as the
// process. Any thread (one lock).

#include <cstddef>
#include <span>

namespace engine::detail {

// Installs the pool as Bullet's allocator; later calls do nothing.
void InstallBulletMemory();

// Objects of `objectSize` bytes Bullet will make with its aligned allocation, `count` of them.
struct BulletBlocks {
  std::size_t objectSize = 0;
  std::size_t count = 0;
};

// Called at a scene's load. Gives every size class that has no free block a small slab (4 KiB each,
// 256 KiB in all), so the first blocks of a size Bullet asks for in play come without a call to
// malloc, and carves slabs until the pool holds `needs` free (summed per size class): the objects
// the scene's bodies and colliders will be placed with.
void PrepareBulletMemory(std::span<const BulletBlocks> needs = {});

}  // namespace engine::detail
