// The runner's step, the carrier's pickup, throws and reorder, and the follow camera.

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/FloatingJoystick.h"
#include "game/HallFixture.h"
#include "game/characters/AI.h"
#include "game/characters/PlayerCamera.h"

using namespace engine;
using gametest::HallTest;

namespace {

// Exercises the carrier, the courier and the follow camera in a small hall built by the fixture.
// Most tests set the state directly and call the trigger handlers themselves, so the first effects
// of an entry can be checked before a frame runs. Movement passes through two stages: a pass turns
// the direction into a requested move, and the next physics step carries it out. The helpers count
// physics steps for that reason, while tweens and throw times are measured in seconds or frames.
class CharacterTest : public HallTest {
 protected:
  Vector3 CarrierAt() const { return human->transform().position(); }
  // The value holds until it is changed, because the routine that copies the joystick into it
  // starts with StartGame.
  void Steer(Vector3 direction) { human->direction = direction; }
  // Frames shorter than a physics step, until `steps` steps have run: never two in one frame.
  void PhysicsSteps(int steps) {
    // Counted from the clock's present value, so that calls can follow one another within a test.
    const uint64_t target = engine().clock().fixedStepCount + static_cast<uint64_t>(steps);
    while (engine().clock().fixedStepCount < target) Frames(1);
  }
  // Each pass asks for a move that the following physics step makes, so n moves take n + 1 steps
  // from a standing start.
  void Moves(int moves) { PhysicsSteps(moves + 1); }
};

// The step is the direction times speed, clamped to the limits, and a physics step covers half of
// it: 0.4 / 2 = 0.2 on x.
TEST_F(CharacterTest, StepCoversHalfTheClampedStepPerPhysicsStep) {
  human->speed = 0.4f;
  human->transform().SetPosition(Vector3(0.f, 0.5f, 0.f));
  Steer(Vector3(1.f, 0.f, 0.f));
  Moves(1);
  EXPECT_NEAR(CarrierAt().x, 0.2f, 1e-4f);
  EXPECT_NEAR(CarrierAt().z, 0.f, 1e-4f);
  EXPECT_NEAR(CarrierAt().y, 0.5f, 1e-4f);
}

TEST_F(CharacterTest, LimitsClampEachAxis) {
  struct Case {
    const char* what;
    // Least x, greatest x, least z, greatest z. A default Vector4 is all zeros, which makes the
    // origin the single allowed point.
    Vector4 limits;
    Vector3 start, direction;
    float speed;
    int steps;
    Vector3 expected;
  };
  // In the edge case the direction is normalised first, so z gains 0.2 * 0.7071 / 2 = 0.0707 a
  // step and 0.283 after four, while x stays at its limit of 1. The last two cases lie on either
  // side of the threshold: 1e-4 squared is 1e-8 and moves in full, 9e-6 squared is 8.1e-11 and
  // does not move. With all limits zero the distance halves at each step, so 60 steps bring 2 down
  // to practically 0.
  const Case cases[] = {
      {"default limits draw the runner to the origin", Vector4(), Vector3(2.f, 0.5f, -2.f),
       Vector3(1.f, 0.f, 1.f), 0.45f, 60, Vector3(0.f, 0.5f, 0.f)},
      {"against an edge the other axis still moves", Vector4(-5.f, 1.f, -5.f, 5.f), Vector3(1.f, 0.5f, 0.f),
       Vector3(1.f, 0.f, 1.f), 0.2f, 4, Vector3(1.f, 0.5f, 4 * 0.1f * std::sqrt(0.5f))},
      {"speed 0 does not move", Vector4(-5.f, 5.f, -5.f, 5.f), Vector3(1.f, 0.5f, 1.f),
       Vector3(0.f, 0.f, 1.f), 0.f, 5, Vector3(1.f, 0.5f, 1.f)},
      {"a tiny direction steps in full", Vector4(-5.f, 5.f, -5.f, 5.f), Vector3(0.f, 0.5f, 0.f),
       Vector3(1e-4f, 0.f, 0.f), 0.4f, 1, Vector3(0.2f, 0.5f, 0.f)},
      {"below 1e-10 squared is no direction", Vector4(-5.f, 5.f, -5.f, 5.f), Vector3(0.f, 0.5f, 0.f),
       Vector3(9e-6f, 0.f, 0.f), 0.4f, 3, Vector3(0.f, 0.5f, 0.f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    human->limits = c.limits;
    human->speed = c.speed;
    human->transform().SetPosition(c.start);
    // The cases share one runner, so speed left from the case before must not carry into this one.
    human->rb->SetVelocity(Vector3::zero());
    Steer(c.direction);
    PhysicsSteps(c.steps);  // the pass after each of these asks for a move...
    Steer(Vector3::zero());
    PhysicsSteps(1);  // ...which the next step makes
    EXPECT_NEAR(CarrierAt().x, c.expected.x, 1e-3f);
    EXPECT_NEAR(CarrierAt().y, c.expected.y, 1e-3f);
    EXPECT_NEAR(CarrierAt().z, c.expected.z, 1e-3f);
  }
}

// The target is clamped, not the position, so a runner outside is drawn in and not snapped to the
// edge. From 5 the target is 1: the first move ends at (5 + 1) / 2 = 3, the second at (3 + 1) / 2
// = 2.
TEST_F(CharacterTest, OutsideTheRectangleItApproachesOverSeveralSteps) {
  human->limits = Vector4(-1.f, 1.f, -1.f, 1.f);
  human->speed = 0.1f;
  human->transform().SetPosition(Vector3(5.f, 0.5f, 0.f));
  Steer(Vector3(1.f, 0.f, 0.f));
  Moves(1);
  EXPECT_NEAR(CarrierAt().x, 3.f, 1e-3f) << "half way to the clamped target";
  // One step is enough here, since the pass after the previous step has already asked for this
  // move.
  PhysicsSteps(1);
  EXPECT_NEAR(CarrierAt().x, 2.f, 1e-3f);
}

TEST_F(CharacterTest, TurnClosesEightPercentOfTheAnglePerStep) {
  // Speed 0 keeps the runner in place; the turn depends on the direction alone.
  human->speed = 0.f;
  human->transform().SetRotation(Quaternion::identity());  // facing +z
  Steer(Vector3(1.f, 0.f, 0.f));                           // toward +x: 90 degrees away
  Moves(1);
  const float turned = Quaternion::Angle(Quaternion::identity(), human->transform().rotation());
  // Eight percent of 90 degrees is 7.2. A second turn would bring it to 13.8, so the bounds admit
  // exactly one.
  EXPECT_GT(turned, 5.f);
  EXPECT_LT(turned, 9.f);
  PhysicsSteps(100);
  EXPECT_LT(
      Quaternion::Angle(human->transform().rotation(), Quaternion::LookRotation(Vector3(1.f, 0.f, 0.f))),
      1.f);
}

TEST_F(CharacterTest, SteeringFollowsTheJoystickOnceStarted) {
  SceneObject& stickObject = SceneObject::Create("Stick");
  FloatingJoystick& stick = stickObject.AddComponent<FloatingJoystick>();
  stick.keyboardFallback = false;
  human->joystick = &stick;
  // A value the untouched stick would not give, so the zero below proves that StartGame reads the
  // stick without waiting for a frame.
  human->direction = Vector3(0.3f, 0.f, 0.3f);
  human->StartGame();
  EXPECT_EQ(human->direction, Vector3::zero()) << "the untouched stick steers nowhere, at once";
  // TapToPlay is still shown because the carrier was started by itself, not through the hub, whose
  // start hides that panel.
  EXPECT_EQ(VisiblePanels(),
            (std::vector<PanelType>{PanelType::TapToPlay, PanelType::Gameplay, PanelType::Input}));
}

// Blue takes slot 0 and red slot 1, so red's heights are one above the base values. The hop has
// two halves of 0.5 seconds: up to 3 + 1 = 4, then down to 1 + 1 = 2. The two extra frames let
// each half finish.
TEST_F(CharacterTest, PickupTakesTheBagIntoTheNextSlot) {
  Carry("Blue");
  Element& bag = Carry("Red");
  ASSERT_EQ(human->elements.size(), 2u);
  EXPECT_EQ(human->elements[1].get(), &bag);
  EXPECT_TRUE(bag.rb->isKinematic);
  EXPECT_FALSE(bag.col->enabled());
  EXPECT_TRUE(hub->activeElements.empty());
  EXPECT_EQ(bag.transform().parent(), &human->transform());
  EXPECT_EQ(PulseCount(HapticPulse::Medium), 2u);

  Seconds(0.5f + 2 * gametest::kFrame);
  EXPECT_NEAR(bag.transform().localPosition().x, 0.f, 1e-4f);
  EXPECT_NEAR(bag.transform().localPosition().z, 2.f, 1e-4f);
  EXPECT_NEAR(bag.transform().localPosition().y, 3.f + 1.f, 0.05f)
      << "top of the hop: elementJumpValue + slot";
  Seconds(0.5f + 2 * gametest::kFrame);
  EXPECT_NEAR(bag.transform().localPosition().y, 1.f + 1.f, 1e-4f) << "held at elementHoldPositionY + slot";
}

TEST_F(CharacterTest, StackReachesTheLimitPlusOne) {
  for (int i = 0; i < 21; ++i) Carry("Yellow");
  EXPECT_EQ(human->elements.size(), 21u);
  // The refused bag must stay a free one: moved by physics and still in activeElements, the list
  // the fail check depends on.
  Element& refused = ReleaseBag("Yellow");
  Bump(refused.sceneObject());
  EXPECT_EQ(human->elements.size(), 21u);
  EXPECT_FALSE(refused.rb->isKinematic);
  EXPECT_EQ(hub->activeElements.size(), 1u);
}

// A pickup needs both a colour tag and a bag: the first object is a bag without the tag, the crate
// has the tag but is no bag.
TEST_F(CharacterTest, OnlyColourTaggedBagsArePickedUp) {
  Element& untagged = ReleaseBag("Red");
  untagged.sceneObject().SetTag("Untagged");
  Bump(untagged.sceneObject());
  SceneObject& crate = SceneObject::Create("Crate");
  crate.SetTag("Red");
  crate.AddComponent<BoxCollider>();
  Bump(crate);
  EXPECT_TRUE(human->elements.empty());
  EXPECT_TRUE(RecordHaptics().pulses.empty());
  EXPECT_EQ(hub->activeElements.size(), 1u);
}

TEST_F(CharacterTest, ThrowsTopmostFirstEveryThrowTime) {
  // The fixture gives a section two passengers fewer than this number: 6 gives 4, 3 gives 1 and 2
  // gives none.
  Section& red = AddSection("Red", 6);  // 4 passengers
  ASSERT_EQ(red.passengers.size(), 4u);
  Element& first = Carry("Red");
  Carry("Blue");
  Element& second = Carry("Red");
  Element& third = Carry("Red");
  // Taken before the entry, since serving removes the front passenger and index 0 then means the
  // next one.
  Passenger* front = red.passengers[0].get();

  human->OnTriggerEnter(TriggerOf(red));
  EXPECT_EQ(third.transform().parent(), &front->handPos->transform()) << "the topmost red bag goes at once";
  EXPECT_EQ(red.passengers.size(), 3u);
  EXPECT_EQ(hub->passengers.size(), 3u);
  EXPECT_EQ(front->RunningRoutineCount(), 1u) << "the served passenger walks off";

  // Counts the frames until the bag leaves the carrier, with 60 as a bound so that a missing throw
  // fails the test and does not hang it.
  int frames = 0;
  while (second.transform().parent() == &human->transform() && frames < 60) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames * gametest::kFrame, 0.3f, 0.02f);
  frames = 0;
  while (first.transform().parent() == &human->transform() && frames < 60) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames * gametest::kFrame, 0.3f, 0.02f);
  ASSERT_EQ(human->elements.size(), 1u);
  EXPECT_EQ(human->elements[0]->sceneObject().tag(), "Blue") << "other colours stay";
  Seconds(1.f);
  EXPECT_EQ(human->elements.size(), 1u);
  // The scan goes on because one passenger still waits and the blue bag is still in the stack,
  // though they do not match.
  EXPECT_EQ(human->RunningRoutineCount(), 2u + 0u) << "movement and the throw scan; the reorder has ended";

  human->OnTriggerExit(TriggerOf(red));
  EXPECT_EQ(human->RunningRoutineCount(), 1u);
}

// Two conditions end the routine on entry, and each is tried alone: a section without passengers,
// then an empty stack. The count of 1 that remains is the movement routine.
TEST_F(CharacterTest, ThrowRoutineEndsAtOnceWithNothingToDo) {
  Section& empty = AddSection("Green", 2);  // no passengers
  Carry("Green");
  human->OnTriggerEnter(TriggerOf(empty));
  EXPECT_EQ(human->elements.size(), 1u);
  EXPECT_EQ(human->RunningRoutineCount(), 1u);

  Section& waiting = AddSection("Blue", 4, Vector3(10.f, 0.f, 0.f));
  human->elements.clear();
  human->OnTriggerEnter(TriggerOf(waiting));
  EXPECT_EQ(human->RunningRoutineCount(), 1u) << "an empty stack ends the routine";
  Carry("Blue");
  // Longer than three throw times, so a scan still running would have handed the bag over by now.
  Seconds(1.f);
  EXPECT_EQ(waiting.passengers.size(), 2u) << "picked up inside the area: thrown only on the next entry";
}

TEST_F(CharacterTest, AHandOverWithNobodyToServeIsNeitherFeltNorHeard) {
  Section& empty = AddSection("Green", 2);  // no passengers
  Element& bag = Carry("Green");
  // Carry has already pulsed, so the check compares with this count and not with zero.
  const size_t pulses = RecordHaptics().pulses.size();
  RecordingAudio& sound = Audio::Install<RecordingAudio>();
  human->ElementPlacement(bag, empty);
  EXPECT_EQ(RecordHaptics().pulses.size(), pulses);
  EXPECT_TRUE(sound.effects.empty());
  EXPECT_EQ(bag.transform().parent(), &human->transform()) << "the bag stays in the stack";
  EXPECT_EQ(human->elements.size(), 1u);
}

// One passenger and one matching bag: the throw made on entry empties the section, which wins the
// level within the same call. The end of the level stops movement too, hence no routines.
TEST_F(CharacterTest, LastServiceOfTheLevelWins) {
  Section& red = AddSection("Red", 3);
  Carry("Red");
  human->OnTriggerEnter(TriggerOf(red));
  EXPECT_TRUE(red.passengers.empty());
  EXPECT_EQ(InfoCount("LevelWin!"), 1u);
  EXPECT_EQ(human->RunningRoutineCount(), 0u);
}

TEST_F(CharacterTest, ReorderDropsBagsAboveTheGapOneByOne) {
  // Three passengers, so that serving one does not win the level and stop the routines, the
  // reorder among them.
  Section& red = AddSection("Red", 5);
  Carry("Blue");
  Carry("Red");
  Element& top = Carry("Blue");
  Seconds(1.2f);  // the pickups have settled
  ASSERT_NEAR(top.transform().localPosition().y, 3.f, 1e-3f);
  human->OnTriggerEnter(TriggerOf(red));
  // Leaving at once stops the throw scan but must not stop the reorder it has set off.
  human->OnTriggerExit(TriggerOf(red));
  ASSERT_EQ(human->elements.size(), 2u);
  // A delay of 0.1 seconds and a drop of 0.5, with three frames to spare. The top bag goes from 1
  // + 2 = 3 to 1 + 1 = 2.
  Seconds(0.1f + 0.5f + 3 * gametest::kFrame);
  EXPECT_NEAR(top.transform().localPosition().y, 2.f, 1e-3f) << "slot 1 now";
}

TEST_F(CharacterTest, CameraKeepsItsOffset) {
  SceneObject& cameraObject = SceneObject::Create("Camera");
  cameraObject.transform().SetPosition(Vector3(0.f, 10.f, -8.f));
  PlayerCamera& camera = cameraObject.AddComponent<PlayerCamera>();
  camera.human = human;
  human->transform().SetPosition(Vector3(1.f, 0.5f, 1.f));  // before play: changes the offset
  // The first frame fixes the offset as camera minus carrier: (0, 10, -8) - (1, 0.5, 1) = (-1,
  // 9.5, -9). Later moves of the carrier leave it unchanged.
  Frames(1);
  EXPECT_EQ(camera.currentOffset(), Vector3(-1.f, 9.5f, -9.f));
  human->transform().Translate(Vector3(2.f, 1.f, -3.f));
  Frames(1);
  EXPECT_EQ(cameraObject.transform().position(), human->transform().position() + Vector3(-1.f, 9.5f, -9.f));
}

// With limits the camera follows inside them and stops at their edges, on x and z alone; the
// height still follows.
TEST_F(CharacterTest, CameraWithLimitsStopsAtTheirEdges) {
  SceneObject& cameraObject = SceneObject::Create("Camera");
  cameraObject.transform().SetPosition(Vector3(0.f, 10.f, -8.f));
  PlayerCamera& camera = cameraObject.AddComponent<PlayerCamera>();
  camera.human = human;
  camera.limited = true;
  camera.limits = Vector4(-1.f, 1.f, -9.f, -6.f);
  human->transform().SetPosition(Vector3(0.f, 0.f, 0.f));
  // Fixes the offset at (0, 10, -8) while the carrier stands at the origin; it must run before the
  // cases move the carrier.
  Frames(1);
  struct Case {
    Vector3 carrier, camera;
  };
  // Each expected place is carrier plus offset, then clamped. In the third case (-3, 2, 9) gives
  // (-3, 12, 1), which the limits turn into (-1, 12, -6).
  for (const Case& c : {Case{{0.5f, 0.f, 1.f}, {0.5f, 10.f, -7.f}},      // inside: follows
                        Case{{4.f, 0.f, 0.f}, {1.f, 10.f, -8.f}},        // past the greatest x
                        Case{{-3.f, 2.f, 9.f}, {-1.f, 12.f, -6.f}},      // past least x and greatest z
                        Case{{0.f, 0.f, -5.f}, {0.f, 10.f, -9.f}}}) {    // past the least z
    human->transform().SetPosition(c.carrier);
    Frames(1);
    EXPECT_EQ(cameraObject.transform().position(), c.camera) << c.carrier.x << "," << c.carrier.y << "," << c.carrier.z;
  }
}

// Nothing gives the courier a direction, so it stays put despite its speed, although its one
// routine is running. The test never assigns rb; the component has it set by itself.
TEST_F(CharacterTest, CourierStandsIdle) {
  SceneObject& courierObject = SceneObject::Create("Courier");
  courierObject.transform().SetPosition(Vector3(3.f, 0.5f, 3.f));
  courierObject.AddComponent<RigidBody>().useGravity = false;
  AI& courier = courierObject.AddComponent<AI>();
  courier.speed = 0.45f;
  PhysicsSteps(10);
  EXPECT_TRUE(courier.rb);
  EXPECT_EQ(courier.RunningRoutineCount(), 1u);
  EXPECT_NEAR(courierObject.transform().position().x, 3.f, 1e-4f);
}

}  // namespace
