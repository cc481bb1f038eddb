#pragma once
// The level number, the one persistent value of the game: the zero-based index stored under the
// integer setting "Level", and the number the player sees (one more). Read by the level choice and
// by every text and report that names the level; written only by LevelManager's NextLevel.

#include <string_view>

inline constexpr std::string_view kLevelNumberKey = "Level";

// The stored level number: "Level", 0 when absent or not an integer.
int StoredLevelNumber();
// The level number the player sees and analytics reports: the stored number plus one. Wider than
// int, so a stored number at the largest int still shows one more.
long long ShownLevelNumber();
