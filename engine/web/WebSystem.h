#pragma once
// WebSystem: the engine's window in a browser page — a WebGL2 context on the page's canvas, the
// shared OpenGL renderer (engine/gl/GlRenderer.h) over it, the page's pointer and key events as the
// engine's input, and the page's title as the game's status line. The browser build's counterpart
// of engine/sdl/WindowSystem.h.
//
// A frame (the page calls it on each animation frame, see app/Windowed.cpp):
//   window->PumpEvents();                   // the events queued since the last frame -> engine input
//   engine.Step(window->NextFrameTime());   // real time since the last frame, clamped
//   window->Present();                      // flushes the data folder to the browser's storage
//
//   canvas     the element `canvasSelector`; each frame its drawing buffer is made the size the page
//              lays it out at times the render scale (engine/render/RenderScale.h): the device
//              pixel ratio capped at 2, lowered in steps while frames run long and raised again when
//              they are short; the page stretches it to the canvas's CSS size. The game lays out
//              (Screen, canvases, pointer positions) at the ladder's top whatever the step, so a
//              change never moves anything under a held thumb; only the drawing shrinks. The renderer sizes
//              and filters the shadow map, and cuts round shapes, by the picture as drawn
//              (GlRenderer.h), so both follow the render scale. No multisampling. The picture is
//              letterboxed to WebOptions::aspect inside it, with black bars.
//   pointers   the mouse is kMouseLeft/-Right/-Middle (Input.h), moves with no button held hover as
//              kMouseLeft; each touch is a pointer with the smallest free id from 0 until it lifts.
//              Positions are the picture's pixels, origin bottom-left. A press that starts on a bar
//              is ignored with its moves and release. Touches suppress the page's own gestures
//              (scrolling, zoom) on the canvas.
//   keys       arrows, A-Z, 0-9, F1-F12, space, enter, escape, tab, backspace, shifts, by the key's
//              layout-independent code; repeats are dropped. Losing the page's focus or visibility
//              releases every held pointer and key.
//   pause      the page hidden (another tab, the phone's home screen) pauses, and so do Escape and
//              P, as on the desktop: game time stands (the time scale is 0; unpausing restores the
//              scale there was), the game gets no pointer input and no key presses, and the pause
//              panel (engine/gl/PausePanel.h) covers the picture until a tap on it, Escape or P.
//              The page's audio is suspended while hidden (engine/web/WebBackEnds.h).
//   context    a lost WebGL context (phones drop those of background tabs) stops the drawing, not
//              the game; once the browser restores it, the renderer makes every GPU object again
//              and the next frame is drawn as if nothing happened.
//   storage    the data folder is the browser's IndexedDB through the compiler's file system
//              (mounted and read in before main by the page's script, app/web/beltway.html); Present
//              writes it back whenever a file in it changed since the last write-back.
// Main thread only; one per page.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Letterbox.h"
#include "engine/gl/GlFunctions.h"
#include "engine/gl/GlRenderer.h"
#include "engine/gl/PausePanel.h"
#include "engine/input/Input.h"
#include "engine/render/RenderScale.h"
#include "engine/scene/Engine.h"

namespace engine {

struct WebOptions {
  std::string canvasSelector = "#canvas";
  float aspect = kPortraitAspect;  ///< width / height of the picture; 0 fills the canvas
};

class WebSystem : public Subsystem {
 public:
  // Makes the WebGL2 context and adds the system to `engine`; nullptr, with the reason in `whyNot`,
  // when the page has no such canvas or the browser no WebGL2.
  static WebSystem* Open(Engine& engine, const WebOptions& options, std::string& whyNot);

  WebSystem(intptr_t context, std::unique_ptr<gl::GlFunctions> functions, std::unique_ptr<gl::GlRenderer> renderer,
            const WebOptions& options);
  ~WebSystem() override;
  WebSystem(const WebSystem&) = delete;
  WebSystem& operator=(const WebSystem&) = delete;

  void PumpEvents();
  float NextFrameTime();
  void Present();

  // Sets the page's title (only when it changes).
  void SetTitle(const std::string& title);
  // Writes `text` into the page element with id `elementId`, when there is one.
  static void SetElementText(const char* elementId, const std::string& text);

  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // An on-screen pause control's request: the pause begins with the next PumpEvents, between two
  // frames, as the pause key's does.
  bool canPause() const override { return true; }
  void PauseRequested() override { pauseRequested_ = true; }
  // The pause's one extra action, as a button labelled `label` on its panel; an empty label (or
  // action) takes it away. A tap begun and ended on the button resumes and then runs the action.
  void SetPauseAction(std::string label, std::function<void()> action);
  // False between the loss of the WebGL context and its restoration.
  bool drawing() const { return !contextLost_; }
  // Drawing-buffer pixels per CSS pixel now.
  float renderRatio() const { return renderScale_.ratio(); }

  // The picture in the game's layout pixels (origin bottom-left in the canvas at the ladder's top).
  PixelRect viewport() const { return viewport_; }
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  gl::GlRenderer& renderer() { return *renderer_; }

  void GuiPass() override;
  void RenderPass() override;
  SubsystemRank rank() const override { return SubsystemRank::Window; }

  // Called by the page's event handlers (WebSystem.cpp); positions in CSS pixels of the canvas.
  enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };
  void MouseEvent(PointerPhase phase, int button, double cssX, double cssY);
  void TouchEvent(PointerPhase phase, long identifier, double cssX, double cssY);
  void KeyEvent(KeyCode key, bool down, bool repeat);
  void ReleaseAll();
  void VisibilityChanged(bool hidden);
  // Answers whether the event is the page's to take (so the browser may restore the context).
  bool ContextLost();
  void ContextRestored();

 private:
  struct Held {
    int id;            // the engine's pointer id
    long source;       // the touch identifier, or the mouse button
    bool ignored;      // went down on a bar: its moves and release are dropped
  };
  void Resize();
  Vector2 ToPicture(double cssX, double cssY) const;
  bool OnPicture(Vector2 p) const;
  void Queue(PointerInputEvent::Kind kind, int id, Vector2 at);
  void SyncStorage();
  static std::filesystem::path persistentDataFolder();

  intptr_t context_ = 0;
  std::unique_ptr<gl::GlFunctions> functions_;
  std::unique_ptr<gl::GlRenderer> renderer_;
  WebOptions options_;
  int drawableWidth_ = 1, drawableHeight_ = 1;  // the canvas's drawing buffer
  int layoutWidth_ = 1, layoutHeight_ = 1;      // the canvas in the game's layout pixels
  double cssWidth_ = 1.0, cssHeight_ = 1.0;
  PixelRect viewport_;
  std::vector<Held> mouse_, touches_;
  std::vector<PointerInputEvent> pointers_;
  struct QueuedKey {
    KeyCode key;
    bool down;
  };
  std::vector<QueuedKey> keys_;
  std::vector<bool> keysHeld_;
  std::string title_;
  std::string storageStamp_;  // names, sizes and times of the data folder's files at the last write-back
  double frameStart_ = -1.0;
  RenderScale renderScale_;
  bool contextLost_ = false;
  bool paused_ = false;
  bool pauseRequested_ = false;
  bool resumePressed_ = false;  // a press on the picture while paused, not yet released
  gl::PauseAction pauseAction_;
  float scaleBeforePause_ = 1.f;
};

}  // namespace engine
