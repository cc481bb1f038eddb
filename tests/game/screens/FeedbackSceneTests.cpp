// The feedback of pickups and hand-overs on the real scene: the pop of the stack, the "+1", the
// "MAX" cue and the hand-over burst, each on its event and each from its pool.

#include <string>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/GameSceneFixture.h"
#include "game/screens/CarrierFeedback.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

// Drives pickups and hand-overs through the loaded scene and reads the feedback component's state
// and pools after each. Its effects come from pools filled beforehand, so the tests note a pool's
// size at the start and compare it at the end. Live counts are read right after an event, and
// again once the effect has had time to run out. The section lookup returns the first match and
// throws when there is none, as it has no reference to give back.
class FeedbackSceneTest : public GameSceneTest {
 protected:
  CarrierFeedback& feedback() { return *engine().scene().FindObjectOfType<CarrierFeedback>(); }
  Section& SectionOf(const std::string& colour) {
    for (const Ref<Section>& section : hub().sections)
      if (section->color == colour) return *section;
    throw std::runtime_error("no section of " + colour);
  }
};

TEST_F(FeedbackSceneTest, PickupPopsTheStackAndRaisesAPooledPlusOne) {
  Load(10);  // Level11: 7 bags of each colour
  TapToPlay();
  CarrierFeedback& fx = feedback();
  const EngineExtensions::ObjectPool& pool = *fx.plusOnePool();
  // Noted before any pickup, so the last check of the test can show that play added no objects to
  // the pool.
  const int32_t made = pool.CurrentSize();
  EXPECT_EQ(made, CarrierFeedback::kPlusOnePoolSize);
  Element& first = FreeBag("Red");
  Bump(first);
  ASSERT_EQ(fx.livePlusOnes(), 1u);
  ASSERT_EQ(pool.InUseObjects().size(), 1u);
  // A plain reference is enough here: the object is only switched off when it goes back to the
  // pool, so it can still be asked for its state afterwards.
  SceneObject& plusOne = *pool.InUseObjects()[0]->sceneObject;
  EXPECT_TRUE(plusOne.activeInHierarchy());
  EXPECT_EQ(plusOne.transform().GetChild(0).sceneObject().GetComponent<Text>()->text, "+1");
  Frames(5);
  EXPECT_TRUE(fx.popping());
  EXPECT_GT(first.transform().localScale().x, 1.05f) << "the stack pops";
  // Sampled a few frames in, as the start for the comparison half a second later, when the pop is
  // over but the "+1" is still on its way.
  const float y0 = plusOne.GetComponent<RectTransform>()->rect().center().y;
  const float a0 = plusOne.GetComponent<Image>()->alpha();
  Seconds(0.5f);
  EXPECT_FALSE(fx.popping());
  EXPECT_EQ(first.transform().localScale(), Vector3::one()) << "back to its size";
  EXPECT_GT(plusOne.GetComponent<RectTransform>()->rect().center().y, y0 + 20.f) << "it rises";
  EXPECT_LT(plusOne.GetComponent<Image>()->alpha(), a0) << "and fades";
  Seconds(0.5f);
  EXPECT_EQ(fx.livePlusOnes(), 0u);
  EXPECT_FALSE(plusOne.activeSelf()) << "back in its pool";

  // More pickups at once than the pool holds: the oldest starts over, nothing new is made.
  for (int i = 0; i < CarrierFeedback::kPlusOnePoolSize + 2; ++i) Bump(FreeBag(i % 2 ? "Blue" : "Green"));
  // The live count stops at the pool size though two more pickups were made, and the unchanged
  // total shows that objects were reused.
  EXPECT_EQ(fx.livePlusOnes(), static_cast<size_t>(CarrierFeedback::kPlusOnePoolSize));
  EXPECT_EQ(pool.CurrentSize(), made);
}

TEST_F(FeedbackSceneTest, MaxCueShowsWhileTheStackIsFullAndARefusedBagGivesNoPlusOne) {
  Load(10);  // Level11: 28 bags, 7 of each colour
  TapToPlay();
  CarrierFeedback& fx = feedback();
  SceneObject& cue = fx.maxCue->sceneObject();
  EXPECT_EQ(cue.transform().GetChild(0).sceneObject().GetComponent<Text>()->text, "MAX");
  const char* colours[] = {"Red", "Blue", "Yellow", "Green"};
  // The stack holds one bag more than elementLimit says: a limit of 9 would mean full at 10.
  const int full = carrier().elementLimit + 1;
  // Taking the colours in turn spreads the pickups over the 7 bags of each. The cue is checked
  // before each bump, so it must still be hidden with one place left.
  for (int i = 0; i < full; ++i) {
    EXPECT_FALSE(cue.activeSelf()) << "at " << i << " bags";
    Bump(FreeBag(colours[i % 4]));
  }
  EXPECT_TRUE(cue.activeSelf()) << "at " << full << " bags";
  // Waits until no "+1" is live, so that a count of 0 after the refused bag proves that it raised
  // none.
  Seconds(1.f);  // every "+1" has gone back
  ASSERT_EQ(fx.livePlusOnes(), 0u);
  Bump(FreeBag("Green"));  // refused: the stack is full
  EXPECT_EQ(fx.livePlusOnes(), 0u);
  Frames(1);
  const Rect shown = fx.maxCue->rect();
  const Rect canvas = fx.maxCue->parentRect();
  EXPECT_TRUE(canvas.Contains(shown.center())) << "kept on the screen above a tall stack";

  // The loop began with Red, so the stack has a red bag to give.
  StepInto(SectionOf("Red"));  // one bag goes: there is room again
  EXPECT_FALSE(cue.activeSelf());
}

TEST_F(FeedbackSceneTest, HandOverBurstsInTheBagsColourAtThePassengerFromItsPool) {
  Load();
  TapToPlay();
  CarrierFeedback& fx = feedback();
  const int32_t made = fx.burstPool()->CurrentSize();
  Section& red = SectionOf("Red");
  Passenger& front = *red.passengers.front();
  Element& bag = FreeBag("Red");
  Bump(bag);
  // The bag is larger than its normal size at this moment; handing it over now tests that its
  // scale is put back as it leaves, not only when the pop ends.
  Frames(5);  // in the middle of the pop
  StepInto(red);
  ASSERT_EQ(fx.liveBursts(), 1u);
  SceneObject& burst = *fx.burstPool()->InUseObjects()[0]->sceneObject;
  const ParticleSystem& particles = *burst.GetComponent<ParticleSystem>();
  EXPECT_TRUE(particles.isPlaying());
  EXPECT_LT((burst.transform().position() - front.handPos->transform().position()).magnitude(), 1e-3f);
  const Color bagColour =
      bag.sceneObject().GetComponentInChildren<MeshRenderer>()->sharedMaterials[0]->color();
  EXPECT_EQ(particles.startColor, bagColour);
  // Guards the comparison above: if the bag were plain white, a burst that was never coloured
  // could match it too.
  EXPECT_NE(bagColour, Color::white());
  EXPECT_EQ(bag.transform().localScale(), Vector3::one()) << "a bag leaves the stack at its size";
  // Long enough for the burst to finish and go back to its pool, whose size must be the same as at
  // the start.
  Seconds(1.5f);
  EXPECT_EQ(fx.liveBursts(), 0u);
  EXPECT_FALSE(burst.activeSelf()) << "back in its pool";
  EXPECT_EQ(fx.burstPool()->CurrentSize(), made);
}

}  // namespace
