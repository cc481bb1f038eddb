#pragma once
// LevelEditor: the level editor's document, headless. It holds one level template open for
// editing, the designer's selection, an undo history over every change, and the level check's
// verdict after each change, and it saves the level back to its file through the scene writer.
// The window draws it and turns the mouse and keys into EditorEvents (app/EditorWindow.cpp);
// tests drive it through the same events.
//
// Contract:
// - Places are on the floor plane, world units: x across the hall, z along the belt (the level is
//   made at the world origin, so a section's local position is its place in the hall).
// - A drag moves the picked section in steps of kGridStep from where it was (Shift: free, to
//   kFreeStep), and never past the carrier's reach: the carrier's floor rectangle grown by
//   authored::kSectionReach on every side (the same limit the level check holds sections to).
// - Every change (a whole drag, a field, an added, removed or recoloured section) is one step of
//   the history; at least kUndoSteps steps are kept. Undo and redo restore the level and the
//   selection as they were.
// - Save refuses a level the check refuses, with the check's reason, and writes nothing then.
//   Files are replaced atomically (engine/core/Files.h); a failed write keeps the old file and the
//   edit, and says so. Only files of the assets folder given are ever written: the level's own,
//   a new one under levels/, and the scene that lists the levels.
// - A level file changed on disk by someone else since it was opened (or last saved) is not
//   overwritten unless the designer says so (Save(true)).
// The document is the level file's JSON in the file's own layout (engine::kHandLayout): a change rewrites
// only the values it changes, so an unchanged level saves byte for byte and a moved section
// changes only its own lines. After each change the level's tree is built again from the
// document by the scene reader, into the asset store's dormant scene (where it never awakes or
// plays), and the check judges that tree. Main thread only.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Json.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Ref.h"
#include "game/flow/LevelCheck.h"

namespace engine {
class AssetStore;
class Scene;
class SceneObject;
}  // namespace engine
class LevelObject;
class Passenger;
class Section;

// What the editor knows of the hall around the level, read from the game's scene.
struct EditorHall {
  std::vector<engine::Ref<Passenger>> passengerPrefabs;  ///< the hub's, for the level check
  engine::Vector4 carrierLimits{-5.6f, 3.f, -1.5f, 13.5f};  ///< least x, greatest x, least z, greatest z
  engine::Vector4 belt{2.9f, 4.1f, -2.f, 14.f};             ///< the belt's surface, same order
  std::string levelList = "scenes/Game";  ///< the scene asset whose LevelManager lists the levels
};

// The hall of `scene` (the game's, loaded): its hub's passenger templates, the carrier's limits,
// the belt's surface. Leaves the defaults for what the scene does not hold.
EditorHall HallOf(engine::Scene& scene);

// One input of the designer, as the window (or a test) gives it.
struct EditorEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, Key };
  enum class Key { None, Delete, Z, Y, S };
  Kind kind = Kind::PointerDown;
  float x = 0.f, z = 0.f;  ///< the pointer's point on the floor, world units
  bool shift = false;      ///< free placement while dragging; with Ctrl+Z: redo
  bool ctrl = false;
  Key key = Key::None;

  static EditorEvent Down(float x, float z, bool shift = false) { return {Kind::PointerDown, x, z, shift}; }
  static EditorEvent Move(float x, float z, bool shift = false) { return {Kind::PointerMove, x, z, shift}; }
  static EditorEvent Up(float x, float z, bool shift = false) { return {Kind::PointerUp, x, z, shift}; }
  static EditorEvent Press(Key key, bool ctrl = false, bool shift = false) {
    EditorEvent e;
    e.kind = Kind::Key;
    e.key = key;
    e.ctrl = ctrl;
    e.shift = shift;
    return e;
  }
};

// The level's tuning fields the panel edits.
enum class Tuning { SpawnTime, BeltSpeed, PlayerSpeed };

class LevelEditor {
 public:
  static constexpr float kGridStep = 0.5f;   ///< world units a drag moves in
  static constexpr float kFreeStep = 0.01f;  ///< the finest place a free drag gives
  static constexpr size_t kUndoSteps = 200;

  LevelEditor(engine::AssetStore& store, EditorHall hall);
  ~LevelEditor();
  LevelEditor(const LevelEditor&) = delete;
  LevelEditor& operator=(const LevelEditor&) = delete;

  // Opens the level template `assetName` ("levels/Level03") from its file. False, with `why`, when
  // it cannot be read or has bad data; what was open stays open then.
  bool Open(std::string_view assetName, std::string& why);
  bool isOpen() const { return root_ != nullptr; }
  const std::string& assetName() const { return assetName_; }

  // ---- the level ----
  engine::SceneObject* root() const { return root_.get(); }
  LevelObject* level() const;
  // The level's sections, in file order (the root's children that hold a Section).
  std::vector<Section*> sections() const;
  // The section's colour key ("Red"), from its collector tag; "" for none.
  static std::string ColourOf(const Section& section);
  // The level's text as Save would put it in the file.
  std::string Text() const;
  // Whether the level differs from its file as last read or written.
  bool dirty() const { return Text() != savedText_; }

  // ---- the selection ----
  int selected() const { return selected_; }  ///< index in sections(), -1 for none
  Section* selectedSection() const;
  void Select(int index);
  // The section whose pad (a kPadHalf square around its place) holds the floor point; -1 if none.
  int SectionAt(float x, float z) const;
  static constexpr float kPadHalf = 1.5f;

  // ---- input ----
  // A press on a pad picks that section and starts a drag; a press elsewhere drops the selection.
  // Delete removes the picked section; Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; Ctrl+S saves.
  void Handle(const EditorEvent& event);
  bool dragging() const { return dragging_; }

  // ---- changes (each one step of the history) ----
  // The place a drag from `from` by `by` gives, snapped (or free) and held to the reach.
  engine::Vector3 DragTarget(engine::Vector3 from, float byX, float byZ, bool free) const;
  // The rectangle sections must stand in (least x, greatest x, least z, greatest z).
  engine::Vector4 reach() const;
  void MoveSelected(engine::Vector3 to);
  void DeleteSelected();
  // Adds a section of `colour` from its template, at a free place in the reach; selects it.
  bool AddSection(std::string_view colour, std::string& why);
  // Replaces the picked section with the template of `colour`, keeping its place, name order and
  // passenger count.
  bool SetColour(std::string_view colour, std::string& why);
  // The panel's fields, held to the ranges the level check allows.
  void SetPassengerCount(int count);
  void SetTuning(Tuning field, float value);
  float tuning(Tuning field) const;

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  size_t undoSteps() const { return undo_.size(); }
  void Undo();
  void Redo();

  // ---- the check ----
  const LevelCheckResult& check() const { return check_; }
  // Whether the check names the section `index` (or something inside it) in a problem or warning.
  bool Marked(int index) const;

  // ---- saving ----
  // Writes the level to its file. Refused (false, nothing written) while the check fails, or when
  // the file changed on disk since it was read, unless `overwriteChanged`. The asset store reads
  // the new file at once, so the next level load plays it.
  bool Save(bool overwriteChanged = false);
  // Writes the level as the new file levels/<name>.json (a name of letters, digits, '-' and '_';
  // an existing file is not replaced) and lists it in the scene's LevelManager `levels` at
  // `place` (0 = first; past the end: last). The edit then continues on the new file.
  bool SaveAs(std::string_view name, size_t place);
  // Whether the level's file differs from what was read or last written (someone else wrote it).
  bool ChangedOnDisk() const;
  // Reads the file again, dropping the edit (one step of the history, so it can be undone).
  bool Revert(std::string& why);
  // The last outcome the panel shows: "Saved levels/Level03.json", "Not saved: ...".
  const std::string& status() const { return status_; }
  bool statusIsError() const { return statusError_; }

 private:
  struct Step {
    std::string text;
    int selected = -1;
  };

  // Builds the tree of `document` and makes it the level; false (the level as it was) on bad data.
  bool Load(engine::Json document, std::string& why);
  // Load, as one step of the history.
  bool Commit(engine::Json document, int selectedAfter, std::string& why);
  void Rebuild(const Step& step);
  void Change(const std::string& before, int selectedBefore);
  // The document's node of the section `index` (a child of the root), or nullptr.
  engine::Json* NodeOf(engine::Json& document, int index) const;
  void Recheck();
  std::filesystem::path FileOf(const std::string& assetName, std::string& why) const;
  // The file of `assetName` as it is on disk, and its document.
  bool ReadFile(const std::string& assetName, std::string& text, engine::Json& document, std::string& why) const;
  bool Refuse(const std::string& why);
  bool WriteFile(const std::filesystem::path& file, const std::string& text, const std::string& shown);

  engine::AssetStore& store_;
  EditorHall hall_;
  std::string assetName_;
  engine::Ref<engine::SceneObject> root_;
  engine::Json document_;  ///< the level file's JSON, in its order; root_ is built from it
  std::string savedText_;  ///< the level as last read from or written to its file
  std::string diskText_;   ///< the file's bytes as last read or written
  int selected_ = -1;
  std::vector<Step> undo_, redo_;
  LevelCheckResult check_;
  std::string status_;
  bool statusError_ = false;
  // The drag under way: where the section and the pointer were at the press.
  bool dragging_ = false;
  engine::Vector3 dragFrom_;
  float pressX_ = 0.f, pressZ_ = 0.f;
};
