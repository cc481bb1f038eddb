#pragma once
// WindowSystem: the engine's window — SDL2 window, OpenGL renderer, input, frame pacing and the
// desktop's conventions — as a subsystem whose render pass draws each frame (engine/gl/GlRenderer.h).
//
// A windowed frame loop:
//   WindowSystem* window = WindowSystem::Open(engine);   // nullptr: no display, run headless
//   while (window->PumpEvents()) {                       // SDL events -> engine input
//     engine.Step(window->NextFrameTime());              // real time since the last frame
//     window->Present();                                 // swap, then keep to the frame rate
//   }
// SaveScreenshot, between Step and Present, writes the frame just drawn. F2 opens the inspector
// (LiveEditor.h) over the game. The engine owns the
// system (and with it the window); it lives until the engine goes. Main thread only.
//
// Desktop conventions:
//   picture     letterboxed to WindowOptions::aspect inside the window less its safe-area insets
//               (engine/core/Letterbox.h), again after every resize or move to a display of another
//               density; the bars are black. The engine's screen (Screen::width/height) is the
//               picture, so canvases lay out inside it; pointer positions are the picture's.
//   pause       Escape or P toggles it; losing the focus pauses too. While paused, game time stands
//               (the time scale is 0; unpausing restores the scale there was), held pointers and
//               keys are released, the game gets no pointer or key input, and an overlay says so.
//               A tap (press and release) on the picture, Escape or P resumes. The game's own
//               pause control asks for it through Engine::RequestPause. The caller may give
//               the pause one more action (SetPauseAction, a game's restart): a button on the
//               overlay; a tap on it resumes and then runs the action.
//   background  while the window has no focus, frames are kept to kBackgroundFrameRate.
//   closing     the close button or a quit request flushes the stored settings at once; PumpEvents
//               then answers false and the caller lets the engine go.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Letterbox.h"
#include "engine/gl/GlFunctions.h"
#include "engine/gl/GlRenderer.h"
#include "engine/gl/PausePanel.h"
#include "engine/scene/Engine.h"
#include "engine/sdl/FramePacer.h"
#include "engine/sdl/LiveEditor.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/Window.h"

namespace engine {

class WindowSystem : public Subsystem {
 public:
  static constexpr int kBackgroundFrameRate = 10;

  // Opens the window and adds the system to `engine`. Answers nullptr when no display or no
  // suitable OpenGL can be had, with the reason in `whyNot` when given, else in one log line; the
  // engine is then left as it was.
  static WindowSystem* Open(Engine& engine, const WindowOptions& options = {}, std::string* whyNot = nullptr);

  WindowSystem(std::unique_ptr<Window> window, std::unique_ptr<gl::GlFunctions> functions,
               std::unique_ptr<gl::GlRenderer> renderer, const WindowOptions& options = {});
  ~WindowSystem() override;

  // Hands the window's pending events to the engine's input (or to the pause). Answers false once
  // quitting was asked for (and from then on).
  bool PumpEvents();
  // Marks the start of a frame; answers the real time since the previous start, clamped.
  float NextFrameTime();
  // Shows the frame drawn, then waits as the frame rate requires.
  void Present();
  // Writes the frame drawn since the last Present as a PNG. Logs and answers false on failure.
  bool SaveScreenshot(const std::filesystem::path& path);

  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // An on-screen pause control's request: the pause begins with the next PumpEvents, between two
  // frames, as the pause key's does.
  bool canPause() const override { return true; }
  void PauseRequested() override { pauseRequested_ = true; }
  // The pause's one extra action, as a button labelled `label` on its overlay; an empty label (or
  // action) takes it away. The action runs once the game is resumed, inside PumpEvents.
  void SetPauseAction(std::string label, std::function<void()> action);
  // Where the overlay draws that button: immediate-mode GUI coordinates (screen pixels, y down).
  Rect pauseActionRect() const;
  bool inBackground() const { return background_; }
  // The frame rate Present keeps to now.
  int frameRate() const;
  // Whether the picture keeps WindowOptions::aspect with bars (true, the default) or fills the
  // window less its insets (a full-window tool such as a level editor).
  void SetLetterbox(bool letterbox);
  // The game's picture inside the drawable (pixels, origin bottom-left).
  PixelRect viewport() const { return viewport_; }

  void GuiPass() override;
  void RenderPass() override;
  SubsystemRank rank() const override { return SubsystemRank::Window; }

  bool quitRequested() const { return quit_; }
  Window& window() { return *window_; }
  gl::GlRenderer& renderer() { return *renderer_; }
  // The live inspector (F2), drawn over the game; its input goes to it and not to the game.
  LiveEditor& inspector() { return inspector_; }
  const gl::GlFunctions& gl() const { return *functions_; }

 private:
  double Now() const;
  void SizesChanged();
  void Handle(const InputAction& action);

  std::unique_ptr<Window> window_;
  std::unique_ptr<gl::GlFunctions> functions_;
  std::unique_ptr<gl::GlRenderer> renderer_;
  float aspect_ = kPortraitAspect;
  bool letterbox_ = true;
  Insets safeArea_;  // points
  PixelRect viewport_;
  SdlInputMapper mapper_;
  LiveEditor inspector_;
  float frameSeconds_ = 0.f;
  std::vector<InputAction> actions_, delivered_;
  bool quit_ = false;
  bool rendered_ = false;
  bool paused_ = false;
  bool background_ = false;
  bool pumping_ = false;
  bool pauseRequested_ = false;
  bool resumePressed_ = false;  // a press on the picture while paused, not yet released
  gl::PauseAction pauseAction_;
  float scaleBeforePause_ = 1.f;
  uint64_t frequency_ = 1;
  double frameStart_ = -1.0;
};

}  // namespace engine
