// The hall in the real scene: the release cadence and count, and the queue's step-up.

#include "engine/animation/Animator.h"
#include "support/GameSceneFixture.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

// Plays the loaded game scene frame by frame and compares what the bags, the counter text and the
// queue do with expected times. One test cuts the bag list to three and logs the frame in which
// each appears; the other serves the front passenger of a queue and samples the next two as they
// move up.
class HallSceneTest : public GameSceneTest {};

TEST_F(HallSceneTest, ThreeWaitingBagsGoAtOneFrameTwoAndFourSeconds) {
  Load();
  Frames(1);
  hub().elements.resize(3);  // the others stay hidden, unlisted
  spawner().spawnTime = 2.f;
  // A copy of the list, so that index b means the same bag for the whole run, whatever happens to
  // the hub's list.
  const std::vector<Ref<Element>> bags = hub().elements;
  // The fade takes 0.5 s to clear and swallows taps until then; a tap before that would not start
  // the spawn routine.
  Seconds(0.6f);
  Text& count = RemainingBagText();

  Tap();  // starts the spawn routine in this frame
  // -1 marks a bag not seen yet; frames count from 1, so the two cannot be confused.
  std::vector<int> releasedAt(3, -1);
  std::vector<std::string> counts;
  for (int frame = 1; frame <= 60 * 7; ++frame) {
    const std::string before = count.text;
    Frames(1);
    if (count.text != before) counts.push_back(count.text);
    for (size_t b = 0; b < 3; ++b)
      if (releasedAt[b] < 0 && bags[b]->sceneObject().activeSelf()) releasedAt[b] = frame;
  }
  EXPECT_EQ(releasedAt[0], 1) << "one frame after the start, in release order";
  EXPECT_NEAR((releasedAt[1] - releasedAt[0]) * kFrame, 2.f, 0.02f);
  EXPECT_NEAR((releasedAt[2] - releasedAt[0]) * kFrame, 4.f, 0.03f);
  EXPECT_EQ(counts, (std::vector<std::string>{"2", "1", "0"})) << "3 and 2 are written in the same frame";
  EXPECT_EQ(spawner().RunningRoutineCount(), 0u);
}

TEST_F(HallSceneTest, QueueStepsUpHalfASecondAfterAServiceHalfASecondEach) {
  Load(4);
  TapToPlay();
  Section* served = nullptr;
  // Three are needed because the front one is served and the two behind it are watched.
  for (const Ref<Section>& section : hub().sections)
    if (section->passengers.size() >= 3) served = section.get();
  ASSERT_NE(served, nullptr);
  const float line = served->lineDistance;
  Bump(FreeBag(served->color));
  Seconds(1.1f);
  Passenger& second = *served->passengers[1];
  Passenger& third = *served->passengers[2];
  StepInto(*served);  // serves the front passenger in the entry frame
  StepOutOf(*served);
  // The queue has closed up in the list at once, though nobody has moved yet: the former index 1
  // is now the front.
  ASSERT_EQ(served->passengers[0].get(), &second);

  // Time runs from the service: at 0.45 s the second still stands, at 0.65 s it runs, at 1.05 s it
  // is in the front slot while the third has barely left -2 lines, and at 1.55 s the third stands
  // at -1 line.
  Seconds(0.45f);
  EXPECT_NEAR(second.transform().localPosition().z, -line, 1e-3f) << "still for 0.5 s";
  Seconds(0.2f);
  EXPECT_EQ(second.animator->currentStateName(), "Run");
  Seconds(0.4f);
  EXPECT_NEAR(second.transform().localPosition().z, 0.f, 1e-3f);
  EXPECT_EQ(second.animator->currentStateName(), "Idle");
  EXPECT_LT(third.transform().localPosition().z, -line * 1.5f) << "the next one steps after";
  Seconds(0.5f);
  EXPECT_NEAR(third.transform().localPosition().z, -line, 1e-3f);
}

}  // namespace
