/*
 * Flips the haptics and sound mutes and keeps two labels in step with them. No copy of either
 * setting is held here: each toggle changes the engine's own flag, then Refresh rereads both flags
 * into the labels, so the flag must change before Refresh runs.
 */
#include "game/screens/SettingsPanel.h"

#include "engine/audio/Audio.h"
#include "engine/data/TypeRegistry.h"
#include "engine/haptics/Haptics.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"

using namespace engine;

void SettingsPanel::Start() { Refresh(); }

void SettingsPanel::Open() {
  // The labels are rewritten before the overlay appears, so a mute changed elsewhere since the
  // last refresh is not shown stale.
  Refresh();
  if (SceneObject* overlay = panel.get()) overlay->SetActive(true);
}

void SettingsPanel::Close() {
  if (SceneObject* overlay = panel.get()) overlay->SetActive(false);
}

void SettingsPanel::ToggleHaptics() {
  // The flip comes before the pulse, because the engine obeys the mute and would drop a pulse
  // requested while still muted.
  Haptics::SetMuted(!Haptics::muted());
  if (!Haptics::muted()) Haptics::LightPulse();  // what switching on feels like
  Refresh();
}

void SettingsPanel::ToggleSound() {
  Audio::SetMuted(!Audio::muted());
  if (!Audio::muted()) Audio::Play("Pickup");  // what switching on sounds like
  Refresh();
}

void SettingsPanel::Refresh() {
  if (Text* label = hapticsLabel.get()) label->text = HapticsText();
  if (Text* label = soundLabel.get()) label->text = SoundText();
}

// A missing overlay counts as closed.
bool SettingsPanel::isOpen() const {
  const SceneObject* overlay = panel.get();
  return overlay && overlay->activeSelf();
}

std::string SettingsPanel::HapticsText() { return Haptics::muted() ? "Haptics: Off" : "Haptics: On"; }
std::string SettingsPanel::SoundText() { return Audio::muted() ? "Sound: Off" : "Sound: On"; }

void SettingsPanel::Register(TypeRegistry& types) {
  types.Type<SettingsPanel>("SettingsPanel")
      .Field("panel", &SettingsPanel::panel)
      .Field("hapticsLabel", &SettingsPanel::hapticsLabel)
      .Field("soundLabel", &SettingsPanel::soundLabel)
      .Operation("Open", &SettingsPanel::Open)
      .Operation("Close", &SettingsPanel::Close)
      .Operation("ToggleHaptics", &SettingsPanel::ToggleHaptics)
      .Operation("ToggleSound", &SettingsPanel::ToggleSound);
}
