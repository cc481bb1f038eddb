#include "engine/sdl/WindowSystem.h"

#include <SDL.h>

#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {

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
  return &engine.AddSubsystem<WindowSystem>(std::move(window), std::move(functions), std::move(renderer));
}

WindowSystem::WindowSystem(std::unique_ptr<Window> window, std::unique_ptr<gl::GlFunctions> functions,
                           std::unique_ptr<gl::GlRenderer> renderer)
    : window_(std::move(window)), functions_(std::move(functions)), renderer_(std::move(renderer)) {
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

void WindowSystem::SizesChanged() {
  window_->RefreshSize();
  mapper_.SetSizes(window_->width(), window_->height(), window_->drawableWidth(), window_->drawableHeight());
  inspector_.SetSizes(window_->width(), window_->height(), window_->drawableWidth(), window_->drawableHeight());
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
  for (const InputAction& a : actions_)
    if (a.kind == InputAction::Kind::Quit) quit_ = true;
  DeliverInput(actions_);
  return !quit_;
}

float WindowSystem::NextFrameTime() {
  const double now = Now();
  const double elapsed = frameStart_ < 0.0 ? 1.0 / kDefaultFrameRate : now - frameStart_;
  frameStart_ = now;
  frameSeconds_ = ClampFrameTime(elapsed);
  return frameSeconds_;
}

void WindowSystem::RenderPass() {
  renderer_->RenderFrame(window_->drawableWidth(), window_->drawableHeight());
  rendered_ = true;
}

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
  const PacingPlan plan =
      PlanPacing(Application::targetFrameRate(), window_->refreshRate(), window_->vsync());
  if (frameStart_ < 0.0) return;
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
