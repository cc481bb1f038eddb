#pragma once
// PanelType: the roles of the screen panels. `All` is an argument only: it matches every panel.
// The values are 32-bit integers and stable (scene data names them; tools may store the numbers).

#include <cstdint>

enum class PanelType : int32_t {
  None = 0,
  All = 1,
  TapToPlay = 2,  ///< shown before the first tap, hidden at the start of play
  Gameplay = 3,
  Win = 4,
  Lose = 5,
  Tutorial = 6,  ///< shown by no operation of the game; hidden by every call that hides others
  Input = 7,     ///< shown together with Gameplay at the start of play
};
