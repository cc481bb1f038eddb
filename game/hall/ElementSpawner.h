#pragma once
// ElementSpawner: releases the waiting bags (children of its transform, hidden) onto the belt.
//
// On start it shuffles the hub's `elements` once. ElementSpawnRoutine, started by the hub at the
// start of play:
//   | t                 | what happens                                                   |
//   |-------------------|----------------------------------------------------------------|
//   | start + 1 frame   | count refreshed (all waiting)                                  |
//   | same frame        | release 1: shown, push (forward + 0.5 r1) force, spin r2 force |
//   | + spawnTime each  | next release, count refreshed after each                       |
//   | last + spawnTime  | ends once no bag waits                                         |
// Push and spin are continuous-mode force and torque (scaled by the physics step); r1 and r2 are
// random points in the unit sphere, drawn in that order. It is not stopped at the end of a level.

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine {
class TypeRegistry;
}

class ElementSpawner : public engine::Component {
 public:
  float spawnTime = 2.f;  ///< seconds after each release; the level sets it
  float force = 0.f;      ///< strength of the push and spin; authored

  void Start() override;
  engine::Routine ElementSpawnRoutine();

  static void Register(engine::TypeRegistry& types);
};
