#pragma once
// DebugManager: the debug panel built in the scene, for testers. It opens and closes the panel,
// lets a slider set the game's time scale, switches the gizmo objects (debug-only scene objects)
// on and off, wipes the stored settings and shows a level name, reporting the last thing done in
// a last-action text. Its public operations are bound to the panel's controls in the scene; no
// game code calls them.
//
// The slider's handler is attached only while the panel is open (once, however often it opens)
// and detached when it closes or when the manager goes. The gizmo state starts Off, lives as long
// as the component and is not stored; opening the panel applies it. The time scale the panel sets
// stays in force after it closes. Wiping the stored settings leaves the toolkit's saver files
// alone and reloads nothing.
//
// Scene fields that are not set are skipped without a message. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class SceneObject;
class Slider;
class Text;
class TypeRegistry;
}  // namespace engine

enum class DebugState : int32_t { On = 0, Off = 1 };

class DebugManager : public engine::Component {
 public:
  engine::Ref<engine::Text> gizmosText;
  DebugState gizmosVisibility = DebugState::Off;
  engine::Event<DebugState> onGizmosVisibilityChange;
  std::vector<engine::Ref<engine::SceneObject>> gizmoObjects;
  engine::Event<> onDataReset;

  void OpenDebugMenu();
  void CloseDebugMenu();
  void ToggleGizmosVisibility();
  void ChangeGizmoVisibility(bool visibility);
  void ResetSavedData();
  // The slider's handler: a negative (or not-a-number) value counts as 0.
  void OnTimeScaleValueChanged(float value);
  void ChangeTimeScaleInteractivity(bool interactable);
  void ResetTimeScale();
  void SetCurrentLevelName(const std::string& levelName);

  void OnDestroy() override;

  static void Register(engine::TypeRegistry& types);

 private:
  void UpdateLastActionText(const std::string& lastAction);
  void AttachSliderHandler(bool attach);

  engine::Ref<engine::SceneObject> debugPanel;
  engine::Ref<engine::Text> lastActionText;  ///< may be absent
  engine::Ref<engine::Text> timeScaleText;
  engine::Ref<engine::Slider> timeScaleSlider;  ///< may be absent
  engine::Ref<engine::Text> levelNameText;
};
