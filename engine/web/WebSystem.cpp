/*
 * Runs the game's window on a web page: it owns the WebGL2 context, turns browser events into
 * engine input, and handles pausing, canvas size and the write-back of saved files. Open() makes
 * the context and renderer, then the one WebSystem, which the browser callbacks reach through
 * gSystem. Pointer and key callbacks only queue changes; PumpEvents() later hands them to Input,
 * or to the pause panel while paused. Resize() keeps a layout size for the game, which pointer
 * positions use, and a drawn size that may be smaller. A lost context stops the drawing but not
 * input or time.
 */
#include "engine/web/WebSystem.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/gl/PausePanel.h"

namespace engine {

namespace {

constexpr double kMinFrameSeconds = 0.001, kMaxFrameSeconds = 0.25;  // as the desktop's pacer clamps

WebSystem* gSystem = nullptr;  // the page's one window; its event handlers reach it through this

void* ProcAddress(const char* name) { return emscripten_webgl_get_proc_address(name); }

WebSystem::PointerPhase MousePhase(int eventType) {
  switch (eventType) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      return WebSystem::PointerPhase::Down;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      return WebSystem::PointerPhase::Up;
    default:
      return WebSystem::PointerPhase::Move;
  }
}

EM_BOOL OnMouse(int eventType, const EmscriptenMouseEvent* e, void*) {
  // The destructor clears gSystem but leaves the callbacks registered, so an event that comes
  // afterwards has to end here.
  if (!gSystem) return EM_FALSE;
  gSystem->MouseEvent(MousePhase(eventType), e->button, static_cast<double>(e->targetX),
                      static_cast<double>(e->targetY));
  // EM_TRUE suppresses the browser's default action. Moves and releases are heard on the whole
  // document, so they are left to the rest of the page.
  return eventType == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnTouch(int eventType, const EmscriptenTouchEvent* e, void*) {
  if (!gSystem) return EM_FALSE;
  WebSystem::PointerPhase phase = WebSystem::PointerPhase::Move;
  if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART) phase = WebSystem::PointerPhase::Down;
  if (eventType == EMSCRIPTEN_EVENT_TOUCHEND) phase = WebSystem::PointerPhase::Up;
  if (eventType == EMSCRIPTEN_EVENT_TOUCHCANCEL) phase = WebSystem::PointerPhase::Cancel;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The list also holds fingers that are merely still down. Without this test, lifting one
    // finger would send an Up for the others too.
    if (!t.isChanged) continue;
    gSystem->TouchEvent(phase, t.identifier, static_cast<double>(t.targetX), static_cast<double>(t.targetY));
  }
  return EM_TRUE;  // no scrolling, zooming or made-up mouse events from the page
}

// The key's physical position ("KeyA", "ArrowUp", ...), so WASD works in every layout.
KeyCode KeyFromCode(std::string_view code) {
  // The length is tested before the character is indexed. "KeyD" gives A + 3, which relies on the
  // letters being consecutive in KeyCode, as the digits and F keys must be below.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code[3] - 'A'));
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (code[5] - '0'));
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    int n = 0;
    for (char c : code.substr(1)) {
      if (c < '0' || c > '9') return KeyCode::None;
      n = n * 10 + (c - '0');
    }
    // "F5" gives n = 5 and so F1 + 4; "F13" parses as well but falls through to None.
    if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
    return KeyCode::None;
  }
  struct Named {
    std::string_view code;
    KeyCode key;
  };
  // Both Enter keys map to Return, so KeyEvent sees them as one key: with both held, the second
  // press is dropped and the first release lets Return go.
  static constexpr Named kNamed[] = {
      {"ArrowUp", KeyCode::UpArrow},     {"ArrowDown", KeyCode::DownArrow},   {"ArrowLeft", KeyCode::LeftArrow},
      {"ArrowRight", KeyCode::RightArrow}, {"Space", KeyCode::Space},         {"Enter", KeyCode::Return},
      {"NumpadEnter", KeyCode::Return},  {"Escape", KeyCode::Escape},         {"Tab", KeyCode::Tab},
      {"Backspace", KeyCode::Backspace}, {"ShiftLeft", KeyCode::LeftShift},   {"ShiftRight", KeyCode::RightShift},
  };
  for (const Named& n : kNamed)
    if (n.code == code) return n.key;
  return KeyCode::None;
}

EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* e, void*) {
  if (!gSystem) return EM_FALSE;
  const KeyCode key = KeyFromCode(e->code);
  if (key == KeyCode::None) return EM_FALSE;  // the page keeps the keys the game does not use
  gSystem->KeyEvent(key, eventType == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat != 0);
  return EM_TRUE;
}

// A button or key let go while another window has the focus sends no release here, so everything
// held is let go at once.
EM_BOOL OnFocusLost(int, const void*, void*) {
  if (gSystem) gSystem->ReleaseAll();
  return EM_FALSE;
}

EM_BOOL OnBlur(int type, const EmscriptenFocusEvent* e, void* user) { return OnFocusLost(type, e, user); }
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (gSystem) gSystem->VisibilityChanged(e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) { return gSystem && gSystem->ContextLost() ? EM_TRUE : EM_FALSE; }
EM_BOOL OnContextRestored(int, const void*, void*) {
  if (gSystem) gSystem->ContextRestored();
  return EM_FALSE;
}

// clang-format off
EM_JS(void, beltway_set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, beltway_set_text, (const char* id, const char* text), {
  var element = document.getElementById(UTF8ToString(id));
  if (element) element.textContent = UTF8ToString(text);
});
// FS.syncfs(false, ...) copies the in-memory files to the browser's storage and finishes later.
// One pass runs at a time; calls made meanwhile only set a flag, so three of them cause a single
// further pass.
EM_JS(void, beltway_sync_storage, (), {
  if (Module.beltwaySyncing) { Module.beltwaySyncAgain = true; return; }
  Module.beltwaySyncing = true;
  var done = function(error) {
    // Cleared before the next pass is asked for; otherwise that call would find a pass running and
    // just set the flag again.
    Module.beltwaySyncing = false;
    if (error) console.error('Beltway: the saved data could not be written to the browser storage: ' + error);
    if (Module.beltwaySyncAgain) { Module.beltwaySyncAgain = false; _beltway_sync_storage_again(); }
    else if (Module.onStorageSynced) Module.onStorageSynced();
  };
  FS.syncfs(false, done);
});
// A restored context has none of the extensions that were enabled on the lost one.
EM_JS(void, beltway_enable_extensions_again, (int handle), {
  var context = GL.contexts[handle];
  if (!context) return;
  context.initExtensionsDone = false;
  GL.initExtensions(context);
});
// clang-format on

// Names, sizes and modification times of every file in `folder`: a cheap test for "something
// was written since".
std::string Stamp(const std::filesystem::path& folder) {
  std::string out;
  std::error_code ec;
  // A folder that is missing or cannot be read yields an empty string, not an exception. The
  // result is meant only for comparison with an earlier stamp.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Kept apart from ec, so a file that cannot be queried does not end the walk over the others.
    std::error_code e2;
    const unsigned long long size = it->is_regular_file(e2) ? static_cast<unsigned long long>(it->file_size(e2)) : 0;
    const long long time =
        static_cast<long long>(std::filesystem::last_write_time(it->path(), e2).time_since_epoch().count());
    out += it->path().string() + ':' + std::to_string(size) + ':' + std::to_string(time) + '\n';
  }
  return out;
}

}  // namespace

}  // namespace engine

// Called from the script in beltway_sync_storage by its C name, hence extern "C" at global scope.
// No C++ code calls it, so KEEPALIVE stops the linker from dropping it.
extern "C" EMSCRIPTEN_KEEPALIVE void beltway_sync_storage_again() { engine::beltway_sync_storage(); }

namespace engine {

// Returns nullptr with the reason in whyNot on failure. Until the WebSystem exists nothing owns
// the context, so each failure after its creation destroys it by hand.
WebSystem* WebSystem::Open(Engine& engine, const WebOptions& options, std::string& whyNot) {
  if (gSystem) {
    whyNot = "the page already has its window";
    return nullptr;
  }
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  // No multisampling and no kept buffer: both cost a pass over every pixel of every frame, which a
  // phone's software or mobile GL pays dearly, and at two pixels per CSS pixel edges are fine.
  attributes.antialias = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(options.canvasSelector.c_str(), &attributes);
  if (context <= 0) {
    whyNot = "no WebGL2 context on '" + options.canvasSelector + "' (error " + std::to_string(static_cast<long long>(context)) + ")";
    return nullptr;
  }
  // GL calls go to the current context, so this must come before the functions are loaded and the
  // renderer is initialized.
  emscripten_webgl_make_context_current(context);
  auto functions = std::make_unique<gl::GlFunctions>();
  std::vector<std::string> missing;
  if (!functions->Load(&ProcAddress, missing)) {
    emscripten_webgl_destroy_context(context);
    whyNot = "WebGL2 lacks " + missing.front();
    return nullptr;
  }
  auto renderer = std::make_unique<gl::GlRenderer>();
  std::string error;
  if (!renderer->Initialize(*functions, error)) {
    emscripten_webgl_destroy_context(context);
    whyNot = error;
    return nullptr;
  }
  const char* version = reinterpret_cast<const char*>(functions->GetString(GL_VERSION));
  const char* device = reinterpret_cast<const char*>(functions->GetString(GL_RENDERER));
  Log::Info(std::string("Canvas ") + options.canvasSelector + ", " + (version ? version : "?") + " on " +
            (device ? device : "?"));
  return &engine.AddSubsystem<WebSystem>(context, std::move(functions), std::move(renderer), options);
}

WebSystem::WebSystem(intptr_t context, std::unique_ptr<gl::GlFunctions> functions,
                     std::unique_ptr<gl::GlRenderer> renderer, const WebOptions& options)
    : context_(context),
      functions_(std::move(functions)),
      renderer_(std::move(renderer)),
      options_(options),
      keysHeld_(static_cast<size_t>(KeyCode::Count), false) {
  // Set before the callbacks are registered: they are given no user data and find the object
  // through this pointer.
  gSystem = this;
  const char* canvas = options_.canvasSelector.c_str();
  emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, OnMouse);
  // Releases and moves are followed outside the canvas too, so a drag that leaves it still ends.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnMouse);
  // Touches need no document-wide callbacks: the browser keeps sending a finger's events to the
  // element it first touched, even after it slides off.
  emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE, OnContextRestored);
  Resize();
  // Taken at the start so that files already in the folder do not count as a change; only what
  // differs from now on triggers a write-back.
  storageStamp_ = Stamp(persistentDataFolder());
}

WebSystem::~WebSystem() {
  // Saved before SyncStorage takes its stamp, so that a file this writes into the data folder is
  // part of the write-back.
  Settings::Stored().Save();
  SyncStorage();
  gSystem = nullptr;
  // The GL objects of a lost context are already gone, so the renderer has to drop its handles
  // before it is destroyed.
  if (contextLost_) renderer_->ForgetContext();
  renderer_.reset();  // its GL objects go while the context still exists
  emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

std::filesystem::path WebSystem::persistentDataFolder() { return Engine::Current().dataFolder(); }

void WebSystem::Resize() {
  double cssW = 0.0, cssH = 0.0;
  emscripten_get_element_css_size(options_.canvasSelector.c_str(), &cssW, &cssH);
  // At least 1, because ToPicture divides by both sizes and a hidden canvas measures 0.
  cssWidth_ = std::max(cssW, 1.0);
  cssHeight_ = std::max(cssH, 1.0);
  renderScale_.SetDeviceRatio(emscripten_get_device_pixel_ratio());
  // The game lays out in pixels of the ladder's top, whatever the step: its screen, canvases and
  // pointer positions never move under a held thumb; only the drawing shrinks.
  const double layout = renderScale_.ladder().front(), drawn = renderScale_.ratio();
  auto pixels = [](double css, double ratio) { return std::max(1, static_cast<int>(std::lround(css * ratio))); };
  const int lw = pixels(cssWidth_, layout), lh = pixels(cssHeight_, layout);
  const int w = pixels(cssWidth_, drawn), h = pixels(cssHeight_, drawn);
  // This runs every frame, and setting a canvas's size clears it even when the numbers are the
  // same, so an unchanged size must leave early.
  if (w == drawableWidth_ && h == drawableHeight_ && lw == layoutWidth_ && lh == layoutHeight_ && viewport_.width > 1)
    return;
  emscripten_set_canvas_element_size(options_.canvasSelector.c_str(), w, h);
  drawableWidth_ = w;
  drawableHeight_ = h;
  layoutWidth_ = lw;
  layoutHeight_ = lh;
  // The letterbox is fitted to the layout size, so the picture the game sees keeps its size when
  // only the drawn ratio changes.
  viewport_ = FitLetterbox(lw, lh, Insets{}, options_.aspect);
  Screen::SetSize(viewport_.width, viewport_.height);
  // CSS counts 96 pixels to the inch, so a layout ratio of 2 reports 192 dpi.
  Screen::SetDpi(static_cast<float>(96.0 * layout));
  // A canvas 390 CSS pixels wide with a layout ratio of 2 and a drawn ratio of 1.5 gives lw = 780
  // and w = 585, a scale of 0.75.
  const float scale = static_cast<float>(w) / static_cast<float>(lw);
  renderer_->SetPixelScale(scale);
}

// Turns a point in CSS pixels, y down, into layout pixels from the picture's bottom-left corner.
// On a 400 x 300 canvas laid out at 800 x 600 with the viewport at (0, 75), the point (100, 50)
// becomes (200, 425). Points on the letterbox bars come out negative or past the picture's size;
// OnPicture tells them apart.
Vector2 WebSystem::ToPicture(double cssX, double cssY) const {
  const double x = cssX * layoutWidth_ / cssWidth_;
  const double y = (cssHeight_ - cssY) * layoutHeight_ / cssHeight_;  // y up from the bottom edge
  return Vector2(static_cast<float>(x - viewport_.x), static_cast<float>(y - viewport_.y));
}

bool WebSystem::OnPicture(Vector2 p) const {
  return p.x >= 0.f && p.y >= 0.f && p.x < static_cast<float>(viewport_.width) &&
         p.y < static_cast<float>(viewport_.height);
}

// Browser events arrive between frames; they wait here in order until PumpEvents sends them on.
void WebSystem::Queue(PointerInputEvent::Kind kind, int id, Vector2 at) {
  PointerInputEvent e;
  e.kind = kind;
  e.pointerId = id;
  e.position = at;
  pointers_.push_back(e);
}

void WebSystem::MouseEvent(PointerPhase phase, int button, double cssX, double cssY) {
  // The browser numbers the buttons 0 left, 1 middle, 2 right. Further buttons get 0, meaning
  // none, so the kMouse ids themselves must not be 0.
  const int id = button == 0 ? Input::kMouseLeft : button == 2 ? Input::kMouseRight : button == 1 ? Input::kMouseMiddle : 0;
  if (id == 0) return;
  const Vector2 at = ToPicture(cssX, cssY);
  auto held = std::find_if(mouse_.begin(), mouse_.end(), [button](const Held& h) { return h.source == button; });
  switch (phase) {
    case PointerPhase::Down: {
      if (held != mouse_.end()) return;
      // A press on the letterbox bars is still recorded, marked ignored. Otherwise a drag from
      // there onto the picture would look like hovering.
      const bool ignored = !OnPicture(at);
      mouse_.push_back({id, button, ignored});
      if (!ignored) Queue(PointerInputEvent::Kind::Down, id, at);
      return;
    }
    case PointerPhase::Move:
      // A move event reports button 0 whatever is held, so the held list decides whose move it is.
      // With two buttons down, each gets its own Move.
      if (mouse_.empty()) {
        Queue(PointerInputEvent::Kind::Move, Input::kMouseLeft, at);  // hovering
        return;
      }
      for (const Held& h : mouse_)
        if (!h.ignored) Queue(PointerInputEvent::Kind::Move, h.id, at);
      return;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      // Releases come from the whole document, so this drops those of presses begun elsewhere on
      // the page or already ended by ReleaseAll.
      if (held == mouse_.end()) return;
      if (!held->ignored)
        Queue(phase == PointerPhase::Up ? PointerInputEvent::Kind::Up : PointerInputEvent::Kind::Cancel, id, at);
      mouse_.erase(held);
      return;
  }
}

void WebSystem::TouchEvent(PointerPhase phase, long identifier, double cssX, double cssY) {
  const Vector2 at = ToPicture(cssX, cssY);
  auto held =
      std::find_if(touches_.begin(), touches_.end(), [identifier](const Held& h) { return h.source == identifier; });
  if (phase == PointerPhase::Down) {
    if (held != touches_.end()) return;
    // The browser's identifiers may be any numbers, so the game gets small reusable ids instead.
    // With fingers 0, 1 and 2 down, lifting 1 makes the next finger 1 again.
    int id = 0;  // the smallest id no finger holds
    while (std::any_of(touches_.begin(), touches_.end(), [id](const Held& h) { return h.id == id; })) ++id;
    const bool ignored = !OnPicture(at);
    touches_.push_back({id, identifier, ignored});
    if (!ignored) Queue(PointerInputEvent::Kind::Down, id, at);
    return;
  }
  if (held == touches_.end()) return;
  // Copied out because the erase below invalidates held.
  const int id = held->id;
  const bool ignored = held->ignored;
  if (phase == PointerPhase::Move) {
    if (!ignored) Queue(PointerInputEvent::Kind::Move, id, at);
    return;
  }
  touches_.erase(held);
  if (!ignored) Queue(phase == PointerPhase::Up ? PointerInputEvent::Kind::Up : PointerInputEvent::Kind::Cancel, id, at);
}

void WebSystem::KeyEvent(KeyCode key, bool down, bool repeat) {
  // A key still held down after ReleaseAll keeps sending repeats; dropping them stops it from
  // coming down again without a new press.
  if (repeat) return;
  const size_t k = static_cast<size_t>(key);
  // Only real changes pass, so the game sees downs and ups of a key in turn. The late release of a
  // key that ReleaseAll already let go ends here.
  if (k >= keysHeld_.size() || keysHeld_[k] == down) return;
  keysHeld_[k] = down;
  keys_.push_back({key, down});
}

// Ends every press and key by queueing Cancel and key-up events, which PumpEvents delivers even
// while paused. Pointers get Cancel rather than Up, so the press is not reported as an ordinary
// release. The lists are emptied as well, so the real releases find nothing held when they arrive.
// The position is left empty because a Cancel is passed on by id alone.
void WebSystem::ReleaseAll() {
  for (const Held& h : mouse_)
    if (!h.ignored) Queue(PointerInputEvent::Kind::Cancel, h.id, {});
  for (const Held& h : touches_)
    if (!h.ignored) Queue(PointerInputEvent::Kind::Cancel, h.id, {});
  mouse_.clear();
  touches_.clear();
  for (size_t k = 0; k < keysHeld_.size(); ++k)
    if (keysHeld_[k]) {
      keysHeld_[k] = false;
      keys_.push_back({static_cast<KeyCode>(k), false});
    }
}

void WebSystem::SetPauseAction(std::string label, std::function<void()> action) {
  pauseAction_.Set(std::move(label), std::move(action));
}

void WebSystem::SetPaused(bool paused) {
  // Without this, pausing twice would store the paused time scale of 0 as the one to restore, and
  // resuming would leave the game frozen.
  if (paused == paused_) return;
  paused_ = paused;
  // A press must begin under the current panel to count, so nothing is carried over from an
  // earlier pause.
  resumePressed_ = false;
  pauseAction_.Forget();
  Log::Info(paused ? "Paused" : "Resumed");
  if (paused) {
    scaleBeforePause_ = Time::timeScale();
    Time::SetTimeScale(0.f);
    ReleaseAll();  // nothing stays pressed under the panel: the joystick lets go, keys come up
  } else {
    Time::SetTimeScale(scaleBeforePause_);
  }
}

void WebSystem::VisibilityChanged(bool hidden) {
  // Coming back leaves the panel up until a tap, so play never resumes under a thumb by surprise.
  if (!hidden) return;
  SetPaused(true);
}

bool WebSystem::ContextLost() {
  if (contextLost_) return true;
  contextLost_ = true;
  // The GPU objects vanished with the context, so the renderer lets go of its handles now and
  // Initialize makes new ones in ContextRestored.
  renderer_->ForgetContext();
  Log::Warning("The WebGL context was lost; the game goes on undrawn until the browser gives it back");
  return true;  // taken: the browser may restore the context
}

void WebSystem::ContextRestored() {
  if (!contextLost_) return;
  const auto context = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_);
  emscripten_webgl_make_context_current(context);
  beltway_enable_extensions_again(static_cast<int>(context));
  std::string error;
  // The context handle and the loaded functions stay in use after a restoration; only the
  // renderer's GPU objects are built anew.
  if (!renderer_->Initialize(*functions_, error)) {
    Log::Error("The restored WebGL context cannot draw the game: " + error);
    return;  // still lost: a later restoration may do
  }
  // Cleared only after Initialize has succeeded, since RenderPass draws as soon as this is false.
  contextLost_ = false;
  Resize();
  Log::Info("The WebGL context is back; every GPU object was made again");
}

void WebSystem::PumpEvents() {
  Resize();
  // Handled before the loop below, so the Cancel events that ReleaseAll adds to pointers_ go out
  // in this same call.
  if (pauseRequested_) {
    pauseRequested_ = false;
    SetPaused(true);
  }
  for (const PointerInputEvent& e : pointers_) {
    // Cancel goes through to the game even while paused; otherwise a pointer held when the pause
    // began would stay down there.
    if (paused_ && e.kind != PointerInputEvent::Kind::Cancel) {
      // Paused: a tap on the picture resumes, one begun and ended on the action's button also
      // runs the action; the game sees none of it.
      const Vector2 onGui(e.position.x, static_cast<float>(Screen::height()) - e.position.y);
      if (e.kind == PointerInputEvent::Kind::Down) {
        resumePressed_ = true;
        pauseAction_.Press(onGui);
      }
      // The Down must have come while paused, so the release of an earlier press does not close
      // the panel.
      if (e.kind == PointerInputEvent::Kind::Up && resumePressed_) {
        // Read before SetPaused, which makes pauseAction_ forget the press. The action itself runs
        // last, with the time scale already restored.
        const bool act = pauseAction_.Release(onGui);
        SetPaused(false);
        if (act) pauseAction_.Run();
      }
      continue;
    }
    switch (e.kind) {
      case PointerInputEvent::Kind::Down:
        Input::PushPointerDown(e.pointerId, e.position);
        break;
      case PointerInputEvent::Kind::Move:
        Input::PushPointerMove(e.pointerId, e.position);
        break;
      case PointerInputEvent::Kind::Up:
        Input::PushPointerUp(e.pointerId, e.position);
        break;
      case PointerInputEvent::Kind::Cancel:
        Input::PushPointerCancel(e.pointerId);
        break;
    }
  }
  pointers_.clear();
  // Escape and P still reach the game as keys; a press does not while paused.
  const std::vector<QueuedKey> keys = std::move(keys_);
  keys_.clear();
  for (const QueuedKey& k : keys) {
    // Sent before the pause is toggled: the Escape that pauses reaches the game, while the one
    // that resumes is held back. Key-ups always pass, so no key sticks.
    if (!(paused_ && k.down)) k.down ? Input::PushKeyDown(k.key) : Input::PushKeyUp(k.key);
    if (k.down && (k.key == KeyCode::Escape || k.key == KeyCode::P)) SetPaused(!paused_);
  }
}

float WebSystem::NextFrameTime() {
  const double now = emscripten_get_now() / 1000.0;
  // A negative frameStart_ means no frame has been timed yet, so the first one counts as a
  // sixtieth of a second.
  const double elapsed = frameStart_ < 0.0 ? 1.0 / 60.0 : now - frameStart_;
  frameStart_ = now;
  // The scale is fed the unclamped time, and only while frames are really drawn. The canvas takes
  // on a new ratio at the next Resize, in PumpEvents.
  if (!contextLost_ && renderScale_.AddFrame(elapsed)) {
    char line[64];
    std::snprintf(line, sizeof line, "Drawing at %.2f pixels per CSS pixel", static_cast<double>(renderScale_.ratio()));
    Log::Info(line);
  }
  // After a ten-second gap the game is told 0.25 s, so it does not leap ahead.
  return static_cast<float>(std::clamp(elapsed, kMinFrameSeconds, kMaxFrameSeconds));
}

void WebSystem::GuiPass() {
  if (paused_) gl::DrawPausePanel(pauseAction_.label());
}

void WebSystem::RenderPass() {
  if (contextLost_) return;  // no GL call reaches a lost context
  const gl::GlFunctions& gl = *functions_;
  // A scissor box left on would limit the clear below. It has to cover the whole canvas, because
  // it also paints the letterbox bars black.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Viewport(0, 0, drawableWidth_, drawableHeight_);
  gl.ClearColor(0.f, 0.f, 0.f, 1.f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  // These are layout pixels, unlike the drawn pixels given to Viewport above; the pixel scale set
  // in Resize relates the two.
  renderer_->RenderFrame(viewport_.width, viewport_.height, viewport_.x, viewport_.y);
}

void WebSystem::SyncStorage() {
  std::string stamp = Stamp(persistentDataFolder());
  if (stamp == storageStamp_) return;
  // Remembered as the write starts, so the following frames do not ask for it again. A file
  // changed meanwhile alters the stamp and leads to another pass.
  storageStamp_ = std::move(stamp);
  beltway_sync_storage();
}

void WebSystem::Present() {
  // The browser shows the frame when the animation-frame callback returns; what is left is the
  // write-back of the data folder.
  SyncStorage();
}

void WebSystem::SetTitle(const std::string& title) {
  // Skips the call into the page when the title is unchanged, so setting it every frame costs
  // little.
  if (title == title_) return;
  title_ = title;
  beltway_set_title(title_.c_str());
}

void WebSystem::SetElementText(const char* elementId, const std::string& text) {
  beltway_set_text(elementId, text.c_str());
}

}  // namespace engine
