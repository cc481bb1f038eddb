/*
 * Holds the one pointer to the running engine's state; installing swaps it and hands back the old
 * one for the caller to restore.
 */
#include "engine/core/detail/Runtime.h"

#include <stdexcept>

namespace engine::detail {

namespace {
Runtime* g_runtime = nullptr;
}  // namespace

[[gnu::hot]] Runtime& CurrentRuntime() {
  if (!g_runtime) throw std::logic_error("no engine is running");
  return *g_runtime;
}

Runtime* InstallRuntime(Runtime* runtime) {
  Runtime* previous = g_runtime;
  g_runtime = runtime;
  return previous;
}

}  // namespace engine::detail
