#pragma once
// CarrierFeedback: what a pickup and a hand-over feel like. It listens to the carrier and plays:
//   - on a pickup, a pop of the whole stack (every carried bag scaled by 1 + popScale × sin(π t /
//     popTime), back to unit scale after popTime seconds) and a "+1" that rises plusOneRise canvas
//     units from the top of the stack over plusOneTime seconds, fading out over its second half;
//   - while the stack is full (more than the carrier's elementLimit bags: no pickup is taken), a
//     "MAX" cue over the top of the stack, gone with the hand-over that makes room;
//   - on a hand-over, a burst of particles in the bag's colour at the passenger's hand.
// The "+1" and the burst come from two object pools made at load (copies of the inactive templates
// plusOneTemplate and burstTemplate, under their templates' parents); a pool at its size hands out
// its oldest live effect again. Nothing is made or freed while playing.
//
// Contracts: carried bags are authored at unit scale (the pop writes their local scale, and a bag
// leaves the stack at unit scale). The cues are screen elements placed where the main camera shows
// the hall point, each frame in LateUpdate (after the camera has followed the carrier), and kept
// inside the canvas. Nothing here touches bodies or the shared random generator: each burst draws
// from its own particle sequence.

#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "toolkit/pooling/ObjectPool.h"

namespace engine {
class RectTransform;
class SceneObject;
class TypeRegistry;
}  // namespace engine
class Element;
class Human;
class Passenger;

class CarrierFeedback : public engine::Component {
 public:
  static constexpr int32_t kPlusOnePoolSize = 6;  ///< pickups come at most a few per second
  static constexpr int32_t kBurstPoolSize = 4;    ///< hand-overs come every 0.3 s at most

  engine::Ref<engine::SceneObject> plusOneTemplate;  ///< inactive: a plate (Image) with a Text child
  engine::Ref<engine::SceneObject> burstTemplate;    ///< inactive: a ParticleSystem, not playing on awake
  engine::Ref<engine::RectTransform> maxCue;         ///< inactive until the stack is full
  float popScale = 0.2f;                             ///< the pop's peak, as a share of the bag's size
  float popTime = 0.25f;                             ///< seconds
  float plusOneRise = 140.f;                         ///< canvas units
  float plusOneTime = 0.8f;                          ///< seconds
  float cueHeight = 0.9f;                            ///< world units above the top bag's slot

  // Makes the pools and listens to the scene's carrier.
  void Awake() override;
  void LateUpdate() override;

  // ---- state, for tests and tools ----
  const EngineExtensions::ObjectPool* plusOnePool() const { return plusOnes_.get(); }
  const EngineExtensions::ObjectPool* burstPool() const { return bursts_.get(); }
  size_t livePlusOnes() const { return plusOneLive_.size(); }
  size_t liveBursts() const { return burstLive_.size(); }
  bool popping() const { return popping_; }

  // Fields plusOneTemplate, burstTemplate, maxCue, popScale, popTime, plusOneRise, plusOneTime,
  // cueHeight.
  static void Register(engine::TypeRegistry& types);

 private:
  struct Live {
    EngineExtensions::ObjectPool::Handle object;
    float start = 0.f;       ///< game time of the hand-out
    engine::Vector3 anchor;  ///< the hall point it rises from
  };

  void OnPickup(Element& bag);
  void OnHandOver(Element& bag, Passenger& passenger);
  // The hall point just above the top of the carrier's stack.
  engine::Vector3 StackTop() const;
  void ScaleStack(float scale);
  // Moves `element` to where the camera shows `world`, moved up by `lift` canvas units, inside
  // the canvas.
  static void Place(engine::RectTransform& element, engine::Vector3 world, float lift);
  static void Track(std::vector<Live>& live, const EngineExtensions::ObjectPool::Handle& object,
                    engine::Vector3 anchor);

  engine::Ref<Human> carrier_;
  std::shared_ptr<EngineExtensions::ObjectPool> plusOnes_;
  std::shared_ptr<EngineExtensions::ObjectPool> bursts_;
  std::vector<Live> plusOneLive_;
  std::vector<Live> burstLive_;
  float plateAlpha_ = 1.f;  ///< the "+1" template's authored alphas, faded from
  float labelAlpha_ = 1.f;
  bool popping_ = false;
  float popStart_ = 0.f;
};
