#include "app/Windowed.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/scene/Engine.h"

#ifdef BELTWAY_HAS_WINDOW
#include "engine/sdl/GamepadHaptics.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/WindowSystem.h"
#endif

namespace beltway {

#ifdef BELTWAY_HAS_WINDOW

namespace {

// The window's own back ends: the effects through the sound device, the pulses through a gamepad.
// Without a sound device the game stays silent (one line says why).
void InstallDesktopBackEnds() {
  std::string error;
  if (std::unique_ptr<engine::SdlAudio> audio = engine::SdlAudio::Open(error)) {
    engine::Log::Info("Sound through SDL's '" + audio->driver() + "' audio driver at " +
                      std::to_string(audio->sampleRate()) + " Hz");
    engine::Audio::SetBackend(std::move(audio));
  } else {
    engine::Log::Info("No sound: " + error);
  }
  engine::Haptics::Install<engine::GamepadHaptics>();
}

// Frame k of a capture: DIR/frame-00001.png, ...
std::filesystem::path CaptureFrame(const std::filesystem::path& folder, int k) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", k);
  return folder / name;
}

}  // namespace

int RunWindowed(engine::Engine& engine, const Options& options) {
  engine::WindowOptions windowOptions;
  windowOptions.width = options.windowWidth;
  windowOptions.height = options.windowHeight;
  windowOptions.aspect = static_cast<float>(options.aspectWidth) / static_cast<float>(options.aspectHeight);
  windowOptions.safeArea.top = options.safeAreaTop;
  windowOptions.safeArea.bottom = options.safeAreaBottom;
  std::string whyNot;
  engine::WindowSystem* window = engine::WindowSystem::Open(engine, windowOptions, &whyNot);
  if (!window) {
    engine::Log::Warning("beltway: no window (" + whyNot + "); running headless instead");
    return kNoDisplay;
  }
  InstallDesktopBackEnds();
  const bool wantsScreenshot = !options.screenshotPath.empty();
  const bool capturing = !options.captureFolder.empty();
  if (capturing) {
    std::error_code ec;
    std::filesystem::create_directories(options.captureFolder, ec);
    if (ec) {
      engine::Log::Error("The capture folder '" + options.captureFolder.string() + "' cannot be made: " + ec.message());
      return 1;
    }
  }
  double elapsed = 0.0;  // real seconds since the window opened
  double nextCapture = 0.0;
  int captured = 0;
  while (window->PumpEvents()) {
    const float frameTime = window->NextFrameTime();
    elapsed += frameTime;
    engine.Step(frameTime);
    if (capturing && elapsed >= nextCapture) {
      if (!window->SaveScreenshot(CaptureFrame(options.captureFolder, ++captured))) return 1;
      nextCapture += options.captureEvery;
    }
    if (wantsScreenshot && elapsed >= options.screenshotAfter)
      return window->SaveScreenshot(options.screenshotPath) ? 0 : 1;
    window->Present();
  }
  return 0;  // the window was closed: the stored settings are written, the engine goes next
}

#else

int RunWindowed(engine::Engine&, const Options&) {
  engine::Log::Warning("beltway: this build has no window layer; running headless instead");
  return kNoDisplay;
}

#endif

}  // namespace beltway
