#pragma once
// RenderStats: what the window's renderer drew in its last frame, for the debug panel and
// benchmarks. Headless runs draw nothing, so every count stays 0 there.
//
// A draw call is one GL draw command; an instanced draw of many objects counts once. Triangles
// count every triangle submitted (instances times the mesh's triangles), culled or not.
// Main thread only.

#include <cstdint>

namespace engine {

struct RenderStats {
  int drawCalls = 0;          ///< all of them: the shadow map, the scene, particles, screen UI
  int shadowDrawCalls = 0;    ///< of drawCalls: into the shadow map
  int sceneDrawCalls = 0;     ///< of drawCalls: meshes seen by the camera
  int particleDrawCalls = 0;  ///< of drawCalls: particles
  int uiDrawCalls = 0;        ///< of drawCalls: screen canvases and the immediate-mode GUI
  int64_t triangles = 0;      ///< all of them, over every pass
  int meshesDrawn = 0;        ///< renderers the camera pass drew (instances, not calls)
  int particlesDrawn = 0;

  // The last frame the renderer finished (all zero before the first).
  static const RenderStats& lastFrame();
  // Called by the renderer at the end of each frame.
  static void Publish(const RenderStats& stats);
};

}  // namespace engine
