#pragma once
// WindowSystem: the engine's window — SDL2 window, OpenGL renderer, input and frame pacing — as a
// subsystem whose render pass draws each frame (engine/gl/GlRenderer.h).
//
// A windowed frame loop:
//   WindowSystem* window = WindowSystem::Open(engine);   // nullptr: no display, run headless
//   while (window->PumpEvents()) {                       // SDL events -> engine input
//     engine.Step(window->NextFrameTime());              // real time since the last frame
//     window->Present();                                 // swap, then keep to the frame rate
//   }
// SaveScreenshot, between Step and Present, writes the frame just drawn. The engine owns the
// system (and with it the window); it lives until the engine goes. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/GlFunctions.h"
#include "engine/gl/GlRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/sdl/FramePacer.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/Window.h"

namespace engine {

class WindowSystem : public Subsystem {
 public:
  // Opens the window and adds the system to `engine`. Answers nullptr when no display or no
  // suitable OpenGL can be had, with the reason in `whyNot` when given, else in one log line; the
  // engine is then left as it was.
  static WindowSystem* Open(Engine& engine, const WindowOptions& options = {}, std::string* whyNot = nullptr);

  WindowSystem(std::unique_ptr<Window> window, std::unique_ptr<gl::GlFunctions> functions,
               std::unique_ptr<gl::GlRenderer> renderer);
  ~WindowSystem() override;

  // Hands the window's pending events to the engine's input. Answers false once quitting was
  // asked for (and from then on).
  bool PumpEvents();
  // Marks the start of a frame; answers the real time since the previous start, clamped.
  float NextFrameTime();
  // Shows the frame drawn, then waits as the frame rate requires.
  void Present();
  // Writes the frame drawn since the last Present as a PNG. Logs and answers false on failure.
  bool SaveScreenshot(const std::filesystem::path& path);

  void RenderPass() override;
  SubsystemRank rank() const override { return SubsystemRank::Window; }

  bool quitRequested() const { return quit_; }
  Window& window() { return *window_; }
  gl::GlRenderer& renderer() { return *renderer_; }
  const gl::GlFunctions& gl() const { return *functions_; }

 private:
  double Now() const;
  void SizesChanged();

  std::unique_ptr<Window> window_;
  std::unique_ptr<gl::GlFunctions> functions_;
  std::unique_ptr<gl::GlRenderer> renderer_;
  SdlInputMapper mapper_;
  std::vector<InputAction> actions_;
  bool quit_ = false;
  bool rendered_ = false;
  uint64_t frequency_ = 1;
  double frameStart_ = -1.0;
};

}  // namespace engine
