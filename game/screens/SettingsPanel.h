#pragma once
// SettingsPanel: the settings overlay opened by the gear on the tap-to-play panel. Two switches,
// haptics and sound, each a stored setting the engine already obeys ("HapticsMuted",
// engine/haptics/Haptics.h; "SoundMuted", engine/audio/Audio.h), so a choice holds across restarts
// and reaches every pulse and effect at once.
//
// Scene controls call the registered operations: the gear `Open`, the switches `ToggleHaptics`
// and `ToggleSound`, the close button `Close`. The overlay (`panel`) covers the whole screen and
// catches the pointer while it is open, so no tap on it reaches the tap-to-play surface behind;
// the gear itself sits above that surface for the same reason. The labels read
// "Haptics: On" / "Haptics: Off" and "Sound: On" / "Sound: Off".

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class SceneObject;
class Text;
class TypeRegistry;
}  // namespace engine

class SettingsPanel : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> panel;     ///< the overlay, inactive while closed
  engine::Ref<engine::Text> hapticsLabel;
  engine::Ref<engine::Text> soundLabel;

  void Start() override;

  void Open();
  void Close();
  void ToggleHaptics();
  void ToggleSound();
  // Writes the labels from the stored settings.
  void Refresh();

  bool isOpen() const;
  static std::string HapticsText();
  static std::string SoundText();

  static void Register(engine::TypeRegistry& types);
};
