// Bags, the spawner, the belt, the black floor, sections and passengers.

#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/tween/Tweens.h"
#include "game/HallFixture.h"
#include "game/hall/BlackArea.h"

using namespace engine;
using gametest::HallTest;
using gametest::kFrame;

namespace {

// Checks the hall's parts one at a time on a small built hall instead of the real scene. Tests add
// sections, which fill the hub's lists of bags and passengers, then start routines by name or call
// contact handlers directly, and step time to see the result. Many expectations are points on a
// timeline, so a changed duration in a routine shifts the later checks of the same test too.
class HallPartsTest : public HallTest {};

// The section's count is its number of bags, and passengers are two fewer but not below zero: 5
// gives 5 bags and 3 passengers, 2 gives 2 bags and none, and 0 or -1 gives neither.
TEST_F(HallPartsTest, SectionMakesTwoBagsMoreThanPassengers) {
  struct Case {
    int passengerCount;
    size_t passengers, bags;
  };
  // Running totals, because the hub's lists keep what earlier sections added: after the four cases
  // they stand at 7 bags and 3 passengers.
  size_t bags = 0, passengers = 0;
  for (Case c : {Case{5, 3, 5}, Case{2, 0, 2}, Case{0, 0, 0}, Case{-1, 0, 0}}) {
    SCOPED_TRACE(c.passengerCount);
    Section& section = AddSection("Red", c.passengerCount);
    EXPECT_EQ(section.passengers.size(), c.passengers);
    bags += c.bags;
    passengers += c.passengers;
    EXPECT_EQ(hub->elements.size(), bags);
    EXPECT_EQ(hub->passengers.size(), passengers);
    EXPECT_EQ(hub->sections.back().get(), &section) << "registers itself, passengers or not";
  }
  for (const auto& bag : hub->elements) {
    EXPECT_FALSE(bag->sceneObject().activeSelf()) << "bags wait hidden";
    EXPECT_EQ(bag->transform().parent(), &spawner->transform());
    EXPECT_EQ(bag->transform().position(), spawner->transform().position());
  }
}

// Checks the lookup in both directions, from section to pad and from collider to section, and
// breaks one condition at a time: tag, trigger flag, depth.
TEST_F(HallPartsTest, CollectorPadIsTheTriggerOnAChildWithTheSectionsOwnTag) {
  Section& red = AddSection("Red", 3);
  Collider& pad = TriggerOf(red);
  EXPECT_EQ(red.CollectorPad(), &pad);
  EXPECT_EQ(Section::OfCollectorPad(pad), &red);

  // Neither a trigger tagged for another colour, nor a solid collider with the tag, nor a trigger
  // one level deeper is the pad; the first that is, in child order, answers.
  SceneObject& other = SceneObject::Create("Other", &red.transform());
  other.SetTag("BlueCollector");
  BoxCollider& otherTrigger = other.AddComponent<BoxCollider>();
  otherTrigger.isTrigger = true;
  SceneObject& solid = SceneObject::Create("Solid", &red.transform());
  solid.SetTag("RedCollector");
  BoxCollider& solidBox = solid.AddComponent<BoxCollider>();
  // Right tag and a trigger, but a grandchild of the section, so only its depth rules it out.
  SceneObject& deep = SceneObject::Create("Deep", &other.transform());
  deep.SetTag("RedCollector");
  BoxCollider& deepTrigger = deep.AddComponent<BoxCollider>();
  deepTrigger.isTrigger = true;
  for (const Collider* notPad : {static_cast<Collider*>(&otherTrigger), static_cast<Collider*>(&solidBox),
                                 static_cast<Collider*>(&deepTrigger)})
    EXPECT_EQ(Section::OfCollectorPad(*notPad), nullptr) << notPad->sceneObject().name();
  // With the real pad solid, no child qualifies. Making the solid box a trigger then completes its
  // conditions, so the answer follows the current flags and is not fixed when the section is made.
  pad.isTrigger = false;
  EXPECT_EQ(red.CollectorPad(), nullptr);
  solidBox.isTrigger = true;
  EXPECT_EQ(red.CollectorPad(), &solidBox);

  // The children keep their RedCollector tags; only the section's own tag changes, and that alone
  // makes both lookups fail.
  red.sceneObject().SetTag("Red");  // no collector tag: no pad
  EXPECT_EQ(red.CollectorPad(), nullptr);
  EXPECT_EQ(Section::OfCollectorPad(solidBox), nullptr);
}

TEST_F(HallPartsTest, QueueLinesUpBehindTheStayPoint) {
  Section& section = AddSection("Blue", 5, Vector3(2.f, 0.f, 0.f));
  section.lineDistance = 2.f;
  ASSERT_EQ(section.passengers.size(), 3u);
  // Slot k lies k line distances behind the stay point on its local z axis: 0, -2 and -4 here.
  for (size_t k = 0; k < 3; ++k) {
    const Passenger& p = *section.passengers[k];
    EXPECT_EQ(p.transform().parent(), section.stayPosition.get());
    EXPECT_NEAR(p.transform().localPosition().z, -2.f * static_cast<float>(k), 1e-4f);
    EXPECT_EQ(p.color, "Blue");
  }
}

TEST_F(HallPartsTest, SpawnerReleasesOneBagPerIntervalAndCountsDown) {
  AddSection("Red", 3);
  ASSERT_EQ(hub->elements.size(), 3u);
  Frames(1);  // starts: the spawner shuffles
  spawner->StartRoutine("ElementSpawnRoutine");
  EXPECT_EQ(bagText->text, "");
  std::vector<std::pair<int, std::string>> seen;  // frame of each change, the count
  // Empty like the text checked above, so the first write counts as a change. The text is compared
  // once per frame, so a 3 overwritten by 2 within one frame is not recorded.
  std::string last;
  // Releases fall at about 0, 2 and 4 s and the last wait ends at about 6 s; 7 s of frames leave
  // room to see the routine finish.
  for (int frame = 1; frame <= 7 * 60; ++frame) {
    Frames(1);
    if (bagText->text != last) {
      last = bagText->text;
      seen.emplace_back(frame, last);
    }
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(1, std::string("2"))) << "3, then 2, in the frame after the start";
  EXPECT_NEAR((seen[1].first - seen[0].first) * kFrame, 2.f, 0.02f);
  EXPECT_EQ(seen[1].second, "1");
  EXPECT_NEAR((seen[2].first - seen[1].first) * kFrame, 2.f, 0.02f);
  EXPECT_EQ(seen[2].second, "0");
  EXPECT_EQ(hub->activeElements.size(), 3u);
  EXPECT_EQ(spawner->RunningRoutineCount(), 0u) << "ends after a last wait";
}

// No section is added, so the bag list is empty: the routine must still write a count, and it ends
// within one frame instead of waiting an interval.
TEST_F(HallPartsTest, SpawnRoutineWithNoBagsShowsZeroAndEnds) {
  spawner->StartRoutine("ElementSpawnRoutine");
  Frames(1);
  EXPECT_EQ(bagText->text, "0");
  EXPECT_EQ(spawner->RunningRoutineCount(), 0u);
}

TEST_F(HallPartsTest, ReleasedBagIsShownAndPushed) {
  AddSection("Green", 1);
  // Without a push, gravity is the only thing that can move the bag, which makes its velocity
  // predictable.
  spawner->force = 0.f;
  Element& bag = *hub->elements[0];
  spawner->StartRoutine("ElementSpawnRoutine");
  Frames(1);
  EXPECT_TRUE(bag.sceneObject().activeSelf());
  EXPECT_TRUE(bag.rb) << "found on release";
  EXPECT_TRUE(bag.col);
  Frames(1);
  EXPECT_NEAR(bag.rb->velocity().x, 0.f, 1e-4f) << "force 0: no push, it simply drops";
  EXPECT_LT(bag.rb->velocity().y, 0.f);
}

TEST_F(HallPartsTest, BeltAdvancesItsSpeedEveryPhysicsStep) {
  ground->speed = -0.05f;
  ground->SetEnabled(true);
  const float z0 = ground->transform().position().z;
  // The speed is a distance per physics step, not per second: 10 steps of -0.05 give -0.5, where a
  // rate per second would give only -0.01 over these 0.2 s.
  Frames(10, 0.02f);
  EXPECT_NEAR(ground->transform().position().z, z0 - 0.5f, 1e-3f);
  ground->speed = 0.f;
  Frames(1, 0.02f);  // makes the move asked for before
  const float z1 = ground->transform().position().z;
  Frames(10, 0.02f);
  EXPECT_NEAR(ground->transform().position().z, z1, 1e-5f);
  // A speed of 0 holds the belt still but does not end its routine, so a later speed can move it
  // again.
  EXPECT_EQ(ground->RunningRoutineCount(), 1u);
}

// Contacts are passed in by hand, so no physics step is needed. What counts is the object's tag.
TEST_F(HallPartsTest, BlackFloorSwitchesOffColourTaggedBagsOnly) {
  SceneObject& floor = SceneObject::Create("Black");
  BlackArea& black = floor.AddComponent<BlackArea>();
  Element& red = ReleaseBag("Red");
  Element& odd = ReleaseBag("Red");
  // Still made as a Red bag; only the tag differs, so this shows that the tag decides, not the
  // colour it was made with.
  odd.sceneObject().SetTag("Purple");
  SceneObject& rock = SceneObject::Create("Rock");
  rock.AddComponent<BoxCollider>();
  for (SceneObject* other : {&red.sceneObject(), &odd.sceneObject(), &rock}) {
    Collision contact;
    contact.sceneObject = other;
    black.OnCollisionEnter(contact);
  }
  EXPECT_FALSE(red.col->enabled());
  EXPECT_TRUE(odd.col->enabled());
  EXPECT_TRUE(rock.GetComponent<Collider>()->enabled());
  EXPECT_EQ(hub->activeElements.size(), 2u) << "not lost until a trigger says so";
}

TEST_F(HallPartsTest, LostBagThatWasNoLongerFreeStillPulsesAndChecks) {
  AddSection("Red", 3);
  Element& bag = ReleaseBag("Red");
  // Takes the bag off the free list before its trigger fires, so the handler finds nothing of its
  // own to remove.
  hub->activeElements.clear();
  // Keeps the list from being empty when the handler checks it. The one entry left afterwards is
  // this second bag.
  ReleaseBag("Red", Vector3(4.f, 1.f, 4.f));  // another one free: no loss
  bag.OnTriggerEnter(*bag.col);
  EXPECT_EQ(PulseCount(HapticPulse::Light), 1u);
  EXPECT_EQ(hub->activeElements.size(), 1u);
  EXPECT_FALSE(hub->levelEnded());
}

// Time from a service until each remaining passenger has reached its new slot.
TEST_F(HallPartsTest, QueueStepsUpHalfASecondAfterAServiceOneAtATime) {
  Section& section = AddSection("Yellow", 5);  // 3 passengers
  Frames(1);
  Passenger* second = section.passengers[1].get();
  Passenger* third = section.passengers[2].get();
  section.passengers.erase(section.passengers.begin());  // as the carrier takes the front out
  section.StartRoutine("PassengerReplaceRoutine");

  // Time from the start of the routine: 0.5 s of rest, the second walks from -2 to 0 until 1.0 s,
  // then the third from -4 to -2 until 1.5 s. The extra frames allow for steps that end on a frame
  // boundary.
  Seconds(0.5f);
  EXPECT_NEAR(second->transform().localPosition().z, -2.f, 0.05f) << "nothing moves for 0.5 s";
  Seconds(0.5f + 2 * kFrame);
  EXPECT_NEAR(second->transform().localPosition().z, 0.f, 1e-4f);
  EXPECT_LT(third->transform().localPosition().z, -3.5f) << "one after another";
  Seconds(0.5f + kFrame);
  EXPECT_NEAR(third->transform().localPosition().z, -2.f, 1e-4f);
  EXPECT_EQ(section.RunningRoutineCount(), 0u);
}

// A second service in the middle of the first wait must restart the 0.5 s rest and aim everyone at
// slots counted from the shortened list.
TEST_F(HallPartsTest, ServiceDuringAStepUpStartsTheAdvanceAnew) {
  Section& section = AddSection("Yellow", 6);  // 4 passengers
  Frames(1);
  Passenger* last = section.passengers[3].get();
  section.passengers.erase(section.passengers.begin());
  section.StartRoutine("PassengerReplaceRoutine");
  Seconds(0.2f);
  section.passengers.erase(section.passengers.begin());
  // The running routine has to stop before the new one starts, or two would move the same
  // passengers at once.
  section.StopRoutine("PassengerReplaceRoutine");
  section.StartRoutine("PassengerReplaceRoutine");
  // Only 0.45 s since the restart, so the new front, once third in line, still stands at -4; the
  // first routine's rest would have ended at 0.5 s.
  Seconds(0.45f);
  EXPECT_NEAR(section.passengers[0]->transform().localPosition().z, -4.f, 1e-4f)
      << "0.65 s after the first service";
  // From the restart: 0.5 s of rest, 0.5 s for the front and 0.5 s for the last, which goes from
  // -6 straight to -2 in one step. This wait brings the total to 1.95 s, well past the 1.5 s
  // needed.
  Seconds(0.5f + 1.f + 3 * kFrame);
  EXPECT_NEAR(last->transform().localPosition().z, -2.f, 1e-4f);
}

TEST_F(HallPartsTest, ServedPassengerWalksOutAndGoesWithItsBag) {
  Section& section = AddSection("Red", 3);
  Frames(1);
  Passenger* passenger = section.passengers[0].get();
  // The Refs turn false once their objects are destroyed, which the raw pointer cannot show; it
  // may be used only while the Ref still holds.
  Ref<Passenger> ref = passenger;
  Element& bag = Carry("Red");
  Ref<Element> bagRef = &bag;
  human->OnTriggerEnter(TriggerOf(section));
  ASSERT_EQ(bag.transform().parent(), &passenger->handPos->transform());

  // Checkpoints from the hand-over: turned by 1 s, at x = -9 by 2 s, at z = -18 by 6 s. The few
  // spare frames at each stop add up along the way.
  Seconds(1.f);
  EXPECT_NEAR(passenger->transform().localEulerAngles().y, 270.f, 0.5f) << "facing local -x";
  Seconds(1.f + 2 * kFrame);
  EXPECT_NEAR(passenger->transform().localPosition().x, -9.f, 1e-3f);
  Seconds(4.f + 2 * kFrame);
  EXPECT_NEAR(passenger->transform().localPosition().z, -18.f, 1e-3f);
  EXPECT_NEAR(passenger->transform().localEulerAngles().y, 180.f, 0.5f) << "facing local -z";
  // 4.8 s and then 0.3 s more enclose the 5 s delay: still there before it, gone after it.
  Seconds(4.8f);
  EXPECT_TRUE(ref);
  Seconds(0.3f);
  EXPECT_FALSE(ref) << "destroyed 5 s after its walk";
  EXPECT_FALSE(bagRef) << "with the bag in its hand";
}

TEST_F(HallPartsTest, PassengerChoiceDrawsAnIndexPerPassenger) {
  hub->passengerPrefabs.push_back(&PassengerTemplate("PassengerB"));
  // Reset after the extra template is made and before the section is, so the draws counted are the
  // section's own: a count of 7 makes 5 passengers, one draw each.
  Random::ResetStats();
  AddSection("Blue", 7);  // 5 passengers
  EXPECT_EQ(Random::Stats().intDraws, 5u);
  EXPECT_EQ(Random::Stats().lastIntMin, 0);
  EXPECT_EQ(Random::Stats().lastIntMax, 2);
}

}  // namespace
