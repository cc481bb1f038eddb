/*
 * Checks the helpers that play, fade and measure animations on an Animator, using a small
 * controller whose state names and clip names partly differ. The tests start from the default
 * state Idle, call a helper by name, hash or clip id, and then read the current state, the
 * transition flag and the log. Measuring looks up a clip, while playing looks up a state, so a
 * single name or number can succeed at one and fail at the other. Time moves only through Frames,
 * whose second argument is the frame's length in seconds. The last test puts the measured wait
 * into a routine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"
#include "toolkit/core/AnimatorExtensions.h"

using namespace engine;
using EngineExtensions::AnimationPlayType;
using EngineExtensions::AnimatorExtensions;

namespace {

// Two states named after their clips, so that measuring by clip name can also play by state name;
// "Win" and "Idle" are named otherwise. Clip lengths: CharacterIdle 2 s, CharacterCheer 1 s,
// CharacterRun 0.6 s.
constexpr const char* kController = R"({
  "states": [
    {"name": "Idle", "clip": "CharacterIdle"},
    {"name": "CharacterCheer", "clip": "CharacterCheer"},
    {"name": "Win", "clip": "CharacterCheer"},
    {"name": "CharacterRun", "clip": "CharacterRun"}
  ],
  "defaultState": "Idle"
})";

class AnimatorExtensionsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    controller_ = AnimatorController::LoadFromJson(nlohmann::json::parse(kController), "test controller");
  }

  // Every call makes a new scene object, even under a repeated name, so cases in a loop do not
  // inherit each other's state. The animator gets a raw pointer to the fixture's controller.
  Animator& MakeAnimator(const char* name = "Hero") {
    Animator& a = SceneObject::Create(name).AddComponent<Animator>();
    a.controller = controller_.get();
    return a;
  }

  // Owns the controller that the animators point to, so it must outlive their use in a test.
  std::unique_ptr<AnimatorController> controller_;
};

// Measures with a wait for the clip's length, the way a game routine would.
class Cheerer : public Component {
 public:
  Ref<Animator> animator;
  std::string clip;
  // Negative until the routine has finished. Game time is not negative here, so the two cannot be
  // confused.
  float finishedAt = -1.f;

  // YieldDuration starts the state as well as measuring it, so the animation is already under way
  // when the routine suspends. An empty optional skips the co_await, and the finish time is then
  // set within the StartRoutine call.
  Routine Cheer() {
    if (auto wait = AnimatorExtensions::YieldDuration(*animator, clip, AnimationPlayType::Regular))
      co_await *wait;
    finishedAt = Time::time();
  }
};

}  // namespace

TEST_F(AnimatorExtensionsTest, SafeFormsPlayALiveAnimatorAndSkipAMissingOne) {
  Animator& a = MakeAnimator();
  AnimatorExtensions::SafePlay(a, "Win");
  EXPECT_TRUE(a.IsInState("Win"));
  AnimatorExtensions::SafePlay(a, Animator::StringToHash("Idle"));
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_FALSE(a.IsInTransition());

  // The default fade is a tenth of the target's clip: 0.1 s of the 1 s cheer.
  AnimatorExtensions::SafeCrossFade(a, "Win");
  // The target counts as the current state from the moment the fade begins, not from its end.
  EXPECT_TRUE(a.IsInState("Win"));
  // 0.08 s is still inside the 0.1 s fade; the next 0.04 s brings it to 0.12 s and past the end.
  Frames(1, 0.08f);
  EXPECT_TRUE(a.IsInTransition());
  Frames(1, 0.04f);
  EXPECT_FALSE(a.IsInTransition());
  AnimatorExtensions::SafeCrossFade(a, Animator::StringToHash("CharacterRun"), 0.5f);  // 0.3 s
  // The fade is 0.5 of the 0.6 s run clip, so 0.25 s leaves it unfinished.
  Frames(1, 0.25f);
  EXPECT_TRUE(a.IsInState("CharacterRun"));
  EXPECT_TRUE(a.IsInTransition());

  Animator& other = MakeAnimator("Gone");
  Ref<Animator> gone(other);
  // Destroys at once rather than at the end of a frame, so the Ref is already empty when the safe
  // forms receive it.
  DestroyImmediate(&other.sceneObject());
  AnimatorExtensions::SafePlay(gone, "Win");
  AnimatorExtensions::SafePlay(gone, Animator::StringToHash("Win"));
  AnimatorExtensions::SafeCrossFade(gone, "Win");
  AnimatorExtensions::SafeCrossFade(nullptr, Animator::StringToHash("Win"), 0.2f);
  // Covers both halves of the test: the live animator knew every state asked for, and the missing
  // one was skipped without a message.
  EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(AnimatorExtensionsTest, PlayAnimationByTypeStartsTheStateAsAsked) {
  struct Case {
    AnimationPlayType type;
    const char* state;  // afterwards
    bool fading;
  };
  // DurationOnly must start nothing, even though the function is asked to play. Regular switches
  // at once, and CrossFade reports the new state while still in transition.
  const Case cases[] = {
      {AnimationPlayType::DurationOnly, "Idle", false},
      {AnimationPlayType::Regular, "Win", false},
      {AnimationPlayType::CrossFade, "Win", true},
  };
  for (const Case& c : cases) {
    for (bool byHash : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + (byHash ? " by hash" : " by name"));
      Animator& a = MakeAnimator();
      if (byHash)
        AnimatorExtensions::PlayAnimationByType(a, Animator::StringToHash("Win"), c.type, 0.25f);
      else
        AnimatorExtensions::PlayAnimationByType(a, "Win", c.type, 0.25f);
      EXPECT_EQ(a.currentStateName(), c.state);
      EXPECT_EQ(a.IsInTransition(), c.fading);
      // The fade lasts 0.25 s: the first frame leaves 0.05 s of it and the second passes its end.
      if (c.fading) {
        Frames(1, 0.2f);  // 0.25 of the 1 s cheer
        EXPECT_TRUE(a.IsInTransition());
        Frames(1, 0.1f);
        EXPECT_FALSE(a.IsInTransition());
      }
    }
  }
  EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(AnimatorExtensionsTest, DurationFindsTheClipByNameAndStartsTheStateOfThatName) {
  struct Case {
    const char* what;
    const char* name;
    AnimationPlayType type;
    float length;       // 0: no clip of that name
    const char* state;  // afterwards
    bool fading;
  };
  const Case cases[] = {
      {"measures only", "CharacterCheer", AnimationPlayType::DurationOnly, 1.f, "Idle", false},
      {"and plays", "CharacterCheer", AnimationPlayType::Regular, 1.f, "CharacterCheer", false},
      {"and fades", "CharacterRun", AnimationPlayType::CrossFade, 0.6f, "CharacterRun", true},
      {"no clip of that name", "Nope", AnimationPlayType::Regular, 0.f, "Idle", false},
      {"a state's name is not a clip's", "Win", AnimationPlayType::CrossFade, 0.f, "Idle", false},
      {"names are case-sensitive", "charactercheer", AnimationPlayType::Regular, 0.f, "Idle", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Duration and YieldDuration both start the state, so each gets its own animator. With a
    // shared one, the second call's effect would be hidden by the first.
    Animator& measured = MakeAnimator();
    EXPECT_FLOAT_EQ(AnimatorExtensions::Duration(measured, c.name, c.type, 0.5f), c.length);
    EXPECT_EQ(measured.currentStateName(), c.state);
    EXPECT_EQ(measured.IsInTransition(), c.fading);

    Animator& waited = MakeAnimator();
    std::optional<WaitForSeconds> wait = AnimatorExtensions::YieldDuration(waited, c.name, c.type, 0.5f);
    // A missing clip gives an empty optional rather than a wait of zero seconds. An assertion is
    // used because the rest of the case depends on it.
    ASSERT_EQ(wait.has_value(), c.length > 0.f);
    if (wait) {
      EXPECT_FLOAT_EQ(wait->seconds, c.length);
    }
    EXPECT_EQ(waited.currentStateName(), c.state);
    EXPECT_EQ(waited.IsInTransition(), c.fading);
  }

  // The defaults only measure.
  Animator& a = MakeAnimator();
  EXPECT_FLOAT_EQ(AnimatorExtensions::Duration(a, "CharacterIdle"), 2.f);
  EXPECT_FLOAT_EQ(AnimatorExtensions::YieldDuration(a, "CharacterRun")->seconds, 0.6f);
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_TRUE(log_.Texts().empty());

  // A controller-less animator has no clips.
  Animator& bare = SceneObject::Create("Bare").AddComponent<Animator>();
  // Regular would normally play, but with no clip found the call returns 0 before asking for a
  // state, so no warning is logged either.
  EXPECT_EQ(AnimatorExtensions::Duration(bare, "CharacterIdle", AnimationPlayType::Regular), 0.f);
  EXPECT_FALSE(AnimatorExtensions::YieldDuration(bare, "CharacterIdle").has_value());
  EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(AnimatorExtensionsTest, IdFormsMatchTheClipsInstanceIdAndPlayItAsAStateHash) {
  Animator& a = MakeAnimator();
  const int cheer = AnimationClips::Find("CharacterCheer")->GetInstanceID();
  EXPECT_FLOAT_EQ(AnimatorExtensions::Duration(a, cheer), 1.f);
  EXPECT_FLOAT_EQ(
      AnimatorExtensions::YieldDuration(a, AnimationClips::Find("CharacterRun")->GetInstanceID())->seconds,
      0.6f);
  // Ids no clip of this controller has: another controller's clip, a state's hash.
  EXPECT_EQ(AnimatorExtensions::Duration(a, AnimationClips::Find("BeltScroll")->GetInstanceID(),
                                         AnimationPlayType::Regular),
            0.f);
  EXPECT_FALSE(AnimatorExtensions::YieldDuration(a, Animator::StringToHash("Win"), AnimationPlayType::Regular)
                   .has_value());
  // Three of the four calls above could not start anything by design or found no clip; the two
  // with Regular show that a failed lookup leaves the state alone.
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_TRUE(log_.Texts().empty());

  // The one integer also names the state to start, as a hash; a clip's id is no state's hash, and
  // the animator reports that.
  EXPECT_FLOAT_EQ(AnimatorExtensions::Duration(a, cheer, AnimationPlayType::Regular), 1.f);
  // The length and the play are separate results: 1 s is returned although no state was started.
  EXPECT_TRUE(a.IsInState("Idle"));
  // The log was empty just before, so this single warning comes from the last call. The id is
  // assigned at run time, hence the text is built from it.
  EXPECT_EQ(log_.Texts(LogLevel::Warning),
            std::vector<std::string>{"Animator on 'Hero': no state #" + std::to_string(cheer)});
}

TEST_F(AnimatorExtensionsTest, ARoutineWaitsForTheClipsLength) {
  Animator& a = MakeAnimator();
  Cheerer& c = a.sceneObject().AddComponent<Cheerer>();
  c.animator = a;
  c.clip = "CharacterCheer";
  c.StartRoutine(c.Cheer());
  // StartRoutine runs the routine up to its first co_await, so the state has changed before any
  // frame passes.
  EXPECT_TRUE(a.IsInState("CharacterCheer"));
  // 59 frames come to about 0.983 s, short of the 1 s clip.
  Frames(59, 1.f / 60.f);
  EXPECT_LT(c.finishedAt, 0.f);
  // Two more frames reach about 1.017 s. The 60th alone could fall just short of 1 s, because the
  // summed float steps are not exact.
  Frames(2, 1.f / 60.f);
  // These bounds are absolute times, so they hold only if the clock stood at about 0 when the
  // routine started.
  EXPECT_GE(c.finishedAt, 1.f - 1e-4f);
  EXPECT_LT(c.finishedAt, 1.f + 2.f / 60.f);

  // Without a clip there is nothing to wait for: the routine carries on at once.
  Cheerer& quick = SceneObject::Create("Quick").AddComponent<Cheerer>();
  quick.animator = MakeAnimator("Other");
  quick.clip = "Nope";
  const float now = Time::time();
  quick.StartRoutine(quick.Cheer());
  // Exact equality works because no frame runs between reading the clock and finishing.
  EXPECT_EQ(quick.finishedAt, now);
}
