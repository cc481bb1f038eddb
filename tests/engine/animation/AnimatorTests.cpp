/*
 * Plays the shipped controllers on small figures built in code and checks both the animator's
 * state and the transforms that the rig poses. The tests call Play or CrossFade, step the engine
 * by fixed frames, then compare normalized time, layers and part poses with values worked out from
 * the clip lengths or sampled straight from the clips. Controller data is tested separately, with
 * bad documents and the messages they must give. Animators hold plain pointers to their
 * controllers, so each controller is kept alive by the fixture or the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/BuiltinClips.h"
#include "engine/animation/PoseRig.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The caller owns the result and must keep it for as long as an animator plays it.
std::unique_ptr<AnimatorController> LoadShipped(const char* name) {
  return AnimatorController::LoadFromFile(std::string(BELTWAY_ASSETS_DIR) + "/animation/" + name);
}

// A figure of primitives with the character parts, its animator and its rig.
struct Figure {
  // Plain pointers into the scene; a Figure owns none of the objects.
  Animator* animator;
  PoseRig* rig;
  Transform* body;
  Transform* armL;
  Transform* legL;
};

// One character controller is loaded for each test and shared by the figures made in it.
class AnimatorTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    character_ = LoadShipped("Character.controller.json");
  }

  // The parts hang below Body, under the names the rig drives. The rig is given no animator, so it
  // has to use the one on its own object. Body rests at a height of 1, and the tests pass that
  // same rest pose to ClipPose; a change here must be made there too.
  Figure MakeFigure() {
    SceneObject& root = SceneObject::Create("Figure");
    Transform& body = SceneObject::Create("Body", &root.transform()).transform();
    body.SetLocalPosition({0.f, 1.f, 0.f});
    for (const char* part : {"Head", "ArmL", "ArmR", "LegL", "LegR"}) SceneObject::Create(part, &body);
    Figure f{nullptr, nullptr, &body, body.Find("ArmL"), body.Find("LegL")};
    f.animator = &root.AddComponent<Animator>();
    f.animator->controller = character_.get();
    f.rig = &root.AddComponent<PoseRig>();
    return f;
  }

  // The pose a clip gives the figure's parts at `seconds`, from the rest poses of a fresh figure.
  static PartPose ClipPose(const char* clipName, double seconds, int part, const PartPose& partRest) {
    // The clip is sampled without animator or rig, which gives an independent value to compare
    // with. The name must be a registered clip, as the result of Find is used unchecked.
    const AnimationClip* clip = AnimationClips::Find(clipName);
    std::vector<PartPose> rest(clip->parts().size()), pose;
    rest[part] = partRest;
    // The output starts as a copy of the rest poses, so whatever the clip does not write stays at
    // rest.
    pose = rest;
    clip->Sample(seconds, rest, pose);
    return pose[part];
  }

  std::unique_ptr<AnimatorController> character_;
};

// Twenty frames make one second, so the expected times below come out as simple fractions of the
// clip lengths.
constexpr float kStep = 0.05f;
// Indexes into a character clip's list of parts. They have to match the order in the clips, or
// ClipPose would return the pose of another part.
constexpr int kBody = 0, kArmL = 2;

}  // namespace

TEST_F(AnimatorTest, ShippedControllersListTheirClipsWithNameLengthAndId) {
  struct Expected {
    const char* state;
    const char* clip;
    float length;
  };
  const Expected character[] = {{"Idle", "CharacterIdle", 2.f},
                                {"Run", "CharacterRun", 0.6f},
                                {"Win", "CharacterCheer", 1.f},
                                {"Fail", "CharacterSlump", 1.2f}};
  ASSERT_EQ(character_->states().size(), 4u);
  ASSERT_EQ(character_->animationClips().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const AnimationClip* clip = character_->animationClips()[i];
    EXPECT_EQ(character_->states()[i].name, character[i].state);
    EXPECT_EQ(clip->name(), character[i].clip);
    EXPECT_FLOAT_EQ(clip->length(), character[i].length);
    EXPECT_EQ(clip, AnimationClips::Find(character[i].clip));  // one object per clip, shared
    EXPECT_GT(clip->GetInstanceID(), 0);
    // Each clip is compared with those before it, which covers all six pairs of the four ids.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(clip->GetInstanceID(), character_->animationClips()[j]->GetInstanceID());
  }
  EXPECT_EQ(character_->defaultState().name, "Idle");

  auto belt = LoadShipped("Belt.controller.json");
  ASSERT_EQ(belt->animationClips().size(), 1u);
  EXPECT_EQ(belt->animationClips()[0]->name(), BuiltinClips::kBeltScroll);
  EXPECT_EQ(belt->defaultState().name, "Scroll");

  // The animator lists the same clips, in the same order.
  Figure f = MakeFigure();
  ASSERT_EQ(f.animator->animationClips().size(), 4u);
  EXPECT_EQ(f.animator->animationClips()[1]->name(), "CharacterRun");
}

TEST_F(AnimatorTest, BadControllerDataIsRefusedNamingTheField) {
  struct Case {
    const char* json;
    const char* expected;  // part of the message, after the source name
  };
  // Each message must match in full: the source name, the path of the field, then the reason. List
  // entries are named by index, so the second state is states[1].
  const Case cases[] = {
      {R"([])", "an animator controller must be a JSON object"},
      {R"({})", "states: missing"},
      {R"({"states": []})", "states: must be a non-empty list"},
      {R"({"states": [3]})", "states[0]: must be an object"},
      {R"({"states": [{"clip": "CharacterIdle"}]})", "states[0].name: missing"},
      {R"({"states": [{"name": "", "clip": "CharacterIdle"}]})", "states[0].name: must not be empty"},
      {R"({"states": [{"name": 5, "clip": "CharacterIdle"}]})", "states[0].name: must be text"},
      {R"({"states": [{"name": "Idle", "clip": "Nope"}]})", "states[0].clip: no animation clip named 'Nope' is registered"},
      {R"({"states": [{"name": "A", "clip": "CharacterIdle"}, {"name": "A", "clip": "CharacterRun"}]})",
       "states[1].name: a second state named 'A'"},
      {R"({"states": [{"name": "A", "clip": "CharacterIdle", "speed": "fast"}]})", "states[0].speed: must be a number"},
      {R"({"states": [{"name": "A", "clip": "CharacterIdle", "sped": 2}]})", "states[0].sped: unknown field"},
      {R"({"states": [{"name": "A", "clip": "CharacterIdle"}], "defaultState": "B"})",
       "defaultState: no state named 'B'"},
      {R"({"states": [{"name": "A", "clip": "CharacterIdle"}], "layers": []})", "layers: unknown field"},
  };
  for (const Case& c : cases) {
    try {
      AnimatorController::LoadFromJson(nlohmann::json::parse(c.json), "animation/Bad.controller.json");
      // Reached only if the bad data was accepted. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const AnimatorControllerError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("animation/Bad.controller.json: ") + c.expected) << c.json;
    }
  }

  const std::filesystem::path missing = data_.path() / "Missing.controller.json";
  // A missing file and broken JSON both surface as AnimatorControllerError, so a caller has a
  // single type to catch.
  EXPECT_THROW(AnimatorController::LoadFromFile(missing), AnimatorControllerError);
  const std::filesystem::path broken = data_.path() / "Broken.controller.json";
  std::ofstream(broken) << "{ \"states\": [";
  try {
    AnimatorController::LoadFromFile(broken);
    ADD_FAILURE() << "accepted broken JSON";
  } catch (const AnimatorControllerError& e) {
    EXPECT_NE(std::string(e.what()).find("Broken.controller.json: not valid JSON"), std::string::npos) << e.what();
  }
}

TEST_F(AnimatorTest, PlayOfThePlayingStateKeepsItPlayingWhereItIs) {
  Figure f = MakeFigure();
  Animator& a = *f.animator;
  EXPECT_EQ(a.currentStateName(), "Idle");  // the default state, before any frame
  a.Play("Run");
  Frames(6, kStep);  // 0.3 s of a 0.6 s clip
  // 6 frames of 0.05 s are 0.3 s, half of the clip's 0.6 s. If Play restarted the playing state,
  // the repeated calls below would set this back to 0.
  EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-4f);
  for (int step = 0; step < 3; ++step) {  // as the runner asks every physics step
    a.Play("Run");
    // The name and its hash must lead to the same state, so this call too leaves the time alone.
    a.Play(Animator::StringToHash("Run"));
  }
  EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-4f);
  Frames(6, kStep);
  EXPECT_NEAR(a.normalizedTime(), 1.f, 1e-4f);  // the integer part counts loops
  // Unlike CrossFade, Play switches at once, with no transition and the time at 0.
  a.Play("Idle");
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(a.normalizedTime(), 0.f);
  a.Play("Run");
  EXPECT_EQ(a.normalizedTime(), 0.f);  // no longer playing: from the start
}

TEST_F(AnimatorTest, CrossFadeBlendsIntoTheNewStateAndReachesIt) {
  Figure f = MakeFigure();
  Animator& a = *f.animator;
  const PartPose bodyRest{{0.f, 1.f, 0.f}, Quaternion::identity()};
  Frames(4, kStep);  // idle for 0.2 s
  // The duration is a fraction of the new clip's length: 0.2 of 1 s is 0.2 s, or four frames.
  a.CrossFade("Win", 0.2f);  // 0.2 of the 1 s cheer
  EXPECT_EQ(a.currentStateName(), "Win");
  EXPECT_TRUE(a.IsInTransition());
  a.CrossFade("Win", 0.2f);  // already fading to it: nothing changes
  Frames(2, kStep);          // halfway
  ASSERT_EQ(a.layers().size(), 2u);
  EXPECT_NEAR(a.layers()[0].weight, 0.5f, 1e-4f);
  // The old state keeps running during the fade: 0.2 s before it and 0.1 s within it make 0.3 s
  // for idle, while the cheer stands at 0.1 s. With both weights at 0.5 the body lies midway
  // between the two heights.
  const float idleY = ClipPose("CharacterIdle", 0.3, kBody, bodyRest).position.y;
  const float cheerY = ClipPose("CharacterCheer", 0.1, kBody, bodyRest).position.y;
  EXPECT_NEAR(f.body->localPosition().y, 0.5f * (idleY + cheerY), 1e-4f);
  Frames(2, kStep);
  EXPECT_FALSE(a.IsInTransition());
  ASSERT_EQ(a.layers().size(), 1u);
  // Time spent fading counts for the new state: four frames are 0.2 s of its 1 s clip, so it does
  // not start over when the fade ends.
  EXPECT_NEAR(a.normalizedTime(), 0.2f, 1e-4f);
  EXPECT_NEAR(f.body->localPosition().y, ClipPose("CharacterCheer", 0.2, kBody, bodyRest).position.y, 1e-4f);
  // Only the rotation is compared, so the rest rotation is what matters; the arm was created
  // unrotated.
  const PartPose armRest{f.armL->localPosition(), Quaternion::identity()};
  EXPECT_LT(Quaternion::Angle(f.armL->localRotation(), ClipPose("CharacterCheer", 0.2, kArmL, armRest).rotation),
            0.01f);

  // A clip that does not loop holds its end pose.
  a.CrossFade("Fail", 0.1f);
  // 60 frames are 3 s, well past the fade of 0.12 s and the clip's 1.2 s. Normalized time runs on
  // to about 2.5 while the pose stays at the end.
  Frames(60, kStep);
  EXPECT_GT(a.normalizedTime(), 1.f);
  EXPECT_NEAR(f.body->localPosition().y, ClipPose("CharacterSlump", 1.2, kBody, bodyRest).position.y, 1e-4f);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPoseAndTime) {
  Figure f = MakeFigure();
  f.animator->Play("Run");
  Frames(3, kStep);
  const float time = f.animator->normalizedTime();
  const Quaternion leg = f.legL->localRotation();
  // Makes sure the leg has really moved; at its rest pose, the check that it holds still would
  // prove nothing.
  ASSERT_FALSE(Quaternion::Approximately(leg, Quaternion::identity()));
  f.animator->SetEnabled(false);
  Frames(5, kStep);
  // Exact equality is meant here: while disabled, neither the time nor the pose may change at all.
  EXPECT_EQ(f.animator->normalizedTime(), time);
  EXPECT_EQ(f.legL->localRotation(), leg);
  f.animator->SetEnabled(true);
  Frames(1, kStep);
  // One frame adds 0.05 / 0.6, about 0.083. The five disabled frames are not caught up.
  EXPECT_NEAR(f.animator->normalizedTime(), time + kStep / 0.6f, 1e-4f);
}

TEST_F(AnimatorTest, SpeedScalesPlayback) {
  Figure f = MakeFigure();
  f.animator->speed = 2.f;
  Frames(5, kStep);  // 0.25 s at double speed: 0.5 s of the 2 s idle
  EXPECT_NEAR(f.animator->normalizedTime(), 0.25f, 1e-4f);
  // Zero speed freezes the time although the animator stays enabled.
  f.animator->speed = 0.f;
  Frames(5, kStep);
  EXPECT_NEAR(f.animator->normalizedTime(), 0.25f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownStatesAndMissingControllersWarnOnceAndChangeNothing) {
  Figure f = MakeFigure();
  // Run is not the default state, so a fall back to Idle on an unknown name would be noticed.
  f.animator->Play("Run");
  for (int i = 0; i < 3; ++i) {
    f.animator->Play("Dance");
    f.animator->CrossFade("Dance", 0.1f);
  }
  EXPECT_EQ(f.animator->currentStateName(), "Run");
  // Six failed requests, three by Play and three by CrossFade, share one warning.
  EXPECT_EQ(log_.Texts(LogLevel::Warning), (std::vector<std::string>{"Animator on 'Figure': no state 'Dance'"}));

  Animator& bare = SceneObject::Create("Bare").AddComponent<Animator>();
  // A hash has no text to show, so the warning gives the number itself.
  bare.Play(12345);
  bare.Play(12345);
  EXPECT_EQ(bare.currentState(), nullptr);
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Animator on 'Bare': no controller to play #12345"));
  // One warning from the figure and one from the bare animator; the repeated call added none.
  EXPECT_EQ(log_.Count(), 2u);
  Frames(2, kStep);  // advancing without a controller is harmless
}

// Each ridge moves one spacing of 0.5 in a loop of 1 s and then jumps back to its start. By then
// it has reached the place where its neighbour began, so a row of like ridges seems to run on
// without end.
TEST_F(AnimatorTest, BeltScrollRunsTheRidgesRoundTheRow) {
  auto beltController = LoadShipped("Belt.controller.json");
  SceneObject& belt = SceneObject::Create("BeltStraight");
  std::vector<Transform*> ridges;
  for (int i = 0; i < 8; ++i) {
    Transform& r = SceneObject::Create(BuiltinClips::kBeltRidges[i], &belt.transform()).transform();
    // The ridges rest at z 0 to 3.5. The height of 0.1 lets the test see that the clip moves them
    // along z and leaves the rest height as it was.
    r.SetLocalPosition({0.f, 0.1f, 0.5f * i});
    ridges.push_back(&r);
  }
  Animator& animator = belt.AddComponent<Animator>();
  animator.controller = beltController.get();
  belt.AddComponent<PoseRig>();
  Frames(10, kStep);  // half a loop: half a spacing on; the last ridge past the end of the row
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(ridges[i]->localPosition().z, 0.5f * i + 0.25f, 1e-4f) << i;
  Frames(9, kStep);  // 0.95 of a loop: nearly one spacing on, the last ridge nearly wrapped round
  // 0.95 of a spacing of 0.5 is 0.475, just before the jump back; the last ridge stands at 3.975.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(ridges[i]->localPosition().z, 0.5f * i + 0.475f, 1e-4f) << i;
  Frames(1, kStep);  // a whole loop: the very layout it started from, so the loop shows no jump
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(ridges[i]->localPosition().z, 0.5f * i, 1e-4f) << i;
  EXPECT_EQ(ridges[3]->localPosition().y, 0.1f);
  // Running back 0.5 s from the whole loop ends at half a loop, so the layout must equal the one
  // after the first ten frames.
  animator.speed = -1.f;  // runs back
  Frames(10, kStep);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(ridges[i]->localPosition().z, 0.5f * i + 0.25f, 1e-4f) << i;
}
