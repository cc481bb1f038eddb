#pragma once
// The stress hall of `beltway --bench` and of the physics floor benchmark: the game scene on its
// level with `count` bags of the four colours added after the load, the belt and its animation
// running as in play. One layout for both, so the two measure the same hall. Main thread only.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Instantiate.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/flow/GameManager.h"
#include "game/hall/Element.h"
#include "game/hall/Ground.h"

namespace benchsupport {

inline constexpr const char* kStressBagTemplates[] = {"templates/BagBlue", "templates/BagGreen", "templates/BagRed",
                                                      "templates/BagYellow"};

// `count` bags of the four colours: up to three layers along the belt, the rest in layers over the
// floor beside it, each pushed sideways so the piles move. Answers false when a template is missing.
inline bool PlaceStressBags(int count, std::string& error) {
  GameManager* hub = engine::FindObjectOfType<GameManager>();
  if (!hub) {
    error = "the game scene has no GameManager";
    return false;
  }
  engine::SceneObject* templates[std::size(kStressBagTemplates)];
  for (size_t i = 0; i < std::size(kStressBagTemplates); ++i) {
    templates[i] = engine::Assets().LoadTemplate(kStressBagTemplates[i]);
    if (!templates[i]) {
      error = std::string("the bag template ") + kStressBagTemplates[i] + " cannot be loaded";
      return false;
    }
  }
  // The belt runs along z at x = 3.5 from z = -2 to 14; the floor lies at x < 2.
  constexpr int kBeltPerLayer = 15, kBeltLayers = 3, kFloorColumns = 15, kFloorRows = 16;
  const int onBelt = std::min(count / 2, kBeltPerLayer * kBeltLayers);
  hub->activeElements.reserve(hub->activeElements.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    engine::Vector3 at, push;
    if (i < onBelt) {
      at = {3.5f, 0.75f + 0.8f * static_cast<float>(i / kBeltPerLayer), -1.f + static_cast<float>(i % kBeltPerLayer)};
    } else {
      const int k = i - onBelt, cell = k % (kFloorColumns * kFloorRows), layer = k / (kFloorColumns * kFloorRows);
      at = {-15.5f + 1.15f * static_cast<float>(cell % kFloorColumns), 0.4f + 0.8f * static_cast<float>(layer),
            -1.f + 0.95f * static_cast<float>(cell / kFloorColumns)};
      const float angle = static_cast<float>(k) * 2.39996f;  // the golden angle: every way in turn
      push = {std::cos(angle) * 1.5f, 0.f, std::sin(angle) * 1.5f};
    }
    engine::SceneObject& bag =
        engine::Instantiate(*templates[static_cast<size_t>(i) % std::size(kStressBagTemplates)], at,
                            engine::Quaternion::identity());
    bag.SetActive(true);
    if (auto* element = bag.GetComponent<Element>()) {
      if (engine::RigidBody* body = element->rb.get()) body->SetVelocity(push);
      // Free in the hall as the game counts it, so bags leaving the hall do not end the level.
      hub->activeElements.emplace_back(element);
    }
  }
  // The belt and its animation run as in play (the tap that starts a level also releases the
  // level's own bags, which the stress hall leaves waiting).
  if (Ground* belt = hub->ground.get()) belt->SetEnabled(true);
  if (engine::SceneObject* belt = hub->beltStraight.get())
    if (auto* animator = belt->GetComponent<engine::Animator>()) animator->SetEnabled(true);
  return true;
}

}  // namespace benchsupport
