#include "gamedebug/LevelWatcher.h"

#include <exception>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/data/AssetStore.h"
#include "engine/gui/Gui.h"
#include "engine/scene/SceneObject.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelObject.h"

using namespace engine;

void LevelWatcher::Input() {
  const double now = Engine::Current().clock().unscaledTime;
  if (now < nextLook_) return;
  nextLook_ = now + kPollSeconds;
  Look();
}

void LevelWatcher::Look() {
  Engine& engine = Engine::Current();
  AssetStore* store = engine.GetSubsystem<AssetStore>();
  LevelManager* levels = engine.scene().FindObjectOfType<LevelManager>();
  if (!store || !levels || !levels->currentLevel || levels->playOrder().empty() || !levels->playOrder().front())
    return;
  const std::string name = LevelFileName(*levels->playOrder().front());
  std::string why;
  const std::filesystem::path file = store->FileOf(name, why);
  if (file.empty()) return;  // not a file of the assets folder (or gone): nothing to watch
  std::string text;
  try {
    text = files::ReadAll(file, kMaxAssetFileBytes);
  } catch (const std::exception& e) {
    // Being replaced right now: the next look reads it. A file over the limit stays refused.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxAssetFileBytes) {
      const std::string refused = "The level file " + name + " was not reloaded: " + e.what() +
                                  ". The game goes on with the level as it was.";
      if (refused != error_) Log::Error(refused);
      error_ = refused;
    }
    return;
  }
  if (name != watched_) {  // a new level: this is its text as played
    watched_ = name;
    text_ = std::move(text);
    return;
  }
  if (text == text_) return;
  text_ = std::move(text);

  const auto check = [&](SceneObject& root, std::string& problem) {
    const LevelCheckResult result = CheckLevelIn(engine.scene(), root.GetComponent<LevelObject>(), name);
    if (!result.ok) problem = result.problems.empty() ? "the level check failed" : result.problems.front();
    return result.ok;
  };
  if (!store->Reload(name, why, check)) {
    error_ = "The level file " + name + " was not reloaded: " + why + ". The game goes on with the level as it was.";
    Log::Error(error_);
    return;
  }
  error_.clear();
  ++reloads_;
  Log::Info("The level file " + name + " changed: the level is played again");
  levels->ReplayLevel();
}

void LevelWatcher::GuiPass() {
  if (error_.empty()) return;
  GuiStyle style = GuiSkin::Default().box;
  style.wordWrap = true;
  style.alignment = TextAnchor::UpperLeft;
  style.textColor = Color(1.f, 0.95f, 0.95f, 1.f);
  style.background = Color(0.55f, 0.05f, 0.05f, 0.9f);
  style.padding = RectOffset(16, 16, 12, 12);
  const float width = static_cast<float>(Screen::width());
  // Room for four wrapped lines: a level check's line names the file, the object and the field.
  const float height = static_cast<float>(style.resolvedFontSize()) * 1.3f * 4.f + 24.f;
  Gui::Label(Rect(0.f, 0.f, width, height), error_, style);
}
