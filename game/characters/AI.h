#pragma once
// AI: an idle courier. A Player that writes no direction, so it stands idle where the level
// places it. `takenElement` and `state` are authored data that no operation sets.

#include <string>

#include "game/characters/Player.h"

class Element;

class AI : public Player {
 public:
  engine::Ref<Element> takenElement;
  std::string state;

  // Takes the own rigid body into rb again.
  void Start() override;

  static void Register(engine::TypeRegistry& types);
};
