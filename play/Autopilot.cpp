#include "play/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/data/Bindings.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/hall/BlackArea.h"
#include "game/hall/Colors.h"
#include "game/hall/Element.h"
#include "game/hall/Section.h"

using namespace engine;

namespace {

constexpr int kFinger = 0;  // one thumb: touch 0

// How far from the thumb's press point the knob is pushed, as a share of the ring's radius.
constexpr float kPush = 0.8f;
// The carrier counts as standing in a pad when its centre is this far inside the pad's edge.
constexpr float kPadInset = 0.4f;
// Seconds kept in hand when weighing a trip against a bag on the belt.
constexpr double kMargin = 1.5;
// A bag slower than this along the belt (world units per second) lies still: on the floor.
constexpr double kStill = 0.2;
// A stack this many bags short of the most the carrier can hold is taken to a collector before
// anything else.
constexpr int kStackRoom = 3;
// The carrier waits this far down the belt from where new bags appear.
constexpr float kHeadBack = 1.5f;

bool HasBinding(const EventBase& event, std::string_view operation) {
  const auto& bindings = event.bindings();
  if (!bindings) return false;
  for (const Binding& b : bindings->entries)
    if (b.operation == operation) return true;
  return false;
}

// A collector pad as the player sees it: its colour, its rectangle on the floor, its queue.
struct Pad {
  std::string colour;
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  int waiting = 0;
  Vector2 centre() const { return {(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f}; }
  // The nearest point to `p` that lies `inset` inside the pad.
  Vector2 Nearest(Vector2 p, float inset) const {
    return {std::clamp(p.x, minX + inset, maxX - inset), std::clamp(p.y, minZ + inset, maxZ - inset)};
  }
  bool Holds(Vector2 p, float inset) const {
    return p.x > minX + inset && p.x < maxX - inset && p.y > minZ + inset && p.y < maxZ - inset;
  }
};

struct Bag {
  int id = 0;
  Vector2 at;          // world x, z
  double speed = -1.;  // toward the belt's end, world units per second; -1: not seen moving yet
};

Vector2 Flat(Vector3 v) { return {v.x, v.z}; }

std::vector<Pad> SeePads(GameManager& hub) {
  std::vector<Pad> pads;
  for (const Ref<Section>& ref : hub.sections) {
    Section* section = ref.get();
    if (!section || !section->sceneObject().activeInHierarchy()) continue;
    const BoxCollider* box = dynamic_cast<const BoxCollider*>(section->CollectorPad());
    if (!box) continue;
    const Transform& area = box->transform();
    const Vector3 centre = area.TransformPoint(box->center);
    const Vector3 scale = area.lossyScale();
    const float hx = std::abs(box->size.x * scale.x) * 0.5f, hz = std::abs(box->size.z * scale.z) * 0.5f;
    Pad pad;
    pad.colour = std::string(hall::ColourOfCollector(section->sceneObject().tag()));
    pad.minX = centre.x - hx;
    pad.maxX = centre.x + hx;
    pad.minZ = centre.z - hz;
    pad.maxZ = centre.z + hz;
    pad.waiting = static_cast<int>(section->passengers.size());
    pads.push_back(pad);
  }
  return pads;
}

}  // namespace

std::optional<float> BeltEndZ(const BlackArea* floor) {
  if (!floor) floor = FindObjectOfType<BlackArea>();
  if (!floor) return std::nullopt;
  BoxCollider* box = floor->sceneObject().GetComponent<BoxCollider>();
  if (!box) return floor->transform().position().z;
  const Vector3 centre = floor->transform().TransformPoint(box->center);
  return centre.z + std::abs(box->size.z * floor->transform().lossyScale().z) * 0.5f;
}

void Autopilot::Look() {
  screen_ = {};
  screen_.looked = true;
  screen_.hub = FindObjectOfType<GameManager>(true);
  screen_.carrier = FindObjectOfType<Human>(true);
  screen_.stick = FindObjectOfType<FloatingJoystick>(true);
  screen_.blackFloor = FindObjectOfType<BlackArea>(true);
  for (Button* b : FindObjectsOfType<Button>(true)) {
    if (HasBinding(b->onClick, "NextLevel")) screen_.next.push_back(b);
    if (HasBinding(b->onClick, "ReplayLevel")) screen_.retry.push_back(b);
  }
  for (EventTrigger* trigger : FindObjectsOfType<EventTrigger>(true))
    for (const EventTrigger::Entry& entry : trigger->triggers)
      if (HasBinding(entry.callback, "StartGame")) {
        screen_.starts.push_back(trigger);
        break;
      }
}

void Autopilot::SceneLoaded(Scene& /*scene*/) {
  screen_ = {};  // the new scene is built after this call: looked at in its first frame
  finger_ = Finger::Up;  // the event system forgets presses with the scene
  panelSince_ = -1.0;
  pressed_ = false;
  chasedBag_ = 0;
  unreachable_.clear();
  lastBag_.clear();
  lastSeenAt_ = Time::timeAsDouble();
  beltSpeed_ = kFirstBeltSpeed;
  carrierSpeed_ = kFirstCarrierSpeed;
  steering_ = false;
  beltHead_.reset();
  if (model_) model_->Reset();
  lastUrgent_ = wrongPick_ = 0;
  stackCalled_ = false;
  lateUntil_ = -1.0;
}

void Autopilot::Tap(Vector2 screenPoint) {
  Input::PushPointerDown(kFinger, screenPoint);
  Input::PushPointerUp(kFinger, screenPoint);
}

void Autopilot::Lift() {
  if (finger_ == Finger::Up) return;
  Input::PushPointerUp(kFinger, pressPoint_);
  finger_ = Finger::Up;
}

void Autopilot::Steer(std::optional<Vector2> way) {
  Vector2 to = pressPoint_;
  if (way && std::isfinite(way->x) && std::isfinite(way->y) && way->magnitude() > 1e-4f) {
    Vector2 dir = way->normalized();
    if (const double error = model_ ? model_->AimErrorDegrees() : 0.0; error != 0.0) {
      const float a = static_cast<float>(error * std::numbers::pi / 180.0), c = std::cos(a), s = std::sin(a);
      dir = {dir.x * c - dir.y * s, dir.x * s + dir.y * c};
    }
    to = pressPoint_ + dir * (stickRadius_ * kPush);
  }
  if (finger_ == Finger::Up) {
    Input::PushPointerDown(kFinger, pressPoint_);
    finger_ = Finger::OnJoystick;
  }
  Input::PushPointerMove(kFinger, to);
}

bool Autopilot::PressBoundControl(std::string_view operation) {
  for (const Ref<Button>& ref : operation == "NextLevel" ? screen_.next : screen_.retry) {
    Button* button = ref.get();
    if (!button || !button->isActiveAndEnabled() || !button->interactable) continue;
    RectTransform* rect = button->sceneObject().GetComponent<RectTransform>();
    if (!rect) continue;
    Tap(rect->screenRect().center());
    return true;
  }
  return false;
}

void Autopilot::GuiPass() {
  if (!Engine::HasCurrent()) return;
  const double now = Time::timeAsDouble();
  if (!screen_.looked) Look();

  // End panels: a control bound to NextLevel (won) or ReplayLevel (lost) on screen.
  auto shown = [](const std::vector<Ref<Button>>& buttons) {
    for (const Ref<Button>& b : buttons)
      if (b && b->isActiveAndEnabled()) return true;
    return false;
  };
  const bool won = shown(screen_.next);
  const bool lost = !won && shown(screen_.retry);
  if (won || lost) {
    Lift();
    if (panelSince_ < 0.0) {
      panelSince_ = now;
      if (won && levelsToWin > 0 && ++won_ >= levelsToWin) finished_ = true;
    }
    if (!pressed_ && !finished_ && now - panelSince_ >= kReadSeconds && (won || retryOnLoss))
      pressed_ = PressBoundControl(won ? "NextLevel" : "ReplayLevel");
    return;
  }
  panelSince_ = -1.0;

  // Tap to play: the surface whose pointer-down is bound to StartGame, once nothing covers it.
  for (const Ref<EventTrigger>& ref : screen_.starts) {
    EventTrigger* trigger = ref.get();
    if (!trigger || !trigger->isActiveAndEnabled()) continue;
    RectTransform* rect = trigger->sceneObject().GetComponent<RectTransform>();
    EventSystem* events = EventSystem::current();
    if (!rect || !events) return;
    const Vector2 point = rect->screenRect().center();
    if (events->Raycast(point) == &trigger->sceneObject()) Tap(point);
    return;
  }

  if (standStill) return;
  Play();
}

void Autopilot::Play() {
  FloatingJoystick* stick = screen_.stick.get();
  GameManager* hub = screen_.hub.get();
  Human* carrier = screen_.carrier.get();
  if (!stick || !stick->isActiveAndEnabled() || !hub || !carrier) {
    Lift();
    return;
  }
  if (finger_ == Finger::Up) {
    // The thumb rests low in the middle of the stick's touch area.
    if (RectTransform* area = stick->sceneObject().GetComponent<RectTransform>()) {
      const Rect r = area->screenRect();
      pressPoint_ = {r.center().x, r.y + r.height * 0.25f};
      if (RectTransform* ring = stick->background.get())
        stickRadius_ = std::max(8.f, ring->screenRect().width * 0.5f);
    }
  }

  const double now = Time::timeAsDouble();
  // A lapse of attention: the thumb holds where it is, and nothing new is taken in.
  if (model_ && model_->Advance(now)) return;
  const Vector2 me = Flat(carrier->transform().position());

  // The stack: the colour-tagged bags held in front of the carrier.
  std::map<std::string, int> carried;
  int stack = 0;
  for (Transform* child : carrier->transform().children()) {
    SceneObject& o = child->sceneObject();
    if (o.GetComponent<Element>() && hall::IsColourTag(o.tag())) {
      ++carried[o.tag()];
      ++stack;
    }
  }
  std::vector<Pad> pads = SeePads(*hub);
  if (model_) {
    // The pads' queues and the stack as the player has taken them in: a change counts once the
    // simple reaction time has passed since it showed.
    std::vector<int> seen;
    for (const Pad& pad : pads) {
      seen.push_back(pad.waiting);
      seen.push_back(carried[pad.colour]);
    }
    seen.push_back(stack);
    const std::vector<int>& taken = model_->Believe(seen, now);
    if (taken.size() == seen.size()) {
      for (size_t i = 0; i < pads.size(); ++i) {
        pads[i].waiting = taken[2 * i];
        carried[pads[i].colour] = taken[2 * i + 1];
      }
      stack = taken.back();
    }
  }

  // Bags free in the hall, and the speeds seen from frame to frame.
  std::vector<Bag> bags;
  for (const Ref<Element>& ref : hub->activeElements) {
    Element* e = ref.get();
    if (!e || !e->sceneObject().activeInHierarchy()) continue;
    const Vector3 p = e->transform().position();
    if (p.y < -0.5f) continue;  // already falling out of the hall
    const int id = e->GetInstanceID();
    bags.push_back({id, Flat(p)});
  }
  const double dt = now - lastSeenAt_;
  if (dt > 1e-6) {
    for (Bag& b : bags) {
      auto it = lastBag_.find(b.id);
      if (it == lastBag_.end()) continue;
      b.speed = (it->second.y - b.at.y) / dt;  // toward the belt's end
      if (b.speed > kStill && b.speed < 20.0) beltSpeed_ = b.speed;
    }
    // A bag gone from the hall without reaching the stack was lost: the belt ends there.
    for (const auto& [id, at] : lastBag_) {
      bool still = false;
      for (const Bag& b : bags) still = still || b.id == id;
      for (Transform* child : carrier->transform().children())
        if (const Element* held = child->sceneObject().GetComponent<Element>()) still = still || held->GetInstanceID() == id;
      if (!still) lostAt_ = lostAt_ ? std::max(*lostAt_, at.y) : at.y;
    }
    if (finger_ == Finger::OnJoystick && steering_) {
      const double moved = (me - lastMe_).magnitude() / dt;
      if (moved > 1.0 && moved < 50.0) carrierSpeed_ += 0.2 * (moved - carrierSpeed_);
    }
  }
  // Where new bags come: from each bag as it is first seen (by the player model: once noticed).
  if (model_) {
    std::vector<int> present;
    for (const Bag& b : bags) present.push_back(b.id);
    model_->KeepOnly(present);
  }
  std::vector<int> unseen;
  for (const Bag& b : bags) {
    bool fresh = !lastBag_.count(b.id);
    if (model_) {
      const SkillModel::Sight sight = model_->Notice(b.id, now);
      fresh = sight == SkillModel::Sight::Now;
      if (sight == SkillModel::Sight::Not) unseen.push_back(b.id);
    }
    if (fresh && (!beltHead_ || b.at.y > beltHead_->y + kHeadBack)) beltHead_ = b.at - Vector2(0.f, kHeadBack);
  }
  lastBag_.clear();
  for (const Bag& b : bags) lastBag_[b.id] = b.at;
  lastMe_ = me;
  lastSeenAt_ = now;
  // The player model plays only with the bags it has noticed.
  std::erase_if(bags, [&](const Bag& b) { return std::find(unseen.begin(), unseen.end(), b.id) != unseen.end(); });

  float beltEnd = screen_.blackFloor ? BeltEndZ(screen_.blackFloor.get()).value_or(-1e9f) : -1e9f;
  if (lostAt_) beltEnd = std::max(beltEnd, *lostAt_);
  auto timeLeft = [&](const Bag& b) {
    if (b.speed >= 0.0 && b.speed <= kStill) return 1e6;  // lying still: never lost
    return (b.at.y - beltEnd) / (b.speed > kStill ? b.speed : beltSpeed_);
  };
  auto travel = [&](Vector2 from, Vector2 to) { return (to - from).magnitude() / carrierSpeed_; };

  // The bag to run for: the reachable one that will be lost first.
  const Bag* urgent = nullptr;
  for (const Bag& b : bags) {
    if (unreachable_.count(b.id)) continue;
    if (!urgent || timeLeft(b) < timeLeft(*urgent)) urgent = &b;
  }
  if (model_ && urgent) {
    // A wrong choice, drawn at each new choice: the bag farthest from the carrier instead, run for
    // until it is caught, lost or given up.
    if (urgent->id != lastUrgent_) {
      lastUrgent_ = urgent->id;
      if (model_->Chance(model_->preset().wrongChoiceChance)) {
        const Bag* far = nullptr;
        for (const Bag& b : bags)
          if (b.id != urgent->id && !unreachable_.count(b.id) && (!far || (b.at - me).magnitude() > (far->at - me).magnitude()))
            far = &b;
        if (far) wrongPick_ = far->id;
      }
    }
    const Bag* pick = nullptr;
    for (const Bag& b : bags)
      if (b.id == wrongPick_ && !unreachable_.count(b.id)) pick = &b;
    if (pick) urgent = pick;
    else wrongPick_ = 0;
  }
  const double horizon = model_ ? model_->preset().planSeconds : std::numeric_limits<double>::infinity();
  // The pad to serve: one whose queue waits for a colour in the stack; the one in, else nearest.
  const Pad* inPad = nullptr;
  const Pad* serve = nullptr;
  for (const Pad& pad : pads) {
    auto it = carried.find(pad.colour);
    if (pad.waiting == 0 || it == carried.end() || it->second == 0) continue;
    if (pad.Holds(me, 0.f)) inPad = &pad;
    if (!serve || travel(me, pad.Nearest(me, kPadInset)) < travel(me, serve->Nearest(me, kPadInset))) serve = &pad;
  }
  if (inPad) serve = inPad;

  auto runFor = [&](const Bag& b) {
    if (chasedBag_ != b.id) {
      chasedBag_ = b.id;
      chaseSince_ = now;
    } else if (now - chaseSince_ > kGiveUpSeconds) {
      unreachable_[b.id] = true;
      chasedBag_ = 0;
    }
    // Lead the bag: aim where the belt will have taken it by the time the carrier gets there.
    const double lead = std::min(travel(me, b.at), horizon);
    const double v = b.speed > kStill ? b.speed : 0.0;
    steering_ = true;
    Steer(b.at - Vector2(0.f, static_cast<float>(v * lead)) - me);
  };
  auto goServe = [&](const Pad& pad) {
    chasedBag_ = 0;
    const bool inside = pad.Holds(me, kPadInset);
    steering_ = !inside;
    Steer(inside ? std::nullopt : std::optional<Vector2>(pad.Nearest(me, kPadInset + 0.1f) - me));
  };

  if (serve) {
    const int count = carried[serve->colour];
    const Vector2 at = serve->Nearest(me, kPadInset);
    // The carrier's tuning as the scene authors it: a hand-over every throwTime seconds, and a
    // stack that takes bags while it holds at most elementLimit.
    const double serving = travel(me, at) + static_cast<double>(carrier->throwTime) * count;
    const bool full = stack >= carrier->elementLimit + 1 - kStackRoom;
    bool go = !urgent || full || timeLeft(*urgent) > horizon ||
              timeLeft(*urgent) > serving + travel(at, urgent->at) + kMargin;
    if (model_) {
      // A late turn: drawn each time the stack comes to call for the pads.
      if (go && !stackCalled_ && model_->Chance(model_->preset().lateTurnChance))
        lateUntil_ = now + model_->preset().lateTurnSeconds;
      stackCalled_ = go;
      go = go && now >= lateUntil_;
    }
    if (go) {
      goServe(*serve);
      return;
    }
  } else {
    stackCalled_ = false;
  }
  if (urgent) {
    runFor(*urgent);
    return;
  }
  // Nothing to do: wait by the belt's head, where the next bag will come.
  chasedBag_ = 0;
  if (beltHead_) {
    const Vector2 to = *beltHead_ - me;
    steering_ = to.magnitude() > 0.5f;
    Steer(steering_ ? std::optional<Vector2>(to) : std::nullopt);
  } else {
    steering_ = false;
    Steer(std::nullopt);
  }
}
