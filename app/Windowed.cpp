#include "app/Windowed.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/scene/Engine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/core/Settings.h"
#include "engine/web/WebBackEnds.h"
#include "engine/web/WebSystem.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "toolkit/ui/InputPanel.h"
#include "engine/ui/EventTrigger.h"
#endif

#ifdef BELTWAY_HAS_WINDOW
#include "app/EditorWindow.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/GamepadHaptics.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/WindowSystem.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelManager.h"
#include "play/Autopilot.h"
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

// The level `--edit` names: the N-th of the scene's list (as the player counts), or the one played.
std::string LevelToEdit(engine::Engine& engine, int level, std::string& why) {
  LevelManager* levels = engine.scene().FindObjectOfType<LevelManager>();
  if (!levels) {
    why = "the scene has no LevelManager";
    return {};
  }
  if (level == 0) {
    if (levels->playOrder().empty() || !levels->playOrder().front()) {
      why = "no level is played";
      return {};
    }
    return LevelFileName(*levels->playOrder().front());
  }
  if (static_cast<size_t>(level) > levels->levels.size() || !levels->levels[static_cast<size_t>(level) - 1]) {
    why = "--edit " + std::to_string(level) + ": the game lists " + std::to_string(levels->levels.size()) + " levels";
    return {};
  }
  return LevelFileName(*levels->levels[static_cast<size_t>(level) - 1]);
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
  // The pause offers a restart: the level played again, as the lose panel's Retry does.
  window->SetPauseAction("Restart", [&engine] {
    if (LevelManager* levels = engine.scene().FindObjectOfType<LevelManager>()) levels->ReplayLevel();
  });
  window->inspector().SetAvailable(!options.noDebug);  // --no-debug: no debug tool at all, F2's neither
  std::error_code noProgram;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", noProgram);
  EditorWindow& editor = engine.AddSubsystem<EditorWindow>(*window, program.string(), !options.noDebug);
  if (options.edit) {
    std::string why;
    const std::string level = LevelToEdit(engine, options.editLevel, why);
    if (level.empty() || !editor.Open(level)) {
      engine::Log::Error("beltway: the level editor cannot open: " + (why.empty() ? level : why));
      return 1;
    }
  }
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
  // However the window ends, a test play of the level editor leaves the stored progress as it was.
  struct EditorEnd {
    EditorWindow& editor;
    ~EditorEnd() {
      editor.RestoreProgress();
      editor.KeepUnsavedEdit();
    }
  } editorEnd{editor};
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
    if (const Autopilot* pilot = engine.GetSubsystem<Autopilot>(); pilot && pilot->finished()) break;  // --levels won
  }
  return 0;  // the window was closed: the stored settings are written, the engine goes next
}

#elif defined(__EMSCRIPTEN__)

namespace {

struct PageLoop {
  engine::Engine* engine = nullptr;
  engine::WebSystem* window = nullptr;
  double started = -1.0;     // ms of the page clock at the first frame
  double busy = 0.0;         // ms spent inside frames since the last report
  int frames = 0, framesSinceReport = 0;
  double lastReport = 0.0;
  int hubId = 0;             // the hub the title's level number was read for (0: none yet)
  long long level = 0;       // the level its scene plays, counted from 1
  bool debug = false;        // the page asked for the debug tools (?debug): the corner shows frame times
};

// The page's title says where the game stands, so that a person sees it in the tab and a test
// reads it from the page: "Beltway - level 3 - playing" (waiting, playing, paused, won, lost). The level
// number is read once per loaded scene: a won level stores the next one before its scene goes, and
// the title must go on naming the level that was won until the next one is loaded.
std::string Status(PageLoop& loop) {
  engine::Engine& engine = *loop.engine;
  GameManager* hub = engine.scene().FindObjectOfType<GameManager>();
  if (!hub || hub->GetInstanceID() != loop.hubId) {
    loop.hubId = hub ? hub->GetInstanceID() : 0;
    loop.level = LevelManager::ShownLevel();
  }
  const std::string level = "Beltway - level " + std::to_string(loop.level) + " - ";
  if (!hub) return level + "loading";
  if (loop.window->paused()) return level + "paused";
  auto* surface = engine.scene().FindObjectOfType<EngineExtensions::InputPanel>();
  if (surface && surface->GetComponent<engine::EventTrigger>()) return level + "waiting";
  if (!hub->levelEnded()) return level + "playing";
  return level + (hub->passengers.empty() ? "won" : "lost");
}

// The carrier's place on the floor (world x and z, metres) as Module.beltwayCarrier, so that the
// page's test sees a drag move it; null while no carrier is loaded. Written each frame, no heap.
// clang-format off
EM_JS(void, beltway_publish_carrier, (int present, double x, double z), {
  Module.beltwayCarrier = present ? [x, z] : null;
});
// clang-format on
void PublishCarrier(engine::Engine& engine) {
  const Human* carrier = engine.scene().FindObjectOfType<Human>();
  const engine::Vector3 p = carrier ? carrier->transform().position() : engine::Vector3();
  beltway_publish_carrier(carrier ? 1 : 0, static_cast<double>(p.x), static_cast<double>(p.z));
}

// One animation frame: input, the engine's frame, the title, the storage write-back. With the debug
// tools, once a second the element #frame-time gets the mean time spent in a frame (ms) and the
// frames per second.
void PageFrame(void* user) {
  PageLoop& loop = *static_cast<PageLoop*>(user);
  const double begin = emscripten_get_now();
  if (loop.started < 0.0) loop.started = loop.lastReport = begin;
  loop.window->PumpEvents();
  loop.engine->Step(loop.window->NextFrameTime());
  loop.window->SetTitle(Status(loop));
  PublishCarrier(*loop.engine);
  loop.window->Present();
  const double end = emscripten_get_now();
  loop.busy += end - begin;
  ++loop.frames;
  ++loop.framesSinceReport;
  if (loop.debug && end - loop.lastReport >= 1000.0) {
    char text[128];
    std::snprintf(text, sizeof text, "frames %d, %.2f ms per frame, %.1f frames per second", loop.frames,
                  loop.busy / loop.framesSinceReport, 1000.0 * loop.framesSinceReport / (end - loop.lastReport));
    engine::WebSystem::SetElementText("frame-time", text);
    loop.busy = 0.0;
    loop.framesSinceReport = 0;
    loop.lastReport = end;
  }
}

}  // namespace

int RunWindowed(engine::Engine& engine, const Options& options) {
  engine::WebOptions webOptions;
  webOptions.aspect = static_cast<float>(options.aspectWidth) / static_cast<float>(options.aspectHeight);
  std::string whyNot;
  engine::WebSystem* window = engine::WebSystem::Open(engine, webOptions, whyNot);
  if (!window) {
    engine::Log::Error("beltway: the page cannot show the game: " + whyNot);
    engine::WebSystem::SetElementText("frame-time", "no WebGL2: " + whyNot);
    return 1;
  }
  engine::Audio::Install<engine::WebAudio>();
  engine::Haptics::Install<engine::WebHaptics>();
  // The pause offers a restart, as on the desktop.
  window->SetPauseAction("Restart", [&engine] {
    if (LevelManager* levels = engine.scene().FindObjectOfType<LevelManager>()) levels->ReplayLevel();
  });
  // The page's animation frames drive the game from here on. This call does not return: the
  // browser unwinds main's stack without destroying what lives on it, so the engine stays.
  static PageLoop loop;
  loop.engine = &engine;
  loop.window = window;
  loop.debug = !options.noDebug;
  emscripten_set_main_loop_arg(PageFrame, &loop, 0, 1);
  return 0;
}

#else

int RunWindowed(engine::Engine&, const Options&) {
  engine::Log::Warning("beltway: this build has no window layer; running headless instead");
  return kNoDisplay;
}

#endif

}  // namespace beltway
