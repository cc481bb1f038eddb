/*
 * Keeps one process-wide copy of the latest published counts, replaced whole each time.
 */
#include "engine/render/RenderStats.h"

namespace engine {

namespace {
RenderStats g_lastFrame;
}

const RenderStats& RenderStats::lastFrame() {
  return g_lastFrame;
}

void RenderStats::Publish(const RenderStats& stats) {
  g_lastFrame = stats;
}

}  // namespace engine
