/*
 * Checks the toolkit's scene and list helpers: finding and caching a scene's singleton, setting
 * single axes of a transform, showing and hiding objects, and shuffling and picking from lists.
 * The scene tests run inside the fixture's engine, where a frame has to pass before a deferred
 * load or destroy shows. The list tests need no engine, but the random generator is shared state,
 * so the shuffle tests reset its seed or its counters before they compare.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "engine/core/Random.h"
#include "support/EngineFixture.h"
#include "toolkit/core/ComponentExtensions.h"
#include "toolkit/core/ListExtensions.h"
#include "toolkit/core/SceneSingleton.h"
#include "toolkit/core/TransformExtensions.h"

using namespace engine;
using namespace EngineExtensions;

namespace {

class Hub : public SceneSingleton<Hub> {};
class Marker : public Component {};

using SceneSingletonTest = testsupport::EngineTest;

TEST_F(SceneSingletonTest, FindsTheSceneComponentAndCachesIt) {
  Hub& placed = SceneObject::Create("Managers").AddComponent<Hub>();
  EXPECT_EQ(&Hub::Instance(), &placed);
  // A second Hub placed before it in scene order would win a new search; the cache keeps the first.
  SceneObject& earlier = SceneObject::Create("Earlier");
  earlier.transform().SetAsFirstSibling();
  earlier.AddComponent<Hub>();
  EXPECT_EQ(&Hub::Instance(), &placed);
}

// With no Hub in the scene, Instance() makes an object and puts the component on it. The object
// count of one shows that the second call made nothing more.
TEST_F(SceneSingletonTest, CreatesObjectNamedTWhenNoneExists) {
  Hub& created = Hub::Instance();
  EXPECT_EQ(created.sceneObject().name(), "T");
  EXPECT_EQ(&Hub::Instance(), &created);
  EXPECT_EQ(engine().scene().objectCount(), 1u);
}

TEST_F(SceneSingletonTest, SceneReloadGivesTheNewScenesInstance) {
  int index = engine().RegisterScene("Game", [](Scene& s) { s.CreateObject("Managers").AddComponent<Hub>(); });
  engine().LoadSceneNow(index);
  // This reference turns false once the old scene's Hub is destroyed, which proves the cached
  // instance really died. LoadScene, unlike LoadSceneNow, needs a frame before the switch happens.
  Ref<Hub> first(&Hub::Instance());
  engine().LoadScene(index);
  Frames(1);
  EXPECT_FALSE(first);
  Hub& second = Hub::Instance();
  // The name "T" here would mean a Hub was made on the spot instead of the new scene's own being
  // found.
  EXPECT_EQ(second.sceneObject().name(), "Managers");
}

TEST_F(SceneSingletonTest, AnotherEnginesInstanceIsNeverAnswered) {
  Hub& outer = SceneObject::Create("Managers").AddComponent<Hub>();
  EXPECT_EQ(&Hub::Instance(), &outer);
  {
    EngineOptions options;
    options.dataFolder = data_.path() / "inner";
    Engine inner(options);  // current until it goes, as a headless game played beside this one
    Hub& own = SceneObject::Create("Managers").AddComponent<Hub>();
    EXPECT_EQ(&Hub::Instance(), &own);
  }
  // The inner engine is gone and the outer one is current again, so the answer must be the outer
  // Hub and not the destroyed inner one.
  EXPECT_EQ(&Hub::Instance(), &outer);
}

TEST_F(SceneSingletonTest, InactiveComponentIsNotFound) {
  SceneObject& hidden = SceneObject::Create("Hidden");
  hidden.AddComponent<Hub>();
  hidden.SetActive(false);
  EXPECT_EQ(Hub::Instance().sceneObject().name(), "T");
}

using TransformExtensionsTest = testsupport::EngineTest;

TEST_F(TransformExtensionsTest, OptionalAxesKeepCurrentValues) {
  SceneObject& parent = SceneObject::Create("P");
  parent.transform().SetPosition({10, 0, 0});
  SceneObject& o = SceneObject::Create("O", &parent.transform());
  Marker& m = o.AddComponent<Marker>();
  // This is a world position under a parent at x = 10, so the local position becomes (-9, 2, 3).
  SetPosition(o, Vector3(1, 2, 3));
  SetPosition(m, std::nullopt, 7.f);
  EXPECT_EQ(o.transform().position(), Vector3(1, 7, 3));
  SetLocalPosition(o, 4.f, std::nullopt, 6.f);
  // The omitted local y stays 7: the world y of 7 minus the parent's y of 0.
  EXPECT_EQ(o.transform().localPosition(), Vector3(4, 7 - 0, 6));
  SetScale(m, std::nullopt, 2.f);
  EXPECT_EQ(o.transform().localScale(), Vector3(1, 2, 1));
  SetLocalEulerAngles(o, std::nullopt, 90.f);
  EXPECT_TRUE(Vector3::Approximately(o.transform().localEulerAngles(), Vector3(0, 90, 0)) ||
              Vector3::Distance(o.transform().localEulerAngles(), Vector3(0, 90, 0)) < 1e-3f);
  // A half turn about y can also be read back as Euler angles (180, 0, 180), so rotations are
  // compared as quaternions.
  SetRotation(m, Vector3(0, 180, 0));
  EXPECT_TRUE(Quaternion::Approximately(o.transform().rotation(), Quaternion::Euler(0, 180, 0)));
}

TEST_F(TransformExtensionsTest, ShowHideAndSafeForms) {
  SceneObject& o = SceneObject::Create("O");
  Marker& m = o.AddComponent<Marker>();
  Hide(m);
  EXPECT_FALSE(o.activeSelf());
  Show(o);
  EXPECT_TRUE(o.activeSelf());
  Ref<SceneObject> ref(o);
  Ref<Marker> markerRef(m);
  // Destroy is deferred, so a frame has to pass before both references read as empty.
  Destroy(o);
  Frames(1);
  SafeHide(ref);  // destroyed: nothing happens
  SafeShow(markerRef);
  SafeShow(Ref<SceneObject>());
  EXPECT_FALSE(ref);
}

TEST_F(TransformExtensionsTest, AddIfNotExistsReusesExisting) {
  SceneObject& o = SceneObject::Create("O");
  Marker& first = AddIfNotExists<Marker>(o);
  EXPECT_EQ(&AddIfNotExists<Marker>(first), &first);
  EXPECT_EQ(o.components().size(), 2u);
}

TEST(ListExtensions, ShuffleDrawsOncePerPositionFromTheRemainingRange) {
  struct Case {
    std::vector<int> list;
    uint64_t draws;
  };
  // A list of n elements takes n - 1 draws, since the last position has one candidate left: five
  // elements take 4, while one or none take 0.
  for (const Case& c : {Case{{}, 0}, Case{{7}, 0}, Case{{1, 2}, 1}, Case{{1, 2, 3, 4, 5}, 4}}) {
    Random::InitState(1);
    Random::ResetStats();
    std::vector<int> list = c.list;
    Shuffle(list);
    EXPECT_EQ(Random::Stats().intDraws, c.draws) << c.list.size();
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    // The case lists are already ascending, so sorting the shuffled copy must give the original
    // back if no element was lost or doubled.
    EXPECT_EQ(sorted, c.list);
  }
  Random::ResetStats();
  std::vector<int> two{1, 2};
  Shuffle(two);
  EXPECT_EQ(Random::Stats().lastIntMin, 0);
  EXPECT_EQ(Random::Stats().lastIntMax, 2);  // 0 or 1: the exclusive upper bound is the count
}

TEST(ListExtensions, ShuffleMatchesForwardFisherYatesWithSharedGenerator) {
  Random::InitState(99);
  std::array<int, 6> shuffled{0, 1, 2, 3, 4, 5};
  Shuffle(shuffled);
  Random::InitState(99);
  std::array<int, 6> expected{0, 1, 2, 3, 4, 5};
  // The last swap is at i = 4, choosing between 4 and 5. Drawing for index 5 as well would use up
  // an extra number.
  for (int i = 0; i <= 4; ++i) std::swap(expected[i], expected[Random::Range(i, 6)]);
  EXPECT_EQ(shuffled, expected);

  // Element types whose subscripts are proxies (std::vector<bool>) or that own memory keep every
  // value: the same permutation as the plain array's.
  for (uint32_t seed : {1u, 7u, 99u, 2024u}) {
    // Reseeding before each of the three shuffles gives them the same draws, so the results can be
    // compared position by position. The first letter of each name encodes the flag that starts at
    // the same index.
    Random::InitState(seed);
    std::vector<bool> flags{true, false, false, true, true, false, false, false};
    Shuffle(flags);
    Random::InitState(seed);
    std::vector<std::string> names{"t0", "f1", "f2", "t3", "t4", "f5", "f6", "f7"};
    Shuffle(names);
    Random::InitState(seed);
    std::array<bool, 8> plain{true, false, false, true, true, false, false, false};
    for (int i = 0; i <= 6; ++i) std::swap(plain[i], plain[Random::Range(i, 8)]);
    EXPECT_EQ(flags, std::vector<bool>(plain.begin(), plain.end())) << seed;
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i][0] == 't', plain[i]) << seed << " " << names[i];
  }
}

TEST(ListExtensions, GetRandomIsNullOrEmptyAndForEach) {
  std::vector<int> empty;
  std::vector<std::string> names{"a", "b", "c"};
  // An empty list answers the element type's default value, and a null list does the same with a
  // null pointer.
  EXPECT_EQ(GetRandom(empty), 0);
  EXPECT_EQ(GetRandom(static_cast<std::vector<Marker*>*>(nullptr)), nullptr);
  for (int i = 0; i < 20; ++i) EXPECT_NE(std::find(names.begin(), names.end(), GetRandom(names)), names.end());
  EXPECT_TRUE(IsNullOrEmpty(static_cast<std::vector<int>*>(nullptr)));
  EXPECT_TRUE(IsNullOrEmpty(empty));
  EXPECT_FALSE(IsNullOrEmpty(&names));
  std::string joined;
  ForEach(names, [&](const std::string& s) { joined += s; });
  EXPECT_EQ(joined, "abc");
  // An exception from the callback must reach the caller of ForEach.
  EXPECT_THROW(ForEach(names, [](const std::string& s) { if (s == "b") throw std::runtime_error("x"); }),
               std::runtime_error);
}

}  // namespace
