#pragma once
// The level editor in the desktop window: the plan of the hall from above and the side panel,
// drawn with Dear ImGui over the game (as a tool of the inspector's, engine/sdl/LiveEditor.h), on
// the headless document of editor/LevelEditor.h.
//
// Keys: F3 opens the editor on the level being played and closes it (F3 again shows the edit as it
// was left; a window closed with an edit not saved keeps it in the data folder); in the editor, Delete removes
// the picked section, Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+S saves, F5 plays the edit
// with the player's controls, and F5 again (or the Stop button over the game) comes back to the
// editor with the edit as it was. While the editor is open the game is stopped and sees no input.
//
// Test play plays the edit as it is, saved or not: the asset store takes the edited document for
// the level's file (the file itself is not written) and the scene is loaded at that level; Stop
// gives the store the file again and puts the stored progress back as it was.
//
// Autopilot runs: the edit is written into a temporary copy of the assets folder, and a second
// beltway process plays it headless (`--report` over that level, one skill preset, N seeds) while
// the editor goes on; the panel shows the win rate and the tightest catch when it is done.
// Main thread only.

#include <memory>
#include <string>
#include <sys/types.h>

#include "editor/LevelEditor.h"
#include "engine/scene/Engine.h"

namespace engine {
class WindowSystem;
}

namespace beltway {

class EditorWindow : public engine::Subsystem {
 public:
  // `program` is this executable (for the autopilot runs); `available`: F3 opens the editor.
  EditorWindow(engine::WindowSystem& window, std::string program, bool available);
  ~EditorWindow() override;

  // Opens the editor on the level template `assetName`; false (logged) when it cannot be read.
  bool Open(const std::string& assetName);
  void Close();
  // Shows the open edit again (F3 after F3), as it was left.
  void Show();
  // The window is closing: an edit not saved is written to <data folder>/unsaved/levels/<name>.json
  // (never into the assets folder), with a warning line naming it.
  void KeepUnsavedEdit();
  bool editing() const { return mode_ == Mode::Editing; }
  bool testPlaying() const { return mode_ == Mode::Playing; }

  // Puts the stored progress back as it was before a test play under way (the window is closing
  // while the edit is played: what the player reached must not change).
  void RestoreProgress();

  void Input() override;
  void GuiPass() override;

 private:
  enum class Mode { Off, Editing, Playing };
  struct Runs;

  void Build(int width, int height);
  void Plan(float left, float top, float width, float height);
  void Panel(float left, float width, float height);
  // The edited level's place in the game's list, or -1 with the panel saying why it cannot be
  // played (`refused` begins the line).
  int PlayablePlace(const char* refused);
  void StartTestPlay();
  void StopTestPlay();
  void StartRuns();
  void PollRuns();

  engine::WindowSystem& window_;
  std::string program_;
  bool available_ = true;
  Mode mode_ = Mode::Off;
  bool playRequested_ = false, stopRequested_ = false;
  std::unique_ptr<LevelEditor> editor_;
  // Test play: what it changed, to put back.
  int storedLevel_ = 0;
  bool hadStoredLevel_ = false;
  int storedWon_ = 0;
  bool hadStoredWon_ = false;
  // The panel's inputs.
  int addColour_ = 0;
  char saveAsName_[65] = {};
  int saveAsPlace_ = 0;
  int runSeeds_ = 20;
  int runSkill_ = 1;
  std::unique_ptr<Runs> runs_;
  std::string runsResult_;
  double nextDiskLook_ = 0.0;
  bool changedOnDisk_ = false;
};

}  // namespace beltway
