// The carrier in the real scene: pickups up to its limit, the throw cadence and order.

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/physics/RigidBody.h"
#include "support/GameSceneFixture.h"
#include "game/characters/PlayerCamera.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

// Runs the carrier inside loaded levels, where the scene's own objects supply the bags, passengers
// and camera. The tests load a level first and then tap to start it. Bags join the stack through a
// direct Bump or by physical contact, and thumb events steer through the input queue. Checks on
// held positions and throw times wait 1.1 seconds first, so the pickup hops have ended.
class CarrierSceneTest : public GameSceneTest {};

TEST_F(CarrierSceneTest, TwentyFirstBagIsTakenAndTwentySecondRefused) {
  Load(10);  // Level11: 28 bags, 7 of each colour
  TapToPlay();
  const char* colours[] = {"Red", "Blue", "Yellow", "Green"};
  // Cycling the colours keeps within the 7 bags of each: 21 pickups take 6 red and 5 of each other
  // colour, which leaves green ones for the refusal.
  for (int i = 0; i < 21; ++i) Bump(FreeBag(colours[i % 4]));
  EXPECT_EQ(carrier().elements.size(), 21u);
  Element& refused = FreeBag("Green");
  Bump(refused);
  EXPECT_EQ(carrier().elements.size(), 21u);
  EXPECT_FALSE(refused.rb->isKinematic);
  EXPECT_TRUE(refused.col->enabled());
  EXPECT_EQ(hub().activeElements.size(), 1u);
}

TEST_F(CarrierSceneTest, TheThumbOnTheJoystickSteersTheCarrier) {
  Load();
  TapToPlay();
  Human& human = carrier();
  const Vector3 start = human.transform().position();
  EXPECT_EQ(human.animator->currentStateName(), "Idle");
  Input::PushPointerDown(1, Vector2(540.f, 400.f));
  Frames(1);
  Input::PushPointerMove(1, Vector2(700.f, 400.f));  // screen right
  Frames(20);
  EXPECT_GT(human.direction.x, 0.5f);
  EXPECT_NEAR(human.direction.z, 0.f, 1e-3f);
  EXPECT_GT(human.transform().position().x, start.x + 0.5f) << "toward world +x";
  EXPECT_EQ(human.animator->currentStateName(), "Run");
  const PlayerCamera* camera = FindObjectOfType<PlayerCamera>();
  ASSERT_NE(camera, nullptr);
  // The offset it keeps, held inside the scene's limits for the camera.
  Vector3 expected = human.transform().position() + camera->currentOffset();
  // The limits hold least x, greatest x, least z and greatest z, in that order. Height is not
  // clamped.
  if (camera->limited) {
    expected.x = std::clamp(expected.x, camera->limits.x, camera->limits.y);
    expected.z = std::clamp(expected.z, camera->limits.z, camera->limits.w);
  }
  EXPECT_LT((camera->transform().position() - expected).magnitude(), 1e-4f) << "the camera keeps its offset";
  Input::PushPointerUp(1, Vector2(700.f, 400.f));
  Frames(3);
  EXPECT_EQ(human.direction, Vector3::zero());
  EXPECT_EQ(human.animator->currentStateName(), "Idle");
}

TEST_F(CarrierSceneTest, RunningIntoABagPicksItUp) {
  Load();
  Element& bag = FreeBag("Red");
  hub().elements.clear();  // no other bag comes
  TapToPlay();
  bag.rb->SetVelocity(Vector3::zero());
  bag.transform().SetPosition(carrier().transform().position() + Vector3(0.f, 0.9f, 0.3f));
  // Stops at the first pickup, so the checks below see the stack as contact left it; 30 frames
  // bound the wait.
  for (int frame = 0; frame < 30 && carrier().elements.empty(); ++frame) Frames(1);
  ASSERT_EQ(carrier().elements.size(), 1u);
  EXPECT_EQ(carrier().elements[0].get(), &bag);
  EXPECT_TRUE(hub().activeElements.empty());
  Seconds(1.1f);
  EXPECT_NEAR(bag.transform().localPosition().y, carrier().elementHoldPositionY, 1e-3f);
  EXPECT_NEAR(bag.transform().localPosition().z, carrier().elementHoldPositionZ, 1e-3f);
}

TEST_F(CarrierSceneTest, ThrowsAtZeroPointThreeAndPointSixTopmostFirst) {
  Load(4);  // Level05 has a section of at least three passengers
  TapToPlay();
  Section* served = nullptr;
  // No break here: the last section with three or more passengers is the one served.
  for (const Ref<Section>& section : hub().sections)
    if (section->passengers.size() >= 3) served = section.get();
  ASSERT_NE(served, nullptr);
  std::vector<Element*> stack;
  for (int i = 0; i < 3; ++i) {
    stack.push_back(&FreeBag(served->color));
    Bump(*stack.back());
  }
  // A copy, because the section's own list shrinks with each hand-over and the final check needs
  // the original order.
  const std::vector<Ref<Passenger>> queue = served->passengers;
  Seconds(1.1f);

  // The frame each bag reaches a hand, counted from the frame of the entry.
  engine::Transform& area = served->transform().GetChild(0);
  carrier().transform().SetPosition(area.position());
  std::vector<int> handedAt(3, -1);
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    // A bag counts as handed over in the first frame in which its parent is no longer the carrier;
    // -1 means not yet.
    for (int b = 0; b < 3; ++b)
      if (handedAt[b] < 0 && stack[b]->transform().parent() != &carrier().transform()) handedAt[b] = frame;
  }
  EXPECT_EQ(handedAt[2], 0) << "the topmost bag goes at once";
  EXPECT_NEAR((handedAt[1] - handedAt[2]) * kFrame, 0.3f, 0.02f);
  EXPECT_NEAR((handedAt[0] - handedAt[1]) * kFrame, 0.3f, 0.02f);
  // Bags leave from the top while passengers leave from the front, so the indices run opposite
  // ways: bag 2 goes to queue[0], bag 1 to queue[1] and bag 0 to queue[2].
  for (int b = 0; b < 3; ++b)
    EXPECT_EQ(stack[static_cast<size_t>(b)]->transform().parent(),
              &queue[static_cast<size_t>(2 - b)]->handPos->transform())
        << "the front passenger of the moment gets it";
  EXPECT_EQ(served->passengers.size(), queue.size() - 3);
}

}  // namespace
