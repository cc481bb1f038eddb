/*
 * Turns the carrier's pickup and hand-over events into short effects. The event handlers record
 * start times, take objects from the pools and switch the "MAX" cue; LateUpdate then derives the
 * pop, rise and fade from the time elapsed since each start. The two live lists tie the halves
 * together: Track enters a handed-out object, and LateUpdate returns it to its pool and drops the
 * entry when the effect is over. The carrier is taken from the hub once, in Awake, so the hub must
 * know it by then.
 */
#include "game/screens/CarrierFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/hall/Element.h"
#include "game/hall/Passenger.h"
#include "game/screens/WorldToCanvas.h"

using namespace engine;
using EngineExtensions::ObjectPool;

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kFadeFrom = 0.5f;      // share of the "+1"'s life after which it fades
constexpr float kCueMargin = 60.f;     // canvas units a cue keeps from the canvas's edges
constexpr float kCueBobHeight = 10.f;  // canvas units of the "MAX" cue's bob
constexpr float kCueBobSpeed = 6.f;    // radians per second of that bob

// A missing template gives a null pool, and the event handlers then skip that effect while the
// others still play.
std::shared_ptr<ObjectPool> MakePool(const char* id, const Ref<SceneObject>& templateObject, int32_t size) {
  if (!templateObject) return nullptr;
  return std::make_shared<ObjectPool>(id, templateObject, size, size, false, EngineExtensions::kNeverRelease,
                                      templateObject->transform().parent());
}

// The colour a bag shows: that of its first drawn part, white when it has none.
Color BagColour(const Element& bag) {
  // Only the first material of that part is tried; an empty slot there also ends in white.
  if (const MeshRenderer* part = bag.sceneObject().GetComponentInChildren<MeshRenderer>(true))
    if (!part->sharedMaterials.empty())
      if (const Material* material = part->sharedMaterials.front().get()) return material->color();
  return Color::white();
}

// The text of a "+1": on the first child of its plate.
Text* LabelOf(const SceneObject& plate) {
  const Transform& t = plate.transform();
  return t.childCount() > 0 ? t.GetChild(0).sceneObject().GetComponent<Text>() : nullptr;
}
}  // namespace

void CarrierFeedback::Awake() {
  // The authored alphas are kept apart because the fade overwrites the alpha of the copies, which
  // are used again.
  if (const SceneObject* plusOne = plusOneTemplate.get()) {
    if (const Image* plate = plusOne->GetComponent<Image>()) plateAlpha_ = plate->alpha();
    if (const Text* label = LabelOf(*plusOne)) labelAlpha_ = label->color.a;
  }
  plusOnes_ = MakePool("PlusOne", plusOneTemplate, kPlusOnePoolSize);
  bursts_ = MakePool("HandOverBurst", burstTemplate, kBurstPoolSize);
  // Track keeps one entry per pooled object, so a list never outgrows its pool and this capacity
  // lasts for the whole of play.
  plusOneLive_.reserve(kPlusOnePoolSize);
  burstLive_.reserve(kBurstPoolSize);
  carrier_ = GameManager::Instance().human;
  if (Human* carrier = carrier_.get()) {
    carrier->onPickup.Add(*this, {this, &CarrierFeedback::OnPickup});
    carrier->onHandOver.Add(*this, {this, &CarrierFeedback::OnHandOver});
  }
}

Vector3 CarrierFeedback::StackTop() const {
  const Human* carrier = carrier_.get();
  if (!carrier) return Vector3::zero();
  // The stack rises one unit per bag: 4 bags put the top slot at 3, and both 0 and 1 bag give 0.
  // Taking the maximum before the subtraction keeps the unsigned size from wrapping when the stack
  // is empty.
  const float slots = static_cast<float>(std::max<size_t>(carrier->elements.size(), 1) - 1);
  return carrier->transform().TransformPoint(
      Vector3(0.f, carrier->elementHoldPositionY + slots + cueHeight, carrier->elementHoldPositionZ));
}

// Keeps each pooled object in the list at most once. With two entries for one object, the older
// would expire first and give it back to the pool while the newer effect was still running.
void CarrierFeedback::Track(std::vector<Live>& live, const ObjectPool::Handle& object, Vector3 anchor) {
  const float now = Time::time();
  // A pool at its size hands out its oldest live object again: that one starts over.
  for (Live& entry : live) {
    if (entry.object == object) {
      entry.start = now;
      entry.anchor = anchor;
      return;
    }
  }
  live.push_back(Live{object, now, anchor});
}

void CarrierFeedback::OnPickup(Element&) {
  // A pickup during a pop starts it again from zero; there is one pop for the whole stack, not one
  // per bag.
  popping_ = true;
  popStart_ = Time::time();
  if (plusOnes_)
    if (ObjectPool::Handle plusOne = plusOnes_->GetObject()) Track(plusOneLive_, plusOne, StackTop());
  // With an elementLimit of 5 the cue comes on at 6 bags, and OnHandOver turns it off once 5 or
  // fewer are left.
  const Human* carrier = carrier_.get();
  if (RectTransform* cue = maxCue.get();
      cue && carrier && static_cast<int>(carrier->elements.size()) > carrier->elementLimit)
    cue->sceneObject().SetActive(true);
}

void CarrierFeedback::OnHandOver(Element& bag, Passenger& passenger) {
  bag.transform().SetLocalScale(Vector3::one());  // it may leave in the middle of a pop
  const Human* carrier = carrier_.get();
  if (RectTransform* cue = maxCue.get();
      cue && carrier && static_cast<int>(carrier->elements.size()) <= carrier->elementLimit)
    cue->sceneObject().SetActive(false);
  // The cue is settled before this test, so a scene without a burst template still hides it.
  if (!bursts_) return;
  ObjectPool::Handle burst = bursts_->GetObject();
  if (!burst) return;
  const SceneObject* hand = passenger.handPos.get();
  const Vector3 at = hand ? hand->transform().position() : passenger.transform().position();
  burst->transform().SetPosition(at);
  if (ParticleSystem* particles = burst->sceneObject->GetComponent<ParticleSystem>()) {
    // The colour goes in before Play so that the burst's first particles have it; the pooled
    // system may still hold the colour of an earlier bag.
    particles->startColor = BagColour(bag);
    particles->Play(false);
  }
  Track(burstLive_, burst, at);
}

void CarrierFeedback::ScaleStack(float scale) {
  if (const Human* carrier = carrier_.get())
    for (const Ref<Element>& bag : carrier->elements)
      if (Element* b = bag.get()) b->transform().SetLocalScale(Vector3::one() * scale);
}

// When the point cannot be mapped, the element stays where it was. Clamping comes after the lift,
// so a rising or bobbing element also stops at the margin: on a canvas from -540 to 540 in x, the
// pivot stays within -480 to 480.
void CarrierFeedback::Place(RectTransform& element, Vector3 world, float lift) {
  Vector2 point;
  if (!WorldToCanvas(world, element, point)) return;
  const Rect canvas = element.parentRect();
  point.x = Mathf::Clamp(point.x, canvas.xMin() + kCueMargin, canvas.xMax() - kCueMargin);
  point.y = Mathf::Clamp(point.y + lift, canvas.yMin() + kCueMargin, canvas.yMax() - kCueMargin);
  element.MovePivotTo(point);
}

void CarrierFeedback::LateUpdate() {
  const float now = Time::time();
  if (popping_) {
    const float t = now - popStart_;
    // A popTime of zero or less ends the pop here, before the division below. With the default
    // 0.25 s and a popScale of 0.2, the peak comes at 0.125 s, where the sine is 1 and the scale
    // 1.2.
    if (t >= popTime || popTime <= 0.f) {
      ScaleStack(1.f);
      popping_ = false;
    } else {
      ScaleStack(1.f + popScale * std::sin(kPi * t / popTime));
    }
  }

  for (size_t i = 0; i < plusOneLive_.size();) {
    Live& entry = plusOneLive_[i];
    SceneObject* object = entry.object ? entry.object->sceneObject.get() : nullptr;
    // A plusOneTime of zero or less counts as finished at once, which also avoids dividing by it.
    const float share = plusOneTime > 0.f ? (now - entry.start) / plusOneTime : 1.f;
    if (!object || share >= 1.f) {
      if (object) plusOnes_->TryPoolObject(entry.object);
      // The last entry fills the hole, so i must not advance: the entry moved in has yet to be
      // looked at. The order of the list carries no meaning.
      entry = std::move(plusOneLive_.back());
      plusOneLive_.pop_back();
      continue;
    }
    // At 0.6 s of the default 0.8 s the share is 0.75: the fade is at 0.5, while the out-quad rise
    // has covered 0.9375 of plusOneRise, about 131 of 140 units.
    const float fade = 1.f - Mathf::InverseLerp(kFadeFrom, 1.f, share);
    if (RectTransform* rect = object->GetComponent<RectTransform>())
      Place(*rect, entry.anchor, plusOneRise * Evaluate(Ease::OutQuad, share));
    if (Image* plate = object->GetComponent<Image>()) plate->SetAlpha(plateAlpha_ * fade);
    if (Text* label = LabelOf(*object)) label->color.a = labelAlpha_ * fade;
    ++i;
  }

  // The cue follows the current top of the stack every frame, whereas a "+1" keeps the anchor it
  // got when it was handed out.
  if (RectTransform* cue = maxCue.get(); cue && cue->sceneObject().activeSelf())
    Place(*cue, StackTop(), kCueBobHeight * std::sin(kCueBobSpeed * now));

  for (size_t i = 0; i < burstLive_.size();) {
    Live& entry = burstLive_[i];
    SceneObject* object = entry.object ? entry.object->sceneObject.get() : nullptr;
    const ParticleSystem* particles = object ? object->GetComponent<ParticleSystem>() : nullptr;
    // A burst lasts as long as its particle system runs, with no fixed time. The time test spares
    // it in the frame it was handed out, whatever isStopped says then. An object without a
    // particle system goes back to the pool at once.
    if (!particles || (now > entry.start && particles->isStopped())) {
      if (object) bursts_->TryPoolObject(entry.object);
      entry = std::move(burstLive_.back());
      burstLive_.pop_back();
      continue;
    }
    ++i;
  }
}

void CarrierFeedback::Register(TypeRegistry& types) {
  types.Type<CarrierFeedback>("CarrierFeedback")
      .Field("plusOneTemplate", &CarrierFeedback::plusOneTemplate)
      .Field("burstTemplate", &CarrierFeedback::burstTemplate)
      .Field("maxCue", &CarrierFeedback::maxCue)
      .Field("popScale", &CarrierFeedback::popScale)
      .Field("popTime", &CarrierFeedback::popTime)
      .Field("plusOneRise", &CarrierFeedback::plusOneRise)
      .Field("plusOneTime", &CarrierFeedback::plusOneTime)
      .Field("cueHeight", &CarrierFeedback::cueHeight);
}
