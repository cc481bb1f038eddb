#pragma once
// Game time of the current engine. `time()` is scaled seconds since start and the same for every
// read within one frame; all waits, tweens and toolkit time stamps use it.

#include <cstdint>

namespace engine::Time {
float time();
double timeAsDouble();
float unscaledTime();
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float timeScale();
// Negative values are refused (logged); 0 pauses scaled time.
void SetTimeScale(float scale);
uint64_t frameCount();
float realtimeSinceStartup();
}  // namespace engine::Time
