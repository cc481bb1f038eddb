/*
 * Writes the level number once, then moves a fill bar as passengers are served. The total is taken
 * in PrepareForPlay, and the served share follows from how far the hub's roster has shrunk below
 * it.
 */
#include "game/screens/LevelProgress.h"

#include <algorithm>
#include <cstdio>

#include "engine/data/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/screens/UIManager.h"

using namespace engine;

void LevelProgress::LevelText(char* out, size_t size) {
  std::snprintf(out, size, "Level %lld", LevelManager::ShownLevel());
}

void LevelProgress::PrepareForPlay() {
  char line[UIManager::kTextRoom];
  LevelText(line, sizeof line);
  for (const Ref<Text>& ref : levelTexts)
    if (Text* text = ref.get()) text->SetText(line);
  // The level's sections made every passenger while it was created.
  total_ = GameManager::Instance().passengers.size();
  UIManager::Instance().RemainingBags();
  // -1 lies outside the share's range, so the Update below writes the bar even when the share is
  // 0.
  shown_ = -1.f;
  Update();
}

float LevelProgress::servedShare() const {
  if (total_ == 0) return 0.f;
  // The cap keeps the unsigned subtraction from wrapping should the roster exceed the total. With
  // 8 made and 6 waiting, the share is 0.25.
  const size_t waiting = std::min(GameManager::Instance().passengers.size(), total_);
  return static_cast<float>(total_ - waiting) / static_cast<float>(total_);
}

void LevelProgress::Update() {
  RectTransform* fill = servedFill.get();
  if (!fill) return;
  const float share = servedShare();
  if (share == shown_) return;
  shown_ = share;
  fill->anchorMax.x = fill->anchorMin.x + (1.f - fill->anchorMin.x) * share;
}

void LevelProgress::Register(TypeRegistry& types) {
  types.Type<LevelProgress>("LevelProgress")
      .Field("levelTexts", &LevelProgress::levelTexts)
      .Field("servedFill", &LevelProgress::servedFill);
}
