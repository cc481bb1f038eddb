#include "game/flow/LevelNumber.h"

#include "engine/core/Settings.h"

int StoredLevelNumber() {
  // GetInt answers the default for a key that holds a text or a float.
  return engine::Settings::Stored().GetInt(kLevelNumberKey, 0);
}

long long ShownLevelNumber() { return static_cast<long long>(StoredLevelNumber()) + 1; }
