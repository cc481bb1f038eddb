#pragma once
// Liveness of engine objects, as a slot and a generation: what Ref<T> (engine/scene/Ref.h) and the
// lists that outlive their entries' owners (ListenerList.h) test. The slot table itself belongs to
// engine/scene/Object; it lives here so that code below the scene can ask the question too.
// Main thread only.

#include <cstdint>

namespace engine::liveness {
namespace detail {
// The slot table's generations as IsAlive reads them (kept up to date by Object). Constant-
// initialised, so objects made during static initialisation are safe.
struct Generations {
  const uint32_t* data = nullptr;
  uint32_t size = 0;
};
extern Generations g_generations;
}  // namespace detail

// True when the object that held `slot` at `generation` is still alive. Inline: every Ref test and
// every tween update asks it.
inline bool IsAlive(uint32_t slot, uint32_t generation) {
  const detail::Generations& g = detail::g_generations;
  return slot < g.size && g.data[slot] == generation;
}
}  // namespace engine::liveness
