/*
 * Joins the SDL window, the GL renderer and the input mapper into one subsystem driven by the
 * caller's frame loop. PumpEvents turns SDL events into actions; Handle uses up those for pause,
 * focus and quit, and the rest reach the game as one batch. NextFrameTime stamps the frame's
 * start, RenderPass draws into the viewport SizesChanged worked out, and Present swaps, then waits
 * relative to that stamp. The pause cuts across these: it stops game time, filters input and has
 * GuiPass draw the overlay.
 */
#include "engine/sdl/WindowSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/gl/PausePanel.h"

namespace engine {

// The parts stay in local owners until all of them work, so an early return adds nothing to the
// engine. The renderer is declared after the window and therefore destroyed before it, while its
// context still exists.
WindowSystem* WindowSystem::Open(Engine& engine, const WindowOptions& options, std::string* whyNot) {
  auto fail = [whyNot](const std::string& reason) -> WindowSystem* {
    if (whyNot)
      *whyNot = reason;
    else
      Log::Warning("No window could be opened: " + reason);
    return nullptr;
  };
  std::string error;
  std::unique_ptr<Window> window = Window::Open(options, error);
  if (!window) return fail(error);
  auto functions = std::make_unique<gl::GlFunctions>();
  std::vector<std::string> missing;
  if (!functions->Load(&Window::GetProcAddress, missing))
    return fail("the OpenGL driver lacks " + missing.front());
  auto renderer = std::make_unique<gl::GlRenderer>();
  if (!renderer->Initialize(*functions, error)) return fail(error);
  const char* version = reinterpret_cast<const char*>(functions->GetString(GL_VERSION));
  const char* device = reinterpret_cast<const char*>(functions->GetString(GL_RENDERER));
  Log::Info(std::string("Window ") + std::to_string(window->drawableWidth()) + "x" +
            std::to_string(window->drawableHeight()) + " px, OpenGL " + (version ? version : "?") + " on " +
            (device ? device : "?") + (window->vsync() ? ", vsync" : ""));
  return &engine.AddSubsystem<WindowSystem>(std::move(window), std::move(functions), std::move(renderer), options);
}

WindowSystem::WindowSystem(std::unique_ptr<Window> window, std::unique_ptr<gl::GlFunctions> functions,
                           std::unique_ptr<gl::GlRenderer> renderer, const WindowOptions& options)
    : window_(std::move(window)),
      functions_(std::move(functions)),
      renderer_(std::move(renderer)),
      aspect_(options.aspect),
      safeArea_(options.safeArea) {
  frequency_ = SDL_GetPerformanceFrequency();
  inspector_.SetAtlasUploader(
      [this](const unsigned char* pixels, int w, int h) { return renderer_->UploadAlphaTexture(pixels, w, h); });
  renderer_->SetOverlay([this](int w, int h) { return inspector_.Paint(w, h, frameSeconds_); });
  SizesChanged();
}

WindowSystem::~WindowSystem() {
  renderer_.reset();  // its GL objects go while the context still exists
  window_.reset();
}

double WindowSystem::Now() const {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(frequency_);
}

// With 540 x 960 points drawn as 1080 x 1920 pixels both scales are 2, so a top inset of 40 points
// becomes 80 pixels. RefreshSize has to come first: it sets the screen to the whole drawable,
// which is then narrowed to the picture.
void WindowSystem::SizesChanged() {
  window_->RefreshSize();
  const int w = window_->drawableWidth(), h = window_->drawableHeight();
  // Insets come in points; the drawable may have several pixels per point.
  const float sx = static_cast<float>(w) / static_cast<float>(std::max(window_->width(), 1));
  const float sy = static_cast<float>(h) / static_cast<float>(std::max(window_->height(), 1));
  auto px = [](int points, float scale) { return static_cast<int>(std::lround(static_cast<float>(points) * scale)); };
  const Insets insets{px(safeArea_.top, sy), px(safeArea_.bottom, sy), px(safeArea_.left, sx), px(safeArea_.right, sx)};
  const int freeW = std::max(w - insets.left - insets.right, 1), freeH = std::max(h - insets.top - insets.bottom, 1);
  // Without letterboxing the free area's own aspect is passed, so the picture fills it. The floor
  // of 1 on both sides keeps that division defined when the insets use up the window.
  viewport_ = FitLetterbox(w, h, insets, letterbox_ ? aspect_ : static_cast<float>(freeW) / static_cast<float>(freeH));
  Screen::SetSize(viewport_.width, viewport_.height);
  mapper_.SetSizes(window_->width(), window_->height(), w, h);
  mapper_.SetViewport(viewport_);
  inspector_.SetSizes(window_->width(), window_->height(), w, h);
}

void WindowSystem::SetLetterbox(bool letterbox) {
  if (letterbox == letterbox_) return;
  letterbox_ = letterbox;
  SizesChanged();
}

int WindowSystem::frameRate() const {
  if (background_) return kBackgroundFrameRate;
  return PlanPacing(Application::targetFrameRate(), window_->refreshRate(), window_->vsync()).frameRate;
}

void WindowSystem::SetPauseAction(std::string label, std::function<void()> action) {
  pauseAction_.Set(std::move(label), std::move(action));
}

Rect WindowSystem::pauseActionRect() const {
  return gl::PauseActionRect();
}

// The early return keeps a second pause from saving the paused scale of 0 as the one to restore.
void WindowSystem::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  resumePressed_ = false;
  pauseAction_.Forget();
  Log::Info(paused ? (background_ ? "Paused (the window lost the focus)" : "Paused") : "Resumed");
  if (paused) {
    scaleBeforePause_ = Time::timeScale();
    Time::SetTimeScale(0.f);
    // Nothing stays pressed under the overlay: the joystick lets go, keys come up.
    std::vector<InputAction> released;
    mapper_.ReleaseAll(released);
    // During a pump the releases join the batch behind the actions already accepted, so a press
    // from the same pump still reaches the game before its release. Otherwise there is no batch to
    // join and they go out at once.
    if (pumping_)
      delivered_.insert(delivered_.end(), released.begin(), released.end());
    else
      DeliverInput(released);
  } else {
    Time::SetTimeScale(scaleBeforePause_);
  }
}

// A case that returns uses the action up; one that breaks lets it through to the game.
void WindowSystem::Handle(const InputAction& a) {
  switch (a.kind) {
    case InputAction::Kind::Quit:
      if (!quit_) Settings::Stored().Save();  // nothing of the session is lost however the engine goes
      quit_ = true;
      return;
    case InputAction::Kind::Pause:
      SetPaused(!paused_);
      return;
    case InputAction::Kind::FocusLost:
      // Set before SetPaused, whose log line reads it. Regaining the focus only clears this flag,
      // so the pause itself stays.
      background_ = true;
      SetPaused(true);
      return;
    case InputAction::Kind::FocusGained:
      background_ = false;
      return;
    case InputAction::Kind::Pointer:
      if (!paused_) break;
      // Paused: a tap on the picture resumes, one begun and ended on the action's button also
      // runs the action; the game sees none of it.
      {
        // Flips y for the GUI: in a picture 800 pixels high, 100 becomes 700.
        const Vector2 onGui(a.pointer.position.x,
                            static_cast<float>(Screen::height()) - a.pointer.position.y);
        if (a.pointer.kind == PointerInputEvent::Kind::Down) {
          resumePressed_ = true;
          pauseAction_.Press(onGui);
        }
        // The press must belong to this pause: letting go of a pointer that was already down when
        // the pause began does not resume.
        if (a.pointer.kind == PointerInputEvent::Kind::Up && resumePressed_) {
          // Asked before SetPaused, which makes the action forget its press. Run comes last, so
          // the action meets the restored time scale.
          const bool act = pauseAction_.Release(onGui);
          SetPaused(false);
          if (act) pauseAction_.Run();
        }
      }
      return;
    case InputAction::Kind::Key:
      if (paused_ && a.down) return;
      break;  // a release the game saw pressed still reaches it
  }
  delivered_.push_back(a);
}

bool WindowSystem::PumpEvents() {
  actions_.clear();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // A move to a display of another density changes the drawable without a size change.
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED))
      SizesChanged();
    if (inspector_.HandleEvent(event)) continue;  // the inspector's alone: the game never sees it
    mapper_.Translate(event, actions_);
  }
  // Cleared before the pause request is served, since SetPaused may already add releases to it.
  delivered_.clear();
  pumping_ = true;
  if (pauseRequested_) {
    pauseRequested_ = false;
    SetPaused(true);
  }
  for (const InputAction& a : actions_) Handle(a);
  pumping_ = false;
  // A quit does not hold the batch back: what was collected is still delivered before false is
  // answered.
  DeliverInput(delivered_);
  return !quit_;
}

float WindowSystem::NextFrameTime() {
  const double now = Now();
  // A negative frameStart_ means no frame has started yet, so the first one counts as a nominal
  // frame.
  const double elapsed = frameStart_ < 0.0 ? 1.0 / kDefaultFrameRate : now - frameStart_;
  // The raw time is kept, so whatever the clamp cuts from a long stall is dropped, not carried
  // into the next frame.
  frameStart_ = now;
  frameSeconds_ = ClampFrameTime(elapsed);
  return frameSeconds_;
}

void WindowSystem::GuiPass() {
  if (paused_) gl::DrawPausePanel(pauseAction_.label());
}

// Scissoring goes off first because a GL clear obeys the scissor box, and a box left on would keep
// part of the bars from being cleared.
void WindowSystem::RenderPass() {
  const gl::GlFunctions& gl = *functions_;
  // The bars: the whole drawable black, then the picture over it.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Viewport(0, 0, window_->drawableWidth(), window_->drawableHeight());
  gl.ClearColor(0.f, 0.f, 0.f, 1.f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  renderer_->RenderFrame(viewport_.width, viewport_.height, viewport_.x, viewport_.y);
  rendered_ = true;
}

// The image covers the whole drawable, bars included.
bool WindowSystem::SaveScreenshot(const std::filesystem::path& path) {
  if (!rendered_) {  // after a swap the back buffer's contents are undefined
    Log::Error("No frame has been drawn since the last Present to save as '" + path.string() + "'");
    return false;
  }
  std::string error;
  if (!gl::SavePng(path, renderer_->ReadBackBuffer(window_->drawableWidth(), window_->drawableHeight()),
                   error)) {
    Log::Error("The screenshot '" + path.string() + "' could not be saved: " + error);
    return false;
  }
  Log::Info("Saved a screenshot to '" + path.string() + "'");
  return true;
}

void WindowSystem::Present() {
  window_->SwapBuffers();
  rendered_ = false;
  const PacingPlan plan = PlanPacing(background_ ? kBackgroundFrameRate : Application::targetFrameRate(),
                                     window_->refreshRate(), window_->vsync());
  if (frameStart_ < 0.0) return;
  // Counted from the frame's start, so stepping, drawing and swapping are already paid for: with a
  // minimum of 0.1 s and 0.03 s used, 0.07 s remain, and the first sleep takes 68 ms of them.
  const double due = frameStart_ + plan.minFrameSeconds;
  // Sleep most of the wait, then yield for the last stretch: sleeps overshoot by a millisecond or so.
  for (double left = due - Now(); left > 0.0; left = due - Now()) {
    if (left > 0.002)
      SDL_Delay(static_cast<Uint32>((left - 0.0015) * 1000.0));
    else
      std::this_thread::yield();
  }
}

}  // namespace engine
