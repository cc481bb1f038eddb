#pragma once
// LevelWatcher: live editing of levels (`beltway --watch`). While the game runs it looks at the
// file of the level being played a few times a second; when the file's text changes it reads the
// level again and reloads the scene as LevelManager::ReplayLevel does, so the edit is played at
// once.
//
// A broken edit (a file that does not parse, bad data, or a level that fails the level check) does
// not stop the game: the asset store keeps the level as it was, play goes on, and the error is
// logged once per edit and shown at the top of the screen until an edit loads. The file being
// written in two steps is harmless: the next look sees the whole text.
//
// Install it on the engine next to the asset store: engine.AddSubsystem<LevelWatcher>(). It only
// reads the game; without it the game plays the same. Main thread only.

#include <string>
#include <string_view>

#include "engine/scene/Engine.h"

class LevelWatcher : public engine::Subsystem {
 public:
  static constexpr double kPollSeconds = 0.25;  ///< unscaled seconds between two looks at the file

  // The asset name of the level file watched now ("levels/Level01"), empty before a level is made.
  const std::string& watched() const { return watched_; }
  // Why the last edit was not taken; empty when it was, or before any edit.
  const std::string& error() const { return error_; }
  // How many edits have been taken (each reloaded the scene).
  int reloads() const { return reloads_; }

  // Looks at the file when the time has come (the frame's input phase, so a reload falls at the
  // frame's end).
  void Input() override;
  // Draws the error, if any, over the game.
  void GuiPass() override;
  // Lines `text` takes, wrapped at spaces into lines of `perLine` characters (and at line breaks).
  static size_t WrappedLines(std::string_view text, size_t perLine);
  // The banner's reckoning of the font: a character at most this many font sizes wide, a line this
  // many high; and the smallest font it sets a long message in.
  static constexpr float kCharWidth = 0.62f;
  static constexpr float kLineHeight = 1.3f;
  static constexpr int kSmallestFont = 12;

 private:
  void Look();

  std::string watched_;
  std::string text_;  ///< the watched file's text as last seen
  std::string error_;
  int reloads_ = 0;
  double nextLook_ = 0.0;
};
