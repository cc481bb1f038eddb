#pragma once
// A scripted thumb for the game's benchmark: it taps the tap-to-play panel, then steers the carrier
// with pointer drags on the floating joystick, as a finger would: toward the nearest free bag until
// it carries `carryTarget` bags, then to a section that waits for a colour it carries.
//
// It reads the hub's roster to choose where to go (a benchmark harness, not the game's autopilot),
// and acts only through pointer events. Every buffer it uses is reserved up front, so steering
// allocates nothing per frame. Main thread only; the engine and its scene outlive it.

#include <cmath>
#include <string>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/hall/Element.h"
#include "game/hall/Section.h"

namespace benchsupport {

class GameDriver {
 public:
  explicit GameDriver(engine::Engine& engine)
      : input_(engine::InputState::Ensure(engine)), hub_(engine::FindObjectOfType<GameManager>()) {}

  size_t carryTarget = 8;  ///< bags to collect before delivering
  engine::Vector3 waitingSpot{2.8f, 0.f, 12.5f};  ///< where to wait for the next bag (by the belt's head)

  // A tap in the middle of the screen (down now, up on the next Steer or Release).
  void Tap() {
    const engine::Vector2 centre(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f);
    input_.PushPointer({engine::PointerInputEvent::Kind::Down, kTapId, centre});
    input_.PushPointer({engine::PointerInputEvent::Kind::Up, kTapId, centre});
  }

  // One frame's worth of thumb: holds the joystick pressed and drags it toward the next goal.
  void Steer() {
    GameManager* hub = hub_.get();
    Human* human = hub ? hub->human.get() : nullptr;
    if (!human) return;
    const engine::Vector3 at = human->transform().position();
    engine::Vector3 goal = at;
    if (!Delivering(*hub, *human, goal)) {
      goal = waitingSpot;
      NearestBag(*hub, at, goal);
    }
    engine::Vector2 d(goal.x - at.x, goal.z - at.z);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const engine::Vector2 press(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.15f);
    if (!pressed_) {
      input_.PushPointer({engine::PointerInputEvent::Kind::Down, kThumbId, press});
      pressed_ = true;
    }
    const float reach = engine::Screen::width() * 0.12f;
    const engine::Vector2 thumb = length < 0.2f ? press : press + d * (reach / length);
    input_.PushPointer({engine::PointerInputEvent::Kind::Move, kThumbId, thumb});
  }

 private:
  static constexpr int kTapId = 1;
  static constexpr int kThumbId = 2;

  // Whether the carrier should deliver now; `goal` is then the collector of a colour it carries.
  bool Delivering(GameManager& hub, Human& human, engine::Vector3& goal) const {
    const bool full = human.elements.size() >= carryTarget;
    const bool noMoreBags = hub.activeElements.empty() && hub.elements.empty();
    if (!full && !noMoreBags) return false;
    for (const engine::Ref<Section>& section : hub.sections) {
      if (!section || section->passengers.empty()) continue;
      const std::string& tag = section->sceneObject().tag();
      for (const engine::Ref<Element>& bag : human.elements) {
        if (bag && tag.compare(0, bag->sceneObject().tag().size(), bag->sceneObject().tag()) == 0) {
          goal = section->transform().position();
          return true;
        }
      }
    }
    return false;
  }

  static void NearestBag(GameManager& hub, engine::Vector3 at, engine::Vector3& goal) {
    float best = 1e30f;
    for (const engine::Ref<Element>& bag : hub.activeElements) {
      if (!bag) continue;
      const engine::Vector3 p = bag->transform().position();
      if (p.y < 0.f) continue;  // falling out of the hall
      const float d = (p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z);
      if (d < best) {
        best = d;
        goal = p;
      }
    }
  }

  engine::InputState& input_;
  engine::Ref<GameManager> hub_;
  bool pressed_ = false;
};

}  // namespace benchsupport
