/*
 * Keeps a list of labelled live values and draws it over the game during GUI passes, behind a
 * toggle button in the corner. Adding a row loads the settings if needed, takes the next index and
 * stores the row in a table that maps indices to reusable places; drawing walks the places in
 * order. Settings must be loaded before a row is built, because rows keep references to the layout
 * options and style held here or by the asset store.
 */
#include "debug/GUIDebugger.h"

#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/gui/Texture2D.h"

namespace EngineExtensions {

namespace {
constexpr const char* kSettingsAsset = "GUIDebugSettings";
}

// ---- rows by index ----

bool GUIDebugger::RowTable::Add(int32_t key, std::shared_ptr<IGUI> row) {
  if (byKey_.count(key)) return false;
  size_t place;
  // Freed places form a linked list through nextFree, last freed first. With rows in places 0 to
  // 2, removing 0 and then 2 leaves the head at 2, linked to 0, so the next two rows land in place
  // 2 and then 0.
  if (freeHead_ >= 0) {
    place = static_cast<size_t>(freeHead_);
    freeHead_ = places_[place].nextFree;
  } else {
    place = places_.size();
    places_.emplace_back();
  }
  places_[place] = Place{key, std::move(row), -1};
  byKey_.emplace(key, place);
  return true;
}

// The place is emptied, not erased, so the other rows keep their places and the positions stored
// in byKey_ stay valid.
bool GUIDebugger::RowTable::Remove(int32_t key) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return false;
  Place& place = places_[it->second];
  place.row.reset();
  place.nextFree = freeHead_;
  freeHead_ = static_cast<int64_t>(it->second);
  byKey_.erase(it);
  return true;
}

void GUIDebugger::RowTable::Clear() {
  places_.clear();
  byKey_.clear();
  // A head left over from before would index into the emptied vector on the next Add.
  freeHead_ = -1;
}

// ---- the debugger ----

void GUIDebugger::LoadSettings() {
  if (guiDebugSettings) return;
  // Set before the load is tried, so the pointer is never null afterwards and a failed load is not
  // repeated.
  guiDebugSettings = &defaults_;
  engine::AssetStore* store =
      engine::Engine::HasCurrent() ? engine::Engine::Current().GetSubsystem<engine::AssetStore>() : nullptr;
  // With an error code, exists() reports a file system error as false instead of throwing, so it
  // ends in the same warning.
  std::error_code ec;
  if (!store || !std::filesystem::exists(store->folder() / (std::string(kSettingsAsset) + ".json"), ec)) {
    engine::Log::Warning(std::string("GUIDebugger: the settings asset \"") + kSettingsAsset +
                         "\" is missing; using the defaults (rows of 144 x 72, font size 24)");
  } else if (GUIDebugSettings* record = store->LoadRecord<GUIDebugSettings>(kSettingsAsset)) {
    guiDebugSettings = record;
  }  // else the store has logged why the asset is unusable; the defaults stand
  guiLayoutOptions = {engine::GuiLayout::Height(guiDebugSettings->guiItemHeight),
                      engine::GuiLayout::Width(guiDebugSettings->guiItemWidth)};
}

const GUIDebugSettings& GUIDebugger::settings() {
  LoadSettings();
  return *guiDebugSettings;
}

// No row ever gets index -1, so passing it to Remove later does nothing.
void GUIDebugger::RefuseEmptyGetter(const std::string& label, int32_t& index) {
  engine::Log::Error("GUIDebugger: the row \"" + label + "\" has no getter and was not added");
  index = -1;
}

bool GUIDebugger::TakeIndex(int32_t& index) {
  // Stops before the increment would overflow; the largest index handed out is therefore one below
  // the int32_t maximum.
  if (lastIndex == std::numeric_limits<int32_t>::max()) {
    engine::Log::Error("GUIDebugger: every row index has been handed out; the row was not added");
    index = -1;
    return false;
  }
  index = lastIndex;
  ++lastIndex;
  return true;
}

void GUIDebugger::AddBool(std::string label, BoolGUI::GetUpdatedValue getValueAction, int32_t& index) {
  AddRow<BoolGUI>(std::move(label), std::move(getValueAction), index);
}
void GUIDebugger::AddInt(std::string label, IntGUI::GetUpdatedValue getValueAction, int32_t& index) {
  AddRow<IntGUI>(std::move(label), std::move(getValueAction), index);
}
void GUIDebugger::AddFloat(std::string label, FloatGUI::GetUpdatedValue getValueAction, int32_t& index) {
  AddRow<FloatGUI>(std::move(label), std::move(getValueAction), index);
}
void GUIDebugger::AddString(std::string label, StringGUI::GetUpdatedValue getValueAction, int32_t& index) {
  AddRow<StringGUI>(std::move(label), std::move(getValueAction), index);
}
void GUIDebugger::AddVector2(std::string label, Vector2GUI::GetUpdatedValue getValueAction, int32_t& index) {
  AddRow<Vector2GUI>(std::move(label), std::move(getValueAction), index);
}
void GUIDebugger::AddVector3(std::string label, Vector3GUI::GetUpdatedValue getValueAction, int32_t& index) {
  AddRow<Vector3GUI>(std::move(label), std::move(getValueAction), index);
}

void GUIDebugger::Remove(int32_t index) { debugValues.Remove(index); }

// lastIndex is kept, so an index from before the clear cannot remove a newer row.
void GUIDebugger::Clear() {
  debugValues.Clear();
  isOpened = false;
}

void GUIDebugger::Draw() {
  // On a screen 1920 wide the button starts at x = 1857.
  const engine::Rect corner(static_cast<float>(engine::Screen::width()) - Size, 0.f, Size, Size);
  if (engine::Gui::Button(corner, engine::GuiContent(engine::Texture2D::blackTexture()))) isOpened = !isOpened;
  if (!isOpened) return;
  if (rowsTop > 0.f) engine::GuiLayout::Space(rowsTop);
  // Sized by live rows, since free places take up no height: three rows at the default size give
  // 288 x 216.
  if (rowsBacking.a > 0.f && debugValues.Count() > 0) {
    const GUIDebugSettings& look = settings();
    engine::GuiStyle backing = engine::Gui::skin().label;
    backing.background = rowsBacking;
    engine::Gui::Label(engine::Rect(0.f, rowsTop, look.guiItemWidth * 2.f,
                                    look.guiItemHeight * static_cast<float>(debugValues.Count())),
                       "", backing);
  }
  // By place, looking each one up again: a getter may add or remove rows, or clear the list, while
  // the pass runs. The row is held for the length of its own Draw.
  for (size_t place = 0; place < debugValues.PlaceCount(); ++place) {
    const std::shared_ptr<IGUI> row = debugValues.RowAt(place);
    // A row added by a getter is drawn in this pass only if its place comes later in the walk.
    if (!row) continue;
    try {
      row->Draw();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("GUIDebugger: a row's getter failed, which ends this pass: ") + e.what());
      // The row's horizontal group was already closed while the exception unwound, so the layout
      // stays balanced.
      return;
    } catch (...) {
      engine::Log::Error("GUIDebugger: a row's getter failed, which ends this pass");
      return;
    }
  }
}

void GUIDebugger::Register(engine::TypeRegistry& types) { types.Type<GUIDebugger>("GUIDebugger"); }

}  // namespace EngineExtensions
