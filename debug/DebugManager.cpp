/*
 * Runs a debug panel that shows or hides gizmo objects, sets the time scale from a slider, wipes
 * the stored settings and writes the last action to a text. Opening the menu applies the current
 * gizmo state and connects the slider to the time scale; closing it or destroying the manager
 * disconnects the slider. The panel, texts, slider and gizmo objects are looked up at each use and
 * skipped when absent, so a partly wired panel still works. Register publishes the fields and
 * operations under names.
 */
#include "debug/DebugManager.h"

#include "engine/core/Delegate.h"
#include "engine/core/NumberCulture.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

// The state's name as declared ("On", "Off").
const char* StateName(DebugState state) { return state == DebugState::On ? "On" : "Off"; }
// For the gizmo button's label; the last-action line uses StateName.
const char* StateCapitals(DebugState state) { return state == DebugState::On ? "ON" : "OFF"; }

// The decimal mark follows the current culture, so it need not be a point.
std::string OneDecimal(float value) { return engine::NumberCulture::Current().FormatFixed(value, 1); }

}  // namespace

void DebugManager::UpdateLastActionText(const std::string& lastAction) {
  if (engine::Text* text = lastActionText.get()) text->text = "Last Action\n" + lastAction;
}

void DebugManager::OpenDebugMenu() {
  if (engine::SceneObject* panel = debugPanel.get()) panel->SetActive(true);
  // Brings the objects in line with the state held in gizmosVisibility, without invoking
  // onGizmosVisibilityChange.
  ChangeGizmoVisibility(gizmosVisibility == DebugState::On);
  ChangeTimeScaleInteractivity(true);
  UpdateLastActionText("Debug Panel Opened");
}

// Leaves the gizmo objects and the time scale as they are; only the panel and the slider's
// connection go.
void DebugManager::CloseDebugMenu() {
  if (engine::SceneObject* panel = debugPanel.get()) panel->SetActive(false);
  ChangeTimeScaleInteractivity(false);
  UpdateLastActionText("Debug Panel Closed");
}

void DebugManager::ToggleGizmosVisibility() {
  // Flipped first, since the label, the event, the objects and the message below all use the new
  // state. Listeners are told before the objects switch.
  gizmosVisibility = gizmosVisibility == DebugState::On ? DebugState::Off : DebugState::On;
  if (engine::Text* text = gizmosText.get()) text->text = std::string("Gizmos\n") + StateCapitals(gizmosVisibility);
  onGizmosVisibilityChange.Invoke(gizmosVisibility);
  ChangeGizmoVisibility(gizmosVisibility == DebugState::On);
  UpdateLastActionText(std::string("Toggle Gizmos Visibility to <b>") + StateName(gizmosVisibility) + "</b>");
}

// Does not touch gizmosVisibility, so a state set by calling this directly lasts only until the
// next toggle or opening of the menu.
void DebugManager::ChangeGizmoVisibility(bool visibility) {
  // By index, checking the bound each time: an object's OnEnable or OnDisable may change the list.
  for (size_t i = 0; i < gizmoObjects.size(); ++i)
    if (engine::SceneObject* object = gizmoObjects[i].get()) object->SetActive(visibility);
}

void DebugManager::ResetSavedData() {
  // Deleted before the event, so that listeners reading the settings find them already cleared.
  engine::Settings::Stored().DeleteAll();
  onDataReset.Invoke();
  UpdateLastActionText("Reset saved data");
}

void DebugManager::OnTimeScaleValueChanged(float value) {
  // Written as a negated comparison because not-a-number fails every ordering test; value <= 0
  // would let it through.
  if (!(value > 0.f)) value = 0.f;  // negatives and not-a-number
  engine::Time::SetTimeScale(value);
  if (engine::Text* text = timeScaleText.get()) text->text = "Current Time Scale : " + OneDecimal(value);
  UpdateLastActionText("Time Scale set to : " + OneDecimal(value));
}

void DebugManager::AttachSliderHandler(bool attach) {
  engine::Slider* slider = timeScaleSlider.get();
  if (!slider) return;
  // Built anew on each call, so removal depends on delegates with the same object and method
  // comparing equal.
  const engine::Delegate<void(float)> handler(this, &DebugManager::OnTimeScaleValueChanged);
  // Removed first in both cases, so opening twice still leaves one handler, and closing none.
  slider->onValueChanged.RemoveListener(handler);
  if (attach) slider->onValueChanged.AddListener(handler);
}

// The handler is connected only while the slider is interactable, so after closing, a change of
// its value no longer reaches the time scale through it.
void DebugManager::ChangeTimeScaleInteractivity(bool interactable) {
  engine::Slider* slider = timeScaleSlider.get();
  if (!slider) return;
  slider->interactable = interactable;
  AttachSliderHandler(interactable);
}

// The scale is set directly as well as through the slider, because the slider may be absent or
// disconnected. The message comes last, so it replaces any that the slider's handler writes during
// SetValue.
void DebugManager::ResetTimeScale() {
  engine::Time::SetTimeScale(1.f);
  if (engine::Slider* slider = timeScaleSlider.get()) slider->SetValue(1.f);
  if (engine::Text* text = timeScaleText.get()) text->text = "Current Time Scale : 1.0";
  UpdateLastActionText("Time Scale reset to : 1.0");
}

void DebugManager::SetCurrentLevelName(const std::string& levelName) {
  if (engine::Text* text = levelNameText.get()) text->text = levelName;
}

// The handler is bound to this object, and a slider that outlives it would otherwise call into a
// destroyed manager.
void DebugManager::OnDestroy() { AttachSliderHandler(false); }

// The strings are separate from the C++ names, so renaming a member does not rename what data
// refers to.
void DebugManager::Register(engine::TypeRegistry& types) {
  types.Enum<DebugState>("DebugState", {{"On", DebugState::On}, {"Off", DebugState::Off}});
  types.Type<DebugManager>("DebugManager")
      .Field("debugPanel", &DebugManager::debugPanel, engine::attr::Header("Main Debug Properties"))
      .Field("lastActionText", &DebugManager::lastActionText)
      .Field("gizmosText", &DebugManager::gizmosText, engine::attr::Header("Gizmos Visibility"))
      .Field("gizmosVisibility", &DebugManager::gizmosVisibility)
      .Field("onGizmosVisibilityChange", &DebugManager::onGizmosVisibilityChange)
      .Field("gizmoObjects", &DebugManager::gizmoObjects)
      .Field("onDataReset", &DebugManager::onDataReset, engine::attr::Header("Data Reset"))
      .Field("timeScaleText", &DebugManager::timeScaleText, engine::attr::Space(8))
      .Field("timeScaleSlider", &DebugManager::timeScaleSlider)
      .Field("levelNameText", &DebugManager::levelNameText)
      .Operation("OpenDebugMenu", &DebugManager::OpenDebugMenu)
      .Operation("CloseDebugMenu", &DebugManager::CloseDebugMenu)
      .Operation("ToggleGizmosVisibility", &DebugManager::ToggleGizmosVisibility)
      .Operation("ChangeGizmoVisibility", &DebugManager::ChangeGizmoVisibility)
      .Operation("ResetSavedData", &DebugManager::ResetSavedData)
      .Operation("OnTimeScaleValueChanged", &DebugManager::OnTimeScaleValueChanged)
      .Operation("ChangeTimeScaleInteractivity", &DebugManager::ChangeTimeScaleInteractivity)
      .Operation("ResetTimeScale", &DebugManager::ResetTimeScale)
      .Operation("SetCurrentLevelName", &DebugManager::SetCurrentLevelName);
}
