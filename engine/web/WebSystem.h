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
//              lays it out at, in device pixels (CSS size x devicePixelRatio). The picture is
//              letterboxed to WebOptions::aspect inside it, with black bars.
//   pointers   the mouse is kMouseLeft/-Right/-Middle (Input.h), moves with no button held hover as
//              kMouseLeft; each touch is a pointer with the smallest free id from 0 until it lifts.
//              Positions are the picture's pixels, origin bottom-left. A press that starts on a bar
//              is ignored with its moves and release. Touches suppress the page's own gestures
//              (scrolling, zoom) on the canvas.
//   keys       arrows, A-Z, 0-9, F1-F12, space, enter, escape, tab, backspace, shifts, by the key's
//              layout-independent code; repeats are dropped. Losing the page's focus or visibility
//              releases every held pointer and key.
//   storage    the data folder is the browser's IndexedDB through the compiler's file system
//              (mounted and read in before main by the page's script, app/web/beltway.html); Present
//              writes it back whenever a file in it changed since the last write-back.
// Main thread only; one per page.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Letterbox.h"
#include "engine/gl/GlFunctions.h"
#include "engine/gl/GlRenderer.h"
#include "engine/input/Input.h"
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

  PixelRect viewport() const { return viewport_; }
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  gl::GlRenderer& renderer() { return *renderer_; }

  void RenderPass() override;
  SubsystemRank rank() const override { return SubsystemRank::Window; }

  // Called by the page's event handlers (WebSystem.cpp); positions in CSS pixels of the canvas.
  enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };
  void MouseEvent(PointerPhase phase, int button, double cssX, double cssY);
  void TouchEvent(PointerPhase phase, long identifier, double cssX, double cssY);
  void KeyEvent(KeyCode key, bool down, bool repeat);
  void ReleaseAll();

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
  int drawableWidth_ = 1, drawableHeight_ = 1;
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
};

}  // namespace engine
