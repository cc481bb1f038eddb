/*
 * Polls the file of the level at the front of the play order and turns a changed text into a
 * reload followed by a replay. Input() sets the pace and Look() does the work, comparing the file
 * with text_, the last text it read for the level named in watched_. Failures end up in error_,
 * which GuiPass() draws as a banner on each pass while it is not empty, using WrappedLines() to
 * reckon its height.
 */
#include "gamedebug/LevelWatcher.h"

#include <algorithm>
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
  // Unscaled time, so a scaled or paused game clock does not hold up the polling. A long frame
  // leads to one look, not several, since the next is set from now: a look at 10.0 allows the next
  // from 10.25.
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
      // text_ stays unchanged on this path, so every look comes back here; comparing with error_
      // logs the same refusal once.
      if (refused != error_) Log::Error(refused);
      error_ = refused;
    }
    return;
  }
  // Without this baseline, another level's text would count as an edit and replay the level.
  if (name != watched_) {  // a new level: this is its text as played
    watched_ = name;
    text_ = std::move(text);
    return;
  }
  if (text == text_) return;
  // Stored before the reload is tried, so a refused edit is not tried again until the text changes
  // once more.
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

size_t LevelWatcher::WrappedLines(std::string_view text, size_t perLine) {
  // With zero per line, the loop that splits long words would never shrink them.
  perLine = std::max<size_t>(perLine, 1);
  size_t lines = 1, used = 0;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\n') {
      ++lines, used = 0, ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    size_t word = end - at;
    // With 5 per line, "aaa bbb" needs 3 + 1 + 3 = 7, so the second word starts line two.
    if (used > 0 && used + 1 + word > perLine) ++lines, used = 0;
    if (used > 0) ++used;  // the space before the word
    // Strictly greater: 10 characters at 5 per line fill two lines, without an empty third.
    while (word > perLine) {  // a word longer than a line breaks anywhere
      word -= perLine;
      ++lines;
    }
    used += word;
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

void LevelWatcher::GuiPass() {
  if (error_.empty()) return;
  GuiStyle style = GuiSkin::Default().box;
  style.wordWrap = true;
  style.alignment = TextAnchor::UpperLeft;
  style.textColor = Color(1.f, 0.95f, 0.95f, 1.f);
  style.background = Color(0.55f, 0.05f, 0.05f, 0.9f);
  style.padding = RectOffset(16, 16, 12, 12);
  const float width = static_cast<float>(Screen::width()), screenHeight = static_cast<float>(Screen::height());
  // The box grows with the wrapped text, reckoning each character a wide one; a message that would
  // take more than half the screen is set smaller until it fits there.
  float height = 0.f;
  for (;;) {
    const float size = static_cast<float>(style.resolvedFontSize());
    // At least one, applied before the cast, because a negative float has no valid size_t value.
    const auto perLine = static_cast<size_t>(std::max(1.f, (width - static_cast<float>(style.padding.horizontal())) / (size * kCharWidth)));
    height = static_cast<float>(WrappedLines(error_, perLine)) * size * kLineHeight + static_cast<float>(style.padding.vertical());
    // At kSmallestFont the loop stops even if the box is still taller than half the screen.
    if (height <= screenHeight * 0.5f || style.resolvedFontSize() <= kSmallestFont) break;
    style.fontSize = style.resolvedFontSize() - 1;
  }
  Gui::Label(Rect(0.f, 0.f, width, height), error_, style);
}
