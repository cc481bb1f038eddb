#pragma once
// GUIDebugger: labelled live values over the running game. Code adds rows (a label and a getter);
// a 63 x 63 button in the top-right corner of the screen opens and closes the list, and while it
// is open every GUI pass draws the rows under one another from the top-left corner, calling each
// getter once per pass. The getters of a closed list are never called.
//
//   int speedRow = -1;
//   GUIDebugger::Instance().AddFloat("Speed", [this] { return speed; }, speedRow);
//   ...
//   GUIDebugger::Instance().Remove(speedRow);  // before what the getter reads goes away
//
// Indices are handed out 0, 1, 2, ... and never reused, not even after Clear. Rows are drawn in
// the order of adding, except that a row added after removals takes the place of the most recently
// removed row whose place has not been taken yet.
//
// Looks come from the settings asset "GUIDebugSettings" (GUIDebugSettings.h), loaded once when the
// debugger is created; when the asset is missing the debugger warns once and uses a fresh record's
// values (rows of 144 x 72 with font size 24, no offsets). The two row sizes are read then and kept;
// the text style is read again on every pass.
//
// Where the rows go can be moved off what the game shows at the top: `rowsTop` (GUI units, 0 by
// default) is left empty above the first row, and a `rowsBacking` colour (clear by default: none
// drawn) is laid behind the rows so they read over any floor.
//
// A getter that throws ends the pass: the failure is logged as an error, the rows after it are left
// out of that pass, and the game goes on. An empty getter is refused. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "debug/GUIDebugSettings.h"
#include "debug/GenericGUI.h"
#include "engine/gui/Gui.h"
#include "toolkit/core/SceneSingleton.h"

namespace EngineExtensions {

class GUIDebugger : public SceneSingleton<GUIDebugger> {
 public:
  static constexpr float Size = 63.f;  ///< side of the open/close button, GUI units

  float rowsTop = 0.f;                          ///< GUI units left empty above the first row
  engine::Color rowsBacking = engine::Color::clear();  ///< behind the rows; clear draws none

  // Each adds one row and writes its index to `index`; an empty getter adds nothing, is logged as
  // an error and writes -1.
  void AddBool(std::string label, BoolGUI::GetUpdatedValue getValueAction, int32_t& index);
  void AddInt(std::string label, IntGUI::GetUpdatedValue getValueAction, int32_t& index);
  void AddFloat(std::string label, FloatGUI::GetUpdatedValue getValueAction, int32_t& index);
  void AddString(std::string label, StringGUI::GetUpdatedValue getValueAction, int32_t& index);
  void AddVector2(std::string label, Vector2GUI::GetUpdatedValue getValueAction, int32_t& index);
  void AddVector3(std::string label, Vector3GUI::GetUpdatedValue getValueAction, int32_t& index);
  // A row of any other type, written in its DefaultText form.
  template <class T>
  void AddCustom(std::string label, typename GenericGUI<T>::GetUpdatedValue getValueAction, int32_t& index) {
    AddRow<GenericGUI<T>>(std::move(label), std::move(getValueAction), index);
  }

  // Removes the row with that index; an index that holds no row changes nothing.
  void Remove(int32_t index);
  // Removes every row and closes the list; indices keep counting on.
  void Clear();

  // The work of one GUI pass: the button, then the rows when the list is open.
  void Draw();

  bool isOpen() const { return isOpened; }
  size_t rowCount() const { return debugValues.Count(); }
  // The settings in use: the asset's record, or the defaults when it could not be loaded.
  const GUIDebugSettings& settings();

  void Awake() override { LoadSettings(); }
  void OnGui() override { Draw(); }

  static void Register(engine::TypeRegistry& types);

 private:
  // Rows by index, enumerated in the order of their places: a removed row's place goes to the next
  // row added (the most recently freed place first). Clear frees every place.
  class RowTable {
   public:
    bool Add(int32_t key, std::shared_ptr<IGUI> row);
    bool Remove(int32_t key);
    void Clear();
    size_t Count() const { return byKey_.size(); }
    size_t PlaceCount() const { return places_.size(); }
    // The row at a place, empty for a free one.
    std::shared_ptr<IGUI> RowAt(size_t place) const {
      return place < places_.size() ? places_[place].row : nullptr;
    }

   private:
    struct Place {
      int32_t key = 0;
      std::shared_ptr<IGUI> row;
      int64_t nextFree = -1;
    };
    std::vector<Place> places_;
    std::unordered_map<int32_t, size_t> byKey_;
    int64_t freeHead_ = -1;
  };

  template <class Row, class Getter>
  void AddRow(std::string label, Getter getValueAction, int32_t& index) {
    if (!getValueAction) {
      RefuseEmptyGetter(label, index);
      return;
    }
    LoadSettings();
    if (!TakeIndex(index)) return;
    debugValues.Add(index, std::make_shared<Row>(std::move(label), std::move(getValueAction), guiLayoutOptions,
                                                 guiDebugSettings->guiStyle));
  }
  void RefuseEmptyGetter(const std::string& label, int32_t& index);
  bool TakeIndex(int32_t& index);
  void LoadSettings();

  GUIDebugSettings* guiDebugSettings = nullptr;  ///< the asset's record (the asset store owns it) or defaults_
  GUIDebugSettings defaults_;
  engine::GuiLayoutOptions guiLayoutOptions;  ///< fixed height, then fixed width; built once, shared by every row
  bool isOpened = false;
  int32_t lastIndex = 0;
  RowTable debugValues;
};

}  // namespace EngineExtensions
