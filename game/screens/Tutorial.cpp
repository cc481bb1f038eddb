/*
 * Teaches the first level's two moves with a hand that drags across the screen towards the current
 * target. The state in `step_` runs from Waiting through Belt and Pad to Done: LateUpdate starts
 * Belt once the input panel shows, a pickup leads to Pad, and a hand-over ends it and stores that.
 * While the tutorial panel is shown, LateUpdate asks Target for a hall point and draws the hand
 * from the time since the step began.
 */
#include "game/screens/Tutorial.h"

#include <cmath>
#include <limits>

#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/hall/Colors.h"
#include "game/hall/Element.h"
#include "game/hall/Ground.h"
#include "game/hall/Section.h"
#include "game/screens/UIManager.h"
#include "game/screens/WorldToCanvas.h"

using namespace engine;

namespace {
// Shares of one cycle (see the table in Tutorial.h).
constexpr float kFadeInEnd = 0.15f;
constexpr float kSlideEnd = 0.65f;
constexpr float kRestEnd = 0.83f;
// Below this many canvas units between the carrier and the target on screen the direction is
// taken as straight up: the carrier stands on what it is shown.
constexpr float kShortestArrow = 1e-3f;
}  // namespace

void Tutorial::Awake() {
  Settings& stored = Settings::Stored();
  const bool firstLevel = LevelManager::ShownLevel() == 1;
  // Only a stored 1 counts as done. In the Done case Awake returns before it listens to the
  // carrier, so no event can bring the tutorial back.
  step_ = firstLevel && stored.GetInt(PrefsTutorialKey, 0) != 1 ? Step::Waiting : Step::Done;
  if (step_ == Step::Done) return;
  // The key goes in now, as not done, so that marking it done in play only changes a value.
  if (!stored.HasKey(PrefsTutorialKey)) stored.SetInt(PrefsTutorialKey, 0);
  if (RectTransform* h = hand.get()) {
    // The two vectors run in parallel: SetHandAlpha pairs image i with authored alpha i.
    for (Image* image : h->sceneObject().GetComponentsInChildren<Image>(true)) {
      handImages_.push_back(image);
      handAlphas_.push_back(image->alpha());
    }
  }
  if (Human* carrier = GameManager::Instance().human.get()) {
    carrier->onPickup.Add(*this, {this, &Tutorial::OnPickup});
    carrier->onHandOver.Add(*this, {this, &Tutorial::OnHandOver});
  }
}

void Tutorial::LateUpdate() {
  if (step_ == Step::Done) return;
  UIManager& screens = UIManager::Instance();
  if (step_ == Step::Waiting) {
    if (!screens.IsShown(PanelType::Input)) return;
    step_ = Step::Belt;
    // Restarting the clock here lets the hand begin its first cycle at phase 0, faded out.
    stepStart_ = Time::time();
    screens.ShowPanel(PanelType::Tutorial, false);
  }
  if (!screens.IsShown(PanelType::Tutorial)) return;  // the level has ended
  DrawHand(std::fmod(Time::time() - stepStart_, cycleTime));
}

void Tutorial::OnPickup(Element&) {
  // Further pickups during Pad are ignored, so they do not restart the hand's cycle.
  if (step_ != Step::Belt && step_ != Step::Waiting) return;
  step_ = Step::Pad;
  stepStart_ = Time::time();
}

// The first hand-over finishes the tutorial from any step. The 1 stored here is the value Awake
// tests on the next load.
void Tutorial::OnHandOver(Element&, Passenger&) {
  if (step_ == Step::Done) return;
  step_ = Step::Done;
  UIManager::Instance().HidePanel(PanelType::Tutorial);
  Settings::Stored().SetInt(PrefsTutorialKey, 1);
}

// Picks the hall point for the current step. When it returns false, `target` has not been written,
// and DrawHand hides the hand instead.
bool Tutorial::Target(Vector3& target) const {
  GameManager& hub = GameManager::Instance();
  const Human* carrier = hub.human.get();
  if (!carrier) return false;
  const Vector3 at = carrier->transform().position();
  if (step_ == Step::Pad) {
    // The first carried bag (bottom up) whose colour a waiting passenger wants, and its collector.
    for (const Ref<Element>& bag : carrier->elements) {
      if (!bag) continue;
      for (const Ref<Section>& section : hub.sections) {
        if (!section || section->passengers.empty()) continue;
        // The section's tag is first turned into its colour, since bags carry the plain colour tag
        // and not the collector's.
        if (hall::ColourOfCollector(section->sceneObject().tag()) != bag->sceneObject().tag()) continue;
        const Collider* pad = section->CollectorPad();
        target = pad ? pad->transform().position() : section->transform().position();
        return true;
      }
    }
    return false;
  }
  float nearest = std::numeric_limits<float>::infinity();
  for (const Ref<Element>& bag : hub.activeElements) {
    if (!bag) continue;
    // Squared distances rank the bags in the same order as true ones and save the square root.
    const float d = (bag->transform().position() - at).sqrMagnitude();
    if (d < nearest) nearest = d, target = bag->transform().position();
  }
  // Still infinite means that no active bag was found; the belt itself then serves as the target.
  if (nearest < std::numeric_limits<float>::infinity()) return true;
  const Ground* belt = hub.ground.get();
  if (!belt) return false;
  // A carrier at (3, 0, 5) and a belt at x -2 give (-2, 0, 5), so the hand points straight across
  // to the belt.
  target = Vector3(belt->transform().position().x, at.y, at.z);  // the belt runs along z
  return true;
}

// A missing hand, carrier, target or screen position makes the hand transparent; its object stays
// active, so it can reappear in a later frame.
void Tutorial::DrawHand(float phase) {
  RectTransform* h = hand.get();
  Human* carrier = GameManager::Instance().human.get();
  Vector3 target;
  Vector2 from, to;
  if (!h || !carrier || !Target(target) || !WorldToCanvas(carrier->transform().position(), *h, from) ||
      !WorldToCanvas(target, *h, to)) {
    SetHandAlpha(0.f);
    return;
  }
  // Only the direction between the two screen points is used. The hand's path always starts at
  // dragStart and is dragLength long, however far away the target is. The length test keeps a
  // near-zero vector from being normalized.
  Vector2 way = to - from;
  way = way.magnitude() > kShortestArrow ? way.normalized() : Vector2(0.f, 1.f);
  // With a cycleTime of 2 s, phase 0.15 gives share 0.075: alpha 0.5, not yet sliding. Phase 0.8
  // gives share 0.4, midway between 0.15 and 0.65: half the path at full alpha. Phase 1.83 gives
  // share 0.915: path complete, alpha back to 0.5.
  const float share = phase / cycleTime;
  const float slide = Evaluate(Ease::InOutSine, Mathf::InverseLerp(kFadeInEnd, kSlideEnd, share));
  float alpha = 1.f;
  if (share < kFadeInEnd)
    alpha = share / kFadeInEnd;
  else if (share > kRestEnd)
    alpha = 1.f - Mathf::InverseLerp(kRestEnd, 1.f, share);
  const Rect canvas = h->parentRect();
  // dragStart is a share of the canvas, so (0.5, 0.5) is its centre at any size.
  const Vector2 start(canvas.x + canvas.width * dragStart.x, canvas.y + canvas.height * dragStart.y);
  h->MovePivotTo(start + way * (dragLength * slide));
  SetHandAlpha(alpha);
}

// Scales the authored alphas instead of replacing them: an image authored at 0.6 shows 0.3 when
// `alpha` is 0.5.
void Tutorial::SetHandAlpha(float alpha) {
  for (size_t i = 0; i < handImages_.size(); ++i)
    if (Image* image = handImages_[i].get()) image->SetAlpha(handAlphas_[i] * alpha);
}

void Tutorial::Register(TypeRegistry& types) {
  types.Type<Tutorial>("Tutorial")
      .Field("hand", &Tutorial::hand)
      .Field("dragStart", &Tutorial::dragStart)
      .Field("dragLength", &Tutorial::dragLength)
      .Field("cycleTime", &Tutorial::cycleTime);
}
