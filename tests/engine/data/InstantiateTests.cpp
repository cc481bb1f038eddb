/*
 * Checks what Instantiate copies, where it places the copy and when the copy's hooks run.
 * Originals are either templates from the fixture's store or objects built in the scene.
 * References and bindings within the copied tree must move to the copy, while those leading out of
 * it keep their target. The journal that Probe::Awake fills shows the order of hooks, so each test
 * starts with it empty.
 */
#include <gtest/gtest.h>

#include "DataTestTypes.h"
#include "engine/data/Bindings.h"
#include "engine/data/Instantiate.h"
#include "engine/ui/Image.h"

namespace datatest {
namespace {

class InstantiateTest : public DataTest {};

TEST_F(InstantiateTest, ReferencesInsideTheTemplatePointAtTheCopy) {
  SceneObject& outside = SceneObject::Create("Outside");
  Probe* original = store_->LoadTemplate<Probe>("templates/Passenger");
  ASSERT_NE(original, nullptr);
  // Adds a reference to an object outside the template, to set against target, point and other,
  // which lead to the template's own objects.
  original->slots.push_back(Slot{Ref<SceneObject>(outside), Mood::Angry, 2});
  SceneObject& originalHand = original->transform().GetChild(0).sceneObject();

  SceneObject& copy = Instantiate(original->sceneObject());
  Probe& p = *copy.GetComponent<Probe>();
  SceneObject& hand = copy.transform().GetChild(0).sceneObject();
  EXPECT_NE(&hand, &originalHand);
  EXPECT_EQ(p.target.get(), &hand);
  EXPECT_EQ(p.point.get(), &hand.transform());
  EXPECT_EQ(p.other.get(), &p);
  ASSERT_EQ(p.slots.size(), 1u);
  EXPECT_EQ(p.slots[0].object.get(), &outside) << "a reference out of the template keeps its target";
  EXPECT_EQ(p.slots[0].mood, Mood::Angry);
  EXPECT_EQ(original->target.get(), &originalHand) << "the template is left as it was";

  EXPECT_EQ(p.label, "passenger");
  EXPECT_EQ(copy.tag(), "Traveller");
  EXPECT_EQ(hand.name(), "Hand");
  EXPECT_EQ(hand.transform().localPosition(), Vector3(0.5f, 1.f, 0.f));
  EXPECT_NE(hand.GetComponent<Image>(), nullptr);
  EXPECT_TRUE(copy.scene().running());
  // A single entry shows that only the copy awoke: loading the template ran no hook.
  EXPECT_EQ(journal_, std::vector<std::string>{"Passenger.Awake"});
}

TEST_F(InstantiateTest, UnregisteredStateAndRuntimeListenersStayBehind) {
  SceneObject& original = SceneObject::Create("Original");
  Probe& p = original.AddComponent<Probe>();
  p.count = 5;
  p.scratch = 99;
  Probe& child = SceneObject::Create("Child", &original.transform()).AddComponent<Probe>();
  // The binding is data with a target inside the copied tree, whereas the listener below is a
  // plain function that exists only at run time. The copy keeps the first and loses the second.
  AddBinding(p.onFire, Binding{Ref<Object>(child), "Fire", {}});
  int heard = 0;
  p.onFire.AddListener([&] { ++heard; });

  Probe& copy = *Instantiate(original).GetComponent<Probe>();
  EXPECT_EQ(copy.count, 5);
  EXPECT_EQ(copy.scratch, 7);
  copy.onFire.Invoke();
  EXPECT_EQ(heard, 0);
  // The original child is not fired, so the copied binding no longer leads to it.
  EXPECT_EQ(child.fired, 0);
  EXPECT_EQ(copy.transform().GetChild(0).sceneObject().GetComponent<Probe>()->fired, 1)
      << "the binding follows the copy's child";
}

TEST_F(InstantiateTest, HooksRunOnceTheWholeCopyExists) {
  SceneObject* level = store_->LoadTemplate("templates/Level");
  ASSERT_NE(level, nullptr);
  // Taken after the template is loaded, so the difference comes from the copy alone.
  size_t before = engine().scene().objectCount();
  Instantiate(*level);
  EXPECT_EQ(journal_, (std::vector<std::string>{"Level.Awake", "Front.Awake", "Back.Awake"}));
  // The copy has five objects, three of them with a Probe. Each of the three Awake calls already
  // saw all five in the scene, so a hook may look up any part of its copy.
  EXPECT_EQ(Probe::sceneSizes, std::vector<size_t>(3, before + 5));
}

TEST_F(InstantiateTest, AnInactiveTemplateGivesAnInactiveCopyThatAwakesLater) {
  SceneObject* bag = store_->LoadTemplate("templates/Bag");
  ASSERT_NE(bag, nullptr);
  SceneObject& copy = Instantiate(*bag);
  EXPECT_FALSE(copy.activeSelf());
  Frames(2);
  EXPECT_TRUE(journal_.empty());
  copy.SetActive(true);
  // Awake runs within SetActive, with no frame needed in between.
  EXPECT_EQ(journal_, std::vector<std::string>{"Bag.Awake"});
  EXPECT_EQ(copy.GetComponent<Probe>()->mood, Mood::Sleepy);
}

TEST_F(InstantiateTest, DuringASceneBuildTheCopyAwakesWithTheScene) {
  engine().RegisterScene("Built", [&](Scene&) {
    SceneObject::Create("First").AddComponent<Probe>();
    Instantiate(*store_->LoadTemplate("templates/Passenger"));
    // Written as the last step of the builder, yet it comes first in the journal: hooks wait until
    // the builder returns and then run in the order of creation.
    journal_.push_back("built");
  });
  engine().LoadSceneNow(0);
  EXPECT_EQ(journal_, (std::vector<std::string>{"built", "First.Awake", "Passenger.Awake"}));
}

TEST_F(InstantiateTest, PlacesTheCopy) {
  SceneObject& holder = SceneObject::Create("Holder");
  holder.transform().SetPosition({100.f, 0.f, 0.f});
  SceneObject& thing = SceneObject::Create("Thing", &holder.transform());
  thing.transform().SetLocalPosition({1.f, 2.f, 3.f});
  SceneObject& parent = SceneObject::Create("Parent");
  parent.transform().SetPositionAndRotation({10.f, 0.f, 0.f}, Quaternion::Euler(0.f, 90.f, 0.f));

  // With only a parent given, the local position (1, 2, 3) is carried over, so the world position
  // changes with the new parent.
  SceneObject& under = Instantiate(thing, &parent.transform());
  EXPECT_EQ(under.transform().parent(), &parent.transform());
  EXPECT_EQ(under.transform().localPosition(), Vector3(1.f, 2.f, 3.f)) << "the local pose is kept";

  // Without a parent the holder's offset is folded in: 100 + 1 gives x = 101.
  SceneObject& loose = Instantiate(thing);
  EXPECT_EQ(loose.transform().parent(), nullptr);
  EXPECT_TRUE(Vector3::Approximately(loose.transform().position(), {101.f, 2.f, 3.f}))
      << "the world pose is kept";

  Quaternion turn = Quaternion::Euler(0.f, 30.f, 0.f);
  // The given position and rotation are world values even with a parent. The parent is moved by 10
  // and turned by 90 degrees, so treating them as local values would miss (5, 5, 5).
  SceneObject& placed = Instantiate(thing, {5.f, 5.f, 5.f}, turn, &parent.transform());
  EXPECT_EQ(placed.transform().parent(), &parent.transform());
  EXPECT_TRUE(Vector3::Approximately(placed.transform().position(), {5.f, 5.f, 5.f}));
  EXPECT_TRUE(Quaternion::Approximately(placed.transform().rotation(), turn));
}

TEST_F(InstantiateTest, TheTypedFormAnswersTheMatchingComponent) {
  SceneObject& original = SceneObject::Create("Two");
  original.AddComponent<Probe>();
  Probe& second = original.AddComponent<Probe>();
  second.count = 2;
  Probe& copy = Instantiate(second, {0.f, 1.f, 0.f}, Quaternion::identity());
  EXPECT_NE(&copy, &second);
  // The second Probe was passed in, so the answer must be the one at index 1 of the copy, not the
  // first that a search by type would find.
  EXPECT_EQ(&copy, copy.sceneObject().GetComponents<Probe>().at(1));
  EXPECT_EQ(copy.count, 2);
  EXPECT_EQ(copy.transform().position(), Vector3(0.f, 1.f, 0.f));
}

TEST_F(InstantiateTest, ComponentsOfUnregisteredTypesAreLeftOut) {
  ExpectErrorLines();
  SceneObject& original = SceneObject::Create("Mixed");
  Unlisted& unlisted = original.AddComponent<Unlisted>();
  original.AddComponent<Probe>();
  SceneObject& copy = Instantiate(original);
  EXPECT_EQ(copy.GetComponent<Unlisted>(), nullptr);
  EXPECT_NE(copy.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{"The component datatest::Unlisted of 'Mixed' is of an unregistered type "
                                     "and is left out of the copy"});

  // Counted after the first copy, which succeeded without the unlisted component. The typed form
  // has no matching component to answer, so it throws, and the count must stay the same.
  size_t objects = engine().scene().objectCount();
  EXPECT_THROW(Instantiate(unlisted), std::logic_error);
  EXPECT_EQ(engine().scene().objectCount(), objects) << "no half copy is left";
}

TEST_F(InstantiateTest, CopyingUnderTheOriginalCopiesTheOriginalAsItWas) {
  SceneObject& root = SceneObject::Create("Root");
  SceneObject::Create("Kid", &root.transform());
  // The copy becomes a child of the object being copied. Root ends with Kid and the copy, two
  // children, but the copy has only Kid, so it does not contain itself.
  SceneObject& copy = Instantiate(root, &root.transform());
  EXPECT_EQ(root.transform().childCount(), 2u);
  EXPECT_EQ(copy.transform().childCount(), 1u);
  EXPECT_EQ(copy.transform().GetChild(0).sceneObject().name(), "Kid");
}

}  // namespace
}  // namespace datatest
