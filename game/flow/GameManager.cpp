/*
 * Switches a level's moving parts on at the first tap and brings it to one ending. The win, fail
 * and dead-end checks share the `levelEnded_` flag and meet in EndLevel, which sets it before
 * anything else. RestingBagRoutine supplies what no event reports: it counts looks at resting bags
 * in `strandedLooks`, which StillInPlay reads when PassengersOutnumberBags weighs bags against
 * passengers. References are tested at each use, so a missing object costs its own step and the
 * others still run.
 */
#include "game/flow/GameManager.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/analytics/Analytics.h"
#include "engine/animation/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/EventTrigger.h"
#include "game/characters/Human.h"
#include "game/characters/Reach.h"
#include "game/flow/Analytics.h"
#include "game/flow/LevelManager.h"
#include "game/hall/Colors.h"
#include "game/hall/Element.h"
#include "game/hall/ElementSpawner.h"
#include "game/hall/Ground.h"
#include "game/hall/Passenger.h"
#include "game/hall/Section.h"
#include "game/screens/UIManager.h"
#include "toolkit/ui/InputPanel.h"

using namespace engine;

namespace {

std::string ShownLevelText() {
  return std::to_string(LevelManager::ShownLevel());
}

// A scene reference the hub needs is missing: bad scene data, said once per use.
void Missing(const char* field) {
  Log::Error(std::string("GameManager: the scene sets no ") + field);
}

// Null both when the object is gone and when it has no Animator; callers treat the two alike.
Animator* AnimatorOf(const Ref<SceneObject>& object) {
  SceneObject* o = object.get();
  return o ? o->GetComponent<Animator>() : nullptr;
}

}  // namespace

void GameManager::Awake() {
  Application::SetTargetFrameRate(60);
  // The engine's services (haptics, sound, the analytics writer and its thread) come into being on
  // first use: made here, at the level's load, so the tap to play and the win pay nothing for them.
  Haptics::backend();
  Audio::backend();
  engine::AnalyticsSdk::backend();
}

void GameManager::PrepareForPlay() {
  // Every bag waiting may be released and free in the hall at once.
  activeElements.reserve(activeElements.size() + elements.size());
  // Done here together with the reserve above, ahead of play, like the services made in Awake.
  LevelManager::PrepareWinRecord();
}

void GameManager::StartGame() {
  Analytics::SendLevelStart(ShownLevelText());

  // The tap-to-play binding lives on this trigger; without it the start happens once per load.
  if (EventTrigger* trigger = EngineExtensions::InputPanel::Instance().GetComponent<EventTrigger>())
    Destroy(trigger);

  UIManager::Instance().ShowPanel(PanelType::Gameplay, true);
  if (Human* carrier = human.get())
    carrier->StartGame();
  else
    Missing("human");
  Haptics::MediumPulse();
  if (Ground* belt = ground.get())
    belt->SetEnabled(true);
  else
    Missing("ground");
  if (Animator* beltAnimation = AnimatorOf(beltStraight))
    beltAnimation->SetEnabled(true);
  else
    Missing("beltStraight (with an animator)");
  if (ElementSpawner* spawner = elementSpawner.get())
    spawner->StartRoutine("ElementSpawnRoutine");
  else
    Missing("elementSpawner");
  // The string is the name Register gives the routine; the two must stay equal.
  StartRoutine("RestingBagRoutine");
}

// A section reference that is gone counts as served, so one destroyed section cannot block the
// win.
void GameManager::CheckLevelWin() {
  if (levelEnded_) return;
  for (const Ref<Section>& section : sections)
    if (const Section* s = section.get(); s && !s->passengers.empty()) return;
  EndLevel(true);
}

void GameManager::CheckLevelFail() {
  if (levelEnded_) return;
  // With nobody left to serve, a lost bag is no defeat; the win is left to CheckLevelWin.
  if (passengers.empty()) return;
  // Only released bags count here: the level is lost even if more still wait in `elements`.
  // Carried bags do not count either.
  if (activeElements.empty())
    EndLevel(false, LoseReason::BagLost);
  else
    CheckLevelDeadEnd();
}

void GameManager::CheckLevelDeadEnd() {
  if (levelEnded_) return;
  if (PassengersOutnumberBags()) EndLevel(false, LoseReason::NoBagsLeft);
}

Routine GameManager::RestingBagRoutine() {
  // EndLevel does not stop this routine; the flag does. If the level ends during the wait, one
  // last pass runs, and the guard in CheckLevelDeadEnd makes it harmless.
  while (!levelEnded_) {
    co_await WaitForSeconds{kRestingCheckSeconds};
    // One look that finds the bag moving or reachable sets its count back to 0. A bag that settles
    // just before a look has count 1 there and 2 a second later, when it stops counting as in
    // play.
    for (const Ref<Element>& ref : activeElements)
      if (Element* bag = ref.get()) bag->strandedLooks = RestsOutOfReach(*bag) ? bag->strandedLooks + 1 : 0;
    CheckLevelDeadEnd();
  }
}

bool GameManager::StillInPlay(const Element& bag) {
  // Its collider off: it touched the black floor and is dropping out of the hall.
  if (const Collider* shape = bag.col.get(); shape && !shape->enabled()) return false;
  return bag.strandedLooks < kStrandedLooks;
}

bool GameManager::RestsOutOfReach(const Element& bag) const {
  const Collider* shape = bag.col.get();
  const RigidBody* body = bag.rb.get();
  const Human* carrier = human.get();
  // Without a collider, body or carrier nothing can be judged, so the bag stays in play rather
  // than ending the level on a guess.
  if (!shape || !shape->enabled() || !body || !carrier) return false;
  // Compares squares to spare a root: 0.05 squared is 0.0025.
  if (body->velocity().sqrMagnitude() >= kRestingSpeed * kRestingSpeed) return false;
  return OutOfReach(*carrier, *shape);
}

// Subtracts the waiting passengers and adds the bags per colour, then looks for a negative
// balance. Three passengers in red with one bag unreleased and one carried give -3 + 1 + 1 = -1,
// so the level is dead even if blue has bags to spare.
bool GameManager::PassengersOutnumberBags() const {
  // Per colour (hall::kColourTags order): bags in play minus passengers waiting.
  std::array<long long, hall::kColourTags.size()> balance{};
  const auto index = [](std::string_view colour) {
    size_t i = 0;
    while (i < hall::kColourTags.size() && hall::kColourTags[i] != colour) ++i;
    return i;  // kColourTags.size(): not a colour of the hall
  };
  for (const Ref<Section>& ref : sections) {
    const Section* section = ref.get();
    if (!section) continue;
    const size_t i = index(hall::ColourOfCollector(section->sceneObject().tag()));
    // An unknown tag yields the array's size as its index; this test keeps it from writing past
    // the end.
    if (i < balance.size()) balance[i] -= static_cast<long long>(section->passengers.size());
  }
  const auto countBags = [&](const std::vector<Ref<Element>>& bags) {
    for (const Ref<Element>& ref : bags) {
      const Element* bag = ref.get();
      if (!bag) continue;
      // The list is recognised by its address. StillInPlay applies to free bags alone: an old
      // `strandedLooks` on a bag since picked up must not remove it from the count.
      if (&bags == &activeElements && !StillInPlay(*bag)) continue;
      const size_t i = index(bag->sceneObject().tag());
      if (i < balance.size()) ++balance[i];
    }
  };
  countBags(elements);
  countBags(activeElements);
  if (const Human* carrier = human.get()) countBags(carrier->elements);
  return std::any_of(balance.begin(), balance.end(), [](long long b) { return b < 0; });
}

void GameManager::EndLevel(bool won, LoseReason reason) {
  // Set first, so a check triggered by any step below returns at once.
  levelEnded_ = true;
  // A win stores the default reason too, which is why it means nothing after one.
  loseReason_ = reason;
  Analytics::SendLevelComplete(ShownLevelText(), 0, won);
  Haptics::MediumPulse();
  Audio::Play(won ? "Win" : "Lose");
  UIManager::Instance().ShowPanel(won ? PanelType::Win : PanelType::Lose, true);
  if (won)
    LevelManager::RecordWin();
  else
    UIManager::Instance().ShowLoseReason(reason);
  Human* carrier = human.get();
  // Routines stop before the body is halted further down, so a stopped carrier is not left in the
  // middle of a hand-over loop.
  if (carrier) carrier->StopAllRoutines();
  if (won) {
    if (SceneObject* effect = confetti.get())
      effect->SetActive(true);
    else
      Missing("confetti");
  }
  // The belt component stays enabled and is halted through its speed; its animator is switched off
  // separately below.
  if (Ground* belt = ground.get()) belt->speed = 0.f;
  if (carrier) {
    if (Animator* animator = carrier->animator.get()) animator->CrossFade(won ? "Win" : "Fail", 0.1f);
  }
  if (Animator* beltAnimation = AnimatorOf(beltStraight)) beltAnimation->SetEnabled(false);
  if (carrier) {
    if (RigidBody* body = carrier->rb.get()) body->SetVelocity(Vector3::zero());
  }
  Log::Info(won ? "LevelWin!" : "LevelLose!");
}

// The strings are the names scene data and StartRoutine go by, so renaming a member here must keep
// them or change their users too. `levelEnded_` and `loseReason_` are left out and start from
// their defaults in each scene.
void GameManager::Register(TypeRegistry& types) {
  types.Type<GameManager>("GameManager")
      .Field("human", &GameManager::human)
      .Field("elementSpawner", &GameManager::elementSpawner)
      .Field("confetti", &GameManager::confetti)
      .Field("ground", &GameManager::ground)
      .Field("beltStraight", &GameManager::beltStraight)
      .Field("elements", &GameManager::elements)
      .Field("activeElements", &GameManager::activeElements)
      .Field("passengerPrefabs", &GameManager::passengerPrefabs)
      .Field("passengers", &GameManager::passengers)
      .Field("sections", &GameManager::sections)
      .Operation("StartGame", &GameManager::StartGame)
      .Operation("CheckLevelWin", &GameManager::CheckLevelWin)
      .Operation("CheckLevelFail", &GameManager::CheckLevelFail)
      .Routine("RestingBagRoutine", &GameManager::RestingBagRoutine);
}
