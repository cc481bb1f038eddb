#include "game/hall/Passenger.h"

#include "engine/animation/Animator.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {
constexpr float kTurnSeconds = 0.5f;
constexpr float kSideWalkSeconds = 2.f;  // to local x -9
constexpr float kAwayWalkSeconds = 4.f;  // to local z -18
constexpr float kLingerSeconds = 5.f;    // after the walk, before destruction
}  // namespace

void Passenger::Awake() {
  // The hand takes the bag handed over: room for it at load, not in play.
  if (engine::SceneObject* hand = handPos.get()) hand->transform().ReserveChildren(hand->transform().childCount() + 1);
}

void Passenger::Start() { animator = GetComponent<Animator>(); }

Routine Passenger::CollectRoutine() {
  Transform& body = transform();
  if (Animator* a = animator.get()) a->CrossFade("Run", 0.1f);
  Tweens::LocalRotate(body, Vector3(0.f, -90.f, 0.f), kTurnSeconds);
  co_await Tweens::LocalMoveX(body, -9.f, kSideWalkSeconds, Ease::InOutSine);
  Tweens::LocalRotate(body, Vector3(0.f, 180.f, 0.f), kTurnSeconds);
  co_await Tweens::LocalMoveZ(body, -18.f, kAwayWalkSeconds, Ease::InOutSine);
  Destroy(sceneObject(), kLingerSeconds);
}

void Passenger::Register(TypeRegistry& types) {
  types.Type<Passenger>("Passenger")
      .Field("handPos", &Passenger::handPos)
      .Field("animator", &Passenger::animator)
      .Field("color", &Passenger::color)
      .Routine("CollectRoutine", &Passenger::CollectRoutine);
}
