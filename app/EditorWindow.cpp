/*
 * Draws the level editor over the game window and switches between editing, playing the edit and
 * the plain game. While editing, the inspector calls Build each time it draws: Plan turns the
 * mouse into editor events, Panel edits through buttons and fields, and both work on the one
 * LevelEditor in editor_. Requests to start or stop a test play are only flagged while drawing,
 * and Input carries them out. A test play puts the edit into the asset store and borrows the
 * stored progress, so both must be put back when it ends. Autopilot runs go to a child process
 * with its own copy of the assets, which Input polls until it ends.
 */
#include "app/EditorWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "game/flow/LevelList.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/data/AssetStore.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/sdl/WindowSystem.h"
#include "game/flow/AuthoredRanges.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelObject.h"
#include "game/hall/Colors.h"
#include "game/hall/Section.h"
#include "play/SkillModel.h"

extern char** environ;

namespace beltway {

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr float kPanelWidth = 380.f;  // pixels of the side panel
// Panel is drawn every frame; this spaces out its looks at the level's file.
constexpr double kDiskLookSeconds = 1.0;
// The combos in Panel and IndexOf work with positions in this array, while the editor is given the
// text itself, so the spelling matters as well as the order.
constexpr const char* kColours[] = {"Red", "Blue", "Yellow", "Green"};
constexpr const char* kSkills[] = {"novice", "casual", "expert"};

// Alpha runs from 0 to 1 and is cut to a whole byte: 0.85 gives 216. An unknown colour name is
// drawn grey.
ImU32 ColourOf(std::string_view colour, float alpha = 1.f) {
  const int a = static_cast<int>(alpha * 255.f);
  if (colour == "Red") return IM_COL32(214, 58, 50, a);
  if (colour == "Blue") return IM_COL32(52, 110, 220, a);
  if (colour == "Yellow") return IM_COL32(238, 196, 40, a);
  if (colour == "Green") return IM_COL32(60, 176, 88, a);
  return IM_COL32(150, 150, 150, a);
}

int IndexOf(std::string_view colour) {
  for (int i = 0; i < 4; ++i)
    if (colour == kColours[i]) return i;
  // An unknown colour shows as the first entry, since a combo needs a valid index.
  return 0;
}

// The level's place in the scene's LevelManager `levels` (0 = first), or -1.
int PlaceInList(const std::string& assetName) {
  LevelManager* levels = FindObjectOfType<LevelManager>(true);
  if (!levels) return -1;
  // Empty entries are passed over but still counted, so the answer is the position in `levels`
  // itself, as the stored level setting and --level need it.
  for (size_t i = 0; i < levels->levels.size(); ++i)
    if (levels->levels[i] && LevelFileName(*levels->levels[i]) == assetName) return static_cast<int>(i);
  return -1;
}

}  // namespace

// A second beltway playing the edit headless, and where it plays.
struct EditorWindow::Runs {
  // -1 means there is no child to end. It must go back to -1 as soon as the child has been waited
  // for.
  pid_t pid = -1;
  fs::path folder;  // the temporary copy of the assets folder, and the report beside it
  std::string skill;
  int seeds = 0;
  // Counted from 1, as --level takes it: place 0 in the list is level 1.
  int level = 0;

  // Ends the child first and waits for it, so that it leaves no zombie and no longer writes into
  // the folder when that is removed. The wait blocks until the child has gone.
  ~Runs() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

EditorWindow::EditorWindow(WindowSystem& window, std::string program, bool available)
    : window_(window), program_(std::move(program)), available_(available) {
  std::snprintf(saveAsName_, sizeof saveAsName_, "%s", "LevelNew");
}

// The tool given to the inspector holds `this`, so it must be taken away before this object goes.
// Dropping runs_ also ends a child that is still playing.
EditorWindow::~EditorWindow() {
  runs_.reset();
  window_.inspector().SetTool({});
}

// The LevelEditor is made at the first call, with the hall as the scene has it then, and is reused
// for later levels. When the level cannot be opened the mode stays as it was.
bool EditorWindow::Open(const std::string& assetName) {
  AssetStore* store = Engine::Current().GetSubsystem<AssetStore>();
  if (!store) return false;
  if (!editor_) editor_ = std::make_unique<LevelEditor>(*store, HallOf(Engine::Current().scene()));
  std::string why;
  if (!editor_->Open(assetName, why)) {
    Log::Error("The level editor cannot open " + assetName + ": " + why);
    return false;
  }
  // The place counts from 0 and saveAsPlace_ from 1, so the level at place 0 offers 2. A level
  // that is not in the list offers 1.
  const int place = PlaceInList(assetName);
  saveAsPlace_ = place >= 0 ? place + 2 : 1;  // Save As offers the place after this level
  Show();
  Log::Info("The level editor opened " + assetName + ".json");
  return true;
}

// The one way into editing: for a newly opened level, for an edit left with F3 and for the return
// from a test play. It does not touch the edit itself.
void EditorWindow::Show() {
  mode_ = Mode::Editing;
  window_.SetPaused(false);
  window_.SetLetterbox(false);
  window_.inspector().SetTool([this](int w, int h) { Build(w, h); });
}

// Writes the edit under the data folder and leaves the level's own file alone. A failure is logged
// and not thrown, so the caller can go on closing.
void EditorWindow::KeepUnsavedEdit() {
  if (!editor_ || !editor_->isOpen() || !editor_->dirty()) return;
  const std::string& name = editor_->assetName();
  const fs::path file = Engine::Current().dataFolder() / "unsaved" / (name + ".json");
  try {
    fs::create_directories(file.parent_path());
    files::WriteAtomically(file, editor_->Text());
    Log::Warning("The level editor closed with " + name + ".json changed and not saved: the edit is kept in " +
                 file.string());
  } catch (const std::exception& e) {
    Log::Error("The level editor closed with " + name + ".json changed and not saved, and could not keep it: " +
               e.what());
  }
}

// Keeps editor_ and its edit, so that F3 can show them again through GuiPass.
void EditorWindow::Close() {
  window_.inspector().SetTool({});
  window_.SetLetterbox(true);
  mode_ = Mode::Off;
}

// Each flag is cleared before it is acted on, so a refused test play is not tried again on the
// next call. A running autopilot is looked at on each call, whatever the mode.
void EditorWindow::Input() {
  if (playRequested_) {
    playRequested_ = false;
    StartTestPlay();
  }
  if (stopRequested_) {
    stopRequested_ = false;
    StopTestPlay();
  }
  if (runs_) PollRuns();
}

void EditorWindow::GuiPass() {
  // The game's keys of this frame are known by now (the frame's input has been taken).
  if (mode_ == Mode::Playing && engine::Input::GetKeyDown(KeyCode::F5)) stopRequested_ = true;
  // F3 and F5 are read here only while the editor is not shown; while editing, Build reads them
  // through ImGui. With no edit open, F3 takes the first level of the play order.
  if (mode_ == Mode::Off && available_ && engine::Input::GetKeyDown(KeyCode::F3)) {
    LevelManager* levels = FindObjectOfType<LevelManager>();
    if (editor_ && editor_->isOpen())
      Show();  // the edit as it was left, saved or not
    else if (levels && !levels->playOrder().empty() && levels->playOrder().front())
      Open(LevelFileName(*levels->playOrder().front()));
  }
  if (mode_ != Mode::Playing) return;
  // Over the game: what is played, and the way back.
  GuiStyle style = GuiSkin::Default().button;
  const float w = static_cast<float>(Screen::width());
  // A screen 1000 wide gives a button 90 high and 270 wide, 18 from the right edge. Below about
  // 444 the height stays at 40.
  const float size = std::max(40.f, w * 0.09f);
  if (Gui::Button(Rect(w - size * 3.2f, size * 0.3f, size * 3.f, size), "Stop (F5)", style)) stopRequested_ = true;
}

// ---- test play ----------------------------------------------------------------------------------------

int EditorWindow::PlayablePlace(const char* refused) {
  const std::string& name = editor_->assetName();
  const int place = PlaceInList(name);
  if (place < 0)
    runsResult_ = std::string(refused) + ": " + name + " is not in the game's list of levels (Save As lists a new level)";
  else if (!editor_->check().ok)
    runsResult_ = std::string(refused) + ": " + editor_->check().problems.front();
  return editor_->check().ok ? place : -1;
}

// Everything that can refuse comes before the settings are touched, so a refusal leaves the stored
// progress and the mode as they were.
void EditorWindow::StartTestPlay() {
  if (!editor_ || mode_ != Mode::Editing) return;
  const std::string name = editor_->assetName();
  const int place = PlayablePlace("Not played");
  if (place < 0) return;
  Json document;
  std::string why;
  // The edit reaches the game as the text a save would hold, parsed and handed to the asset store.
  // No file is written, so an unsaved edit can be played.
  if (!ParseJson(editor_->Text(), document, why) ||
      !Engine::Current().GetSubsystem<AssetStore>()->Reload(name, std::move(document), why)) {
    runsResult_ = "Not played: " + why;
    return;
  }
  Settings& settings = Settings::Stored();
  const std::string levelKey(LevelManager::PrefsLevelKey), wonKey(LevelManager::PrefsLevelWonKey);
  // Whether each key existed is kept beside its value, because the number alone cannot tell a
  // missing key from a stored one.
  hadStoredLevel_ = settings.HasKey(levelKey);
  storedLevel_ = settings.GetInt(levelKey);
  hadStoredWon_ = settings.HasKey(wonKey);
  storedWon_ = settings.GetInt(wonKey);
  settings.SetInt(levelKey, place);
  settings.DeleteKey(wonKey);
  window_.inspector().SetTool({});
  window_.SetLetterbox(true);
  mode_ = Mode::Playing;
  // Loaded last, when the store holds the edit and the settings name its place.
  LoadScene(0);
  Log::Info("Test play of " + name + " (F5 comes back to the editor)");
}

// Undoes StartTestPlay: the store reads the level from its file again, the progress goes back and
// the scene is loaded anew. RestoreProgress must come before Show, which leaves the Playing mode
// that it checks for.
void EditorWindow::StopTestPlay() {
  if (mode_ != Mode::Playing) return;
  std::string why;
  if (!Engine::Current().GetSubsystem<AssetStore>()->Reload(editor_->assetName(), why))
    Log::Warning("The level editor could not read " + editor_->assetName() + " again after the test play: " + why);
  RestoreProgress();
  LoadScene(0);
  Show();
}

// Does nothing outside a test play, when the stored values would be stale or never set. A key that
// was absent before is deleted, not written as a number. The mode is left alone, so a second call
// writes the same values again.
void EditorWindow::RestoreProgress() {
  if (mode_ != Mode::Playing) return;
  Settings& settings = Settings::Stored();
  const std::string levelKey(LevelManager::PrefsLevelKey), wonKey(LevelManager::PrefsLevelWonKey);
  if (hadStoredLevel_) settings.SetInt(levelKey, storedLevel_);
  else settings.DeleteKey(levelKey);
  if (hadStoredWon_) settings.SetInt(wonKey, storedWon_);
  else settings.DeleteKey(wonKey);
}

// ---- autopilot runs -----------------------------------------------------------------------------------

void EditorWindow::StartRuns() {
  // One batch at a time: runs_ is held from a successful start until PollRuns has read the result.
  if (!editor_ || runs_) return;
  const std::string name = editor_->assetName();
  const int place = PlayablePlace("Not run");
  if (place < 0) return;
  // Owned here until the child has started, so each early return below also removes the temporary
  // folder.
  auto runs = std::make_unique<Runs>();
  std::random_device rd;
  // The random number keeps two editors on one machine from sharing a folder.
  runs->folder = fs::temp_directory_path() / ("beltway-editor-" + std::to_string(rd()));
  runs->skill = kSkills[std::clamp(runSkill_, 0, 2)];
  runs->seeds = runSeeds_;
  runs->level = place + 1;
  const fs::path assets = runs->folder / "assets";
  try {
    fs::create_directories(runs->folder);
    // The whole folder is copied and then the edited level written over its copy, so the child
    // plays the unsaved edit while the real assets stay as they are.
    fs::copy(Engine::Current().GetSubsystem<AssetStore>()->folder(), assets, fs::copy_options::recursive);
    files::WriteAtomically(assets / (name + ".json"), editor_->Text());
  } catch (const std::exception& e) {
    runsResult_ = std::string("Not run: ") + e.what();
    return;
  }
  // Place 2 in the list becomes "--level 3 --levels 1", so the report has a single row. With 16
  // cores the child gets 8 jobs; with one core, or a count the system cannot tell (0), it gets 1.
  std::vector<std::string> args = {program_,     "--report", (runs->folder / "report.md").string(),
                                   "--level",    std::to_string(runs->level), "--levels", "1",
                                   "--seeds",    std::to_string(runs->seeds), "--skill", runs->skill,
                                   "--assets-dir", assets.string(),          "--data-dir",
                                   (runs->folder / "data").string(),
                                   // half the cores: the editor stays quick while they play
                                   "--jobs", std::to_string(std::max(1u, std::thread::hardware_concurrency() / 2))};
  // These pointers lead into the strings of `args`, which must not change or go away before the
  // spawn. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output is opened on the log first and errors are then joined to it; in the other order errors
  // would go to the editor's own output. PollRuns quotes this log when the runs fail.
  posix_spawn_file_actions_addopen(&actions, 1, (runs->folder / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawn returns the error number instead of setting errno, which is why `rc` goes to
  // strerror. The program is taken as a path and not looked up in PATH.
  const int rc = posix_spawn(&runs->pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // After a failed spawn the pid is not defined; left as it is, the destructor could signal some
    // other process.
    runs->pid = -1;
    runsResult_ = "Not run: the autopilot could not be started (" + std::string(std::strerror(rc)) + ")";
    return;
  }
  runsResult_ = "Playing " + std::to_string(runs->seeds) + " games as " + runs->skill + "...";
  runs_ = std::move(runs);
}

// Called from Input while runs_ is held. WNOHANG makes waitpid answer 0 at once while the child
// still plays, so the frame is not held up.
void EditorWindow::PollRuns() {
  int status = 0;
  const pid_t done = ::waitpid(runs_->pid, &status, WNOHANG);
  if (done == 0) return;
  // The child has been collected and its number may be given to another process, so the destructor
  // must not signal it.
  runs_->pid = -1;
  std::ifstream csv(runs_->folder / "report.csv");
  std::string header, row;
  std::getline(csv, header);
  std::getline(csv, row);
  std::vector<std::string> cells;
  std::stringstream cut(row);
  for (std::string cell; std::getline(cut, cell, ',');) cells.push_back(cell);
  if (done < 0 || !WIFEXITED(status) || cells.size() < 13) {
    std::string log;
    try {
      log = files::ReadAll(runs_->folder / "log", 4096);
    } catch (const std::exception&) {
    }
    runsResult_ = "The autopilot runs failed" + (log.empty() ? std::string() : ": " + log);
  } else {
    // level,name,preset,runs,wins,win_rate,win_rate_low,win_rate_high,median_time_s,bags_lost,
    // closest_call,largest_stack,tightest_catch_s
    char line[256];
    // The rates are fractions and are shown as percentages: 17 wins of 20 with 0.85, 0.7 and 0.95
    // read "won 17 of 20 (85%, 95% 70-95%)".
    std::snprintf(line, sizeof line, "%s: won %s of %s (%.0f%%, 95%% %.0f-%.0f%%), tightest catch %s s",
                  cells[2].c_str(), cells[4].c_str(), cells[3].c_str(), 100.0 * std::atof(cells[5].c_str()),
                  100.0 * std::atof(cells[6].c_str()), 100.0 * std::atof(cells[7].c_str()),
                  cells[12].empty() ? "-" : cells[12].c_str());
    runsResult_ = line;
  }
  runs_.reset();
}

// ---- drawing ------------------------------------------------------------------------------------------

void EditorWindow::Build(int width, int height) {
  if (!editor_ || !editor_->isOpen()) return;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float panel = std::min(kPanelWidth, w * 0.5f);
  Plan(0.f, 0.f, w - panel, h);
  Panel(w - panel, panel, h);

  ImGuiIO& io = ImGui::GetIO();
  // While a text field has the keyboard, Delete or Ctrl+Z belongs to the text and must not change
  // the level.
  if (!io.WantTextInput) {
    const bool ctrl = io.KeyCtrl, shift = io.KeyShift;
    using Key = EditorEvent::Key;
    // `false` turns key repeat off, so Delete, S, F5 and F3 act once per press, while Z and Y
    // repeat when held to step through several edits.
    if (ImGui::IsKeyPressed(SDL_SCANCODE_DELETE, false)) editor_->Handle(EditorEvent::Press(Key::Delete));
    if (ImGui::IsKeyPressed(SDL_SCANCODE_Z)) editor_->Handle(EditorEvent::Press(Key::Z, ctrl, shift));
    if (ImGui::IsKeyPressed(SDL_SCANCODE_Y)) editor_->Handle(EditorEvent::Press(Key::Y, ctrl, shift));
    if (ImGui::IsKeyPressed(SDL_SCANCODE_S, false)) editor_->Handle(EditorEvent::Press(Key::S, ctrl, shift));
    if (ImGui::IsKeyPressed(SDL_SCANCODE_F5, false)) playRequested_ = true;
    if (ImGui::IsKeyPressed(SDL_SCANCODE_F3, false)) Close();
  }
}

// Draws the hall from above, back to front, then reads the mouse through one invisible button over
// the whole area. Nothing is changed here directly: presses, moves and releases go to the editor
// in floor coordinates.
void EditorWindow::Plan(float left, float top, float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(left, top));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::SetNextWindowBgAlpha(1.f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.f, 0.f));
  ImGui::Begin("##plan", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleVar();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const EditorHall hall = HallOf(Engine::Current().scene());
  // These rectangles hold the least and greatest x in x and y, and the least and greatest z in z
  // and w.
  const Vector4 reach = editor_->reach(), belt = hall.belt, floor = hall.carrierLimits;
  // The view: the reach and the belt with a margin, x to the right and z (along the belt) up, as
  // the game's camera sees the hall.
  const float x0 = std::min(reach.x, belt.x) - 1.f, x1 = std::max(reach.y, belt.y) + 1.f;
  const float z0 = std::min(reach.z, belt.z) - 1.f, z1 = std::max(reach.w, belt.w) + 1.f;
  // The smaller ratio lets the whole view fit both ways, and the rest becomes equal margins. A
  // view of 18 by 20 units in 900 by 700 pixels takes min(50, 35) = 35, so it is 630 wide with 135
  // free on each side.
  const float scale = std::min(width / (x1 - x0), height / (z1 - z0));
  const float ox = left + (width - (x1 - x0) * scale) * 0.5f, oy = top + (height - (z1 - z0) * scale) * 0.5f;
  // Screen y grows downward, so z is measured from z1 at the top. floorAt is the exact inverse and
  // must change together with this, or clicks would miss what is drawn.
  const auto at = [&](float x, float z) { return ImVec2(ox + (x - x0) * scale, oy + (z1 - z) * scale); };
  const auto floorAt = [&](ImVec2 p) { return Vector2(x0 + (p.x - ox) / scale, z1 - (p.y - oy) / scale); };
  // Gives the upper left and lower right corners, so the greatest z goes with the first.
  const auto rect = [&](Vector4 r) { return std::pair{at(r.x, r.w), at(r.y, r.z)}; };

  draw.AddRectFilled(ImVec2(left, top), ImVec2(left + width, top + height), IM_COL32(24, 27, 34, 255));
  // Lines fall on whole units, starting at the first one inside the view (-7 for -7.4), and each
  // fifth one is brighter.
  for (float x = std::ceil(x0); x <= x1; x += 1.f)
    draw.AddLine(at(x, z0), at(x, z1), IM_COL32(255, 255, 255, std::fmod(x, 5.f) == 0.f ? 28 : 12));
  for (float z = std::ceil(z0); z <= z1; z += 1.f)
    draw.AddLine(at(x0, z), at(x1, z), IM_COL32(255, 255, 255, std::fmod(z, 5.f) == 0.f ? 28 : 12));
  const auto [f0, f1] = rect(floor);
  draw.AddRectFilled(f0, f1, IM_COL32(70, 76, 90, 255));
  draw.AddText(ImVec2(f0.x + 4.f, f1.y - 18.f), IM_COL32(200, 205, 215, 255), "carrier's floor");
  const auto [b0, b1] = rect(belt);
  draw.AddRectFilled(b0, b1, IM_COL32(40, 40, 44, 255));
  draw.AddRect(b0, b1, IM_COL32(150, 150, 160, 255), 0.f, 0, 2.f);
  for (float z = belt.w - 1.f; z > belt.z; z -= 2.f) {  // the belt runs toward -z
    const ImVec2 c = at((belt.x + belt.y) * 0.5f, z);
    draw.AddTriangleFilled(ImVec2(c.x - 0.3f * scale, c.y - 0.2f * scale), ImVec2(c.x + 0.3f * scale, c.y - 0.2f * scale),
                           ImVec2(c.x, c.y + 0.3f * scale), IM_COL32(120, 120, 130, 255));
  }
  draw.AddText(ImVec2(b0.x + 2.f, b0.y - 18.f), IM_COL32(200, 205, 215, 255), "belt");
  const auto [r0, r1] = rect(reach);
  draw.AddRect(r0, r1, IM_COL32(255, 160, 60, 255), 0.f, 0, 2.f);
  draw.AddText(ImVec2(r0.x + 4.f, r0.y + 4.f), IM_COL32(255, 160, 60, 255), "reach: sections stay inside");

  const std::vector<Section*> sections = editor_->sections();
  const float pad = LevelEditor::kPadHalf;
  // The index is the section's identity for selected() and Marked(), so this order must be the
  // editor's own.
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& section = *sections[i];
    const Vector3 p = section.transform().localPosition();
    const ImVec2 a = at(p.x - pad, p.z + pad), b = at(p.x + pad, p.z - pad);
    const std::string colour = LevelEditor::ColourOf(section);
    draw.AddRectFilled(a, b, ColourOf(colour, 0.85f), 3.f);
    const bool picked = static_cast<int>(i) == editor_->selected();
    const bool marked = editor_->Marked(static_cast<int>(i));
    // The mark sits 4 pixels outside the pad and the selection 2, so a section that has both shows
    // both.
    if (marked) {
      draw.AddRect(ImVec2(a.x - 4.f, a.y - 4.f), ImVec2(b.x + 4.f, b.y + 4.f), IM_COL32(255, 40, 40, 255), 3.f, 0, 3.f);
      draw.AddText(ImVec2(b.x - 14.f, a.y + 2.f), IM_COL32(255, 255, 255, 255), "!");
    }
    if (picked) draw.AddRect(ImVec2(a.x - 2.f, a.y - 2.f), ImVec2(b.x + 2.f, b.y + 2.f), IM_COL32(255, 255, 255, 255), 3.f, 0, 3.f);
    char label[96];
    // Five bags read "5 bags, 3 waiting"; the max keeps 0 or 1 from showing a negative number.
    std::snprintf(label, sizeof label, "%s\n%d bags, %d waiting", section.sceneObject().name().c_str(),
                  section.passengerCount, std::max(0, section.passengerCount - 2));
    draw.AddText(ImVec2(a.x + 4.f, a.y + 4.f), IM_COL32(255, 255, 255, 255), label);
  }

  // The plan's mouse: a press picks and starts a drag, moves drag, the release ends it.
  ImGui::SetCursorScreenPos(ImVec2(left, top));
  // The button stays active while the mouse is held, even beyond its edge, so a drag that leaves
  // the plan goes on and still gets its release.
  ImGui::InvisibleButton("##floor", ImVec2(width, height));
  const ImGuiIO& io = ImGui::GetIO();
  const Vector2 m = floorAt(io.MousePos);
  // The frame of the press sends only Down. Later frames send Move only when the mouse has moved,
  // so holding it still adds no events.
  if (ImGui::IsItemActivated()) editor_->Handle(EditorEvent::Down(m.x, m.y, io.KeyShift));
  else if (ImGui::IsItemActive() && (io.MouseDelta.x != 0.f || io.MouseDelta.y != 0.f))
    editor_->Handle(EditorEvent::Move(m.x, m.y, io.KeyShift));
  if (ImGui::IsItemDeactivated()) editor_->Handle(EditorEvent::Up(m.x, m.y, io.KeyShift));
  ImGui::End();
}

// Redrawn from the editor's current state every frame. The fields work on local copies, and a
// change is handed to the editor, not written into the sections here.
void EditorWindow::Panel(float left, float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(left, 0.f));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::SetNextWindowBgAlpha(1.f);
  ImGui::Begin("Level editor", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  LevelEditor& e = *editor_;
  std::string why;

  const double now = Engine::Current().clock().unscaledTime;
  // The answer is kept between looks, so the notice below follows the file with up to a second's
  // delay.
  if (now >= nextDiskLook_) {
    nextDiskLook_ = now + kDiskLookSeconds;
    changedOnDisk_ = e.ChangedOnDisk();
  }
  ImGui::Text("%s.json%s", e.assetName().c_str(), e.dirty() ? "  (changed)" : "");
  ImGui::TextDisabled("F3 closes, F5 plays; Ctrl+Z, Ctrl+Y, Delete, Ctrl+S");
  if (ImGui::Button("Save")) e.Save();
  ImGui::SameLine();
  // Each BeginDisabled needs its EndDisabled whether or not the button was pressed, or the widgets
  // after it would be disabled too.
  ImGui::BeginDisabled(!e.canUndo());
  if (ImGui::Button("Undo")) e.Undo();
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(!e.canRedo());
  if (ImGui::Button("Redo")) e.Redo();
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button("Play (F5)")) playRequested_ = true;
  if (changedOnDisk_) {
    ImGui::TextColored(ImVec4(1.f, 0.75f, 0.3f, 1.f), "%s.json was changed on disk by someone else.", e.assetName().c_str());
    if (ImGui::Button("Overwrite it with this edit")) e.Save(true);
    ImGui::SameLine();
    if (ImGui::Button("Take the file's version")) e.Revert(why);
  }
  ImGui::SetNextItemWidth(120.f);
  ImGui::InputText("##saveas", saveAsName_, sizeof saveAsName_);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(80.f);
  ImGui::InputInt("place##saveas", &saveAsPlace_);
  // Keeps the place at 1 or more before 1 is taken off for the index: a negative number cast to
  // size_t would become a huge one.
  saveAsPlace_ = std::max(1, saveAsPlace_);
  ImGui::SameLine();
  // Saved as a new level, it is in the game's list once the scene is read again.
  if (ImGui::Button("Save As") && e.SaveAs(saveAsName_, static_cast<size_t>(saveAsPlace_ - 1))) LoadScene(0);
  if (!e.status().empty())
    ImGui::TextColored(e.statusIsError() ? ImVec4(1.f, 0.45f, 0.4f, 1.f) : ImVec4(0.6f, 0.9f, 0.6f, 1.f), "%s",
                       e.status().c_str());

  ImGui::Separator();
  ImGui::TextColored(ImVec4(1.f, 0.82f, 0.35f, 1.f), "Level");
  // The four arrays run in parallel, and the loop casts the index to Tuning, so their order must
  // match the values of that enum from 0 up. The range is only shown here, not applied.
  float tuning[3] = {e.tuning(Tuning::SpawnTime), e.tuning(Tuning::BeltSpeed), e.tuning(Tuning::PlayerSpeed)};
  const authored::Range ranges[3] = {authored::kSpawnTime, authored::kBeltSpeed, authored::kPlayerSpeed};
  const char* names[3] = {"spawnTime", "beltSpeed", "playerSpeed"};
  const float steps[3] = {0.1f, 0.002f, 0.01f};
  for (int i = 0; i < 3; ++i) {
    ImGui::SetNextItemWidth(150.f);
    if (ImGui::InputFloat(names[i], &tuning[i], steps[i], steps[i] * 10.f, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue))
      e.SetTuning(static_cast<Tuning>(i), tuning[i]);
    ImGui::SameLine();
    ImGui::TextDisabled("%g to %g", ranges[i].min, ranges[i].max);
  }

  ImGui::Separator();
  ImGui::TextColored(ImVec4(1.f, 0.82f, 0.35f, 1.f), "Sections");
  const std::vector<Section*> sections = e.sections();
  for (size_t i = 0; i < sections.size(); ++i) {
    const Vector3 p = sections[i]->transform().localPosition();
    char row[128];
    // ImGui hides what follows "##" but counts it in the row's identity, so two sections with
    // equal names, positions and counts remain separate rows.
    std::snprintf(row, sizeof row, "%s%s  (%g, %g)  %d##%zu", e.Marked(static_cast<int>(i)) ? "! " : "",
                  sections[i]->sceneObject().name().c_str(), p.x, p.z, sections[i]->passengerCount, i);
    if (ImGui::Selectable(row, static_cast<int>(i) == e.selected())) e.Select(static_cast<int>(i));
  }
  // Asked after the list has been drawn, so a click on a row shows that section's fields in the
  // same frame.
  if (Section* picked = e.selectedSection()) {
    int colour = IndexOf(LevelEditor::ColourOf(*picked));
    ImGui::SetNextItemWidth(120.f);
    if (ImGui::Combo("colour", &colour, kColours, 4)) e.SetColour(kColours[colour], why);
    int count = picked->passengerCount;
    ImGui::SetNextItemWidth(120.f);
    if (ImGui::InputInt("passengerCount", &count, 1, 5, ImGuiInputTextFlags_EnterReturnsTrue)) e.SetPassengerCount(count);
    ImGui::SameLine();
    ImGui::TextDisabled("0 to %d", authored::kMaxPassengerCount);
    // Last in this branch because `picked`, and the `sections` list above, may no longer be valid
    // once the section is deleted.
    if (ImGui::Button("Delete section")) e.DeleteSelected();
  } else {
    ImGui::TextDisabled("Click a pad to pick it; drag to move (Shift: free).");
  }
  ImGui::SetNextItemWidth(120.f);
  ImGui::Combo("##add", &addColour_, kColours, 4);
  ImGui::SameLine();
  if (ImGui::Button("Add section")) e.AddSection(kColours[addColour_], why);

  ImGui::Separator();
  const LevelCheckResult& check = e.check();
  if (check.ok)
    ImGui::TextColored(ImVec4(0.5f, 0.9f, 0.5f, 1.f), "Level check: the level can be played");
  else
    ImGui::TextColored(ImVec4(1.f, 0.45f, 0.4f, 1.f), "Level check: refused (%zu)", check.problems.size());
  ImGui::PushTextWrapPos(0.f);
  // The text goes through "%s" so that a percent sign in a message is printed and not read as a
  // format.
  for (const std::string& line : check.problems) ImGui::TextColored(ImVec4(1.f, 0.6f, 0.55f, 1.f), "%s", line.c_str());
  for (const std::string& line : check.warnings) ImGui::TextColored(ImVec4(1.f, 0.85f, 0.4f, 1.f), "%s", line.c_str());
  ImGui::PopTextWrapPos();

  ImGui::Separator();
  ImGui::TextColored(ImVec4(1.f, 0.82f, 0.35f, 1.f), "Autopilot");
  ImGui::SetNextItemWidth(100.f);
  ImGui::Combo("##skill", &runSkill_, kSkills, 3);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90.f);
  ImGui::InputInt("seeds", &runSeeds_);
  // Applied after the field, so StartRuns gets a count in range: a typed 0 becomes 1 and 5000
  // becomes 1000.
  runSeeds_ = std::clamp(runSeeds_, 1, 1000);
  ImGui::SameLine();
  // A press may set runs_ before EndDisabled; the pair still matches, since neither call depends
  // on it.
  ImGui::BeginDisabled(runs_ != nullptr);
  if (ImGui::Button("Run")) StartRuns();
  ImGui::EndDisabled();
  // Test play refusals and autopilot results share this line, and the newest replaces the last. It
  // is printed unformatted because results contain percent signs.
  if (!runsResult_.empty()) {
    ImGui::PushTextWrapPos(0.f);
    ImGui::TextUnformatted(runsResult_.c_str());
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
}

}  // namespace beltway
