/*
 * Smooths the frame time once a frame and writes it, with the rate derived from it, to a screen
 * text. The smoothed value carries over from frame to frame and keeps updating even when no text
 * is set. The level name is separate: it changes only when UpdateLevelText is called.
 */
#include "debug/FPSCounter.h"

#include "engine/core/NumberCulture.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "toolkit/core/EditorAttributes.h"

namespace EngineExtensions {

void FPSCounter::Update() { UpdateVisuals(); }

void FPSCounter::UpdateVisuals() {
  // From 0 with steady 0.02 s frames this gives 0.002, then 0.0038, so the rate reads 500, then
  // 263.
  deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
  const float fps = 1.f / deltaTime;
  engine::Text* text = fpsText.get();
  if (!text) return;  // expected to be set in the scene
  // Compares the unrounded rate: 34.6 is orange although the text shows 35.
  text->color = fps < 25.f ? RedColor : fps < 35.f ? OrangeColor : GreenColor;
  const engine::NumberCulture culture = engine::NumberCulture::Current();
  text->text = "MS: " + culture.FormatFixed(deltaTime * 1000.f, 1) + "\nFPS:  " + culture.FormatFixed(fps, 0);
}

void FPSCounter::UpdateLevelText(const std::optional<std::string>& levelName) {
  if (engine::Text* text = levelNameText.get()) text->text = levelName.value_or(std::string());
}

void FPSCounter::Register(engine::TypeRegistry& types) {
  types.Type<FPSCounter>("FPSCounter")
      .Field("deltaTime", &FPSCounter::deltaTime)
      .Field("fpsText", &FPSCounter::fpsText, CustomHeaderAttribute("UI Elements", true))
      .Field("levelNameText", &FPSCounter::levelNameText)
      .Operation("UpdateLevelText",
                 [](FPSCounter& counter, const std::string& levelName) { counter.UpdateLevelText(levelName); });
}

}  // namespace EngineExtensions
