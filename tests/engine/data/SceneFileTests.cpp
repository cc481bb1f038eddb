/*
 * Loads scene and template files into the engine and checks the objects that come out, then writes
 * them back and compares the text. LoadBasic takes scenes/Basic through the engine's own scene
 * loading, while a few tests hand a JSON document straight to ReadSceneDocument. The whole scene
 * has to exist before the first Awake, and the Awake calls leave their traces in journal_ and
 * Probe::sceneSizes. Templates stay in the store, apart from the running scene, so a reference to
 * one is compared with what LoadTemplate returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DataTestTypes.h"
#include "engine/core/Files.h"
#include "engine/data/Bindings.h"
#include "engine/data/SceneFile.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"

namespace datatest {
namespace {

std::string AssetText(const std::string& file) {
  return files::ReadAll(std::string(BELTWAY_TEST_ASSETS_DIR) + "/" + file);
}

class SceneFileTest : public DataTest {
 protected:
  void LoadBasic() {
    int index = RegisterSceneAsset(engine(), "scenes/Basic");
    engine().LoadSceneNow(index);
    // A failed ASSERT leaves just this helper, not the calling test, which goes on with whatever
    // was loaded.
    ASSERT_EQ(log_.Texts(LogLevel::Error), std::vector<std::string>{});
  }
  // Throws instead of answering null, so that tests can chain calls on the result; GoogleTest
  // reports the exception as a failure of that test.
  static SceneObject& Object(const char* path) {
    SceneObject* o = FindSceneObject(path);
    if (!o) throw std::runtime_error(std::string("no object ") + path);
    return *o;
  }
  static Probe& ProbeOf(const SceneObject& o, size_t index = 0) {
    return *o.GetComponents<Probe>().at(index);
  }
};

TEST_F(SceneFileTest, LoadsEveryKindOfField) {
  LoadBasic();
  SceneObject& managers = Object("Managers");
  Probe& p = ProbeOf(managers);
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.count, 42);
  EXPECT_EQ(p.speed, 0.05f);
  // 0.1 as a double differs from 0.1f, so this fails if the value passes through a float on the
  // way.
  EXPECT_EQ(p.precise, 0.1);
  EXPECT_EQ(p.label, "hello\nworld");
  EXPECT_EQ(p.mood, Mood::Angry);
  EXPECT_EQ(p.size, Vector2(1.f, 2.f));
  EXPECT_EQ(p.offset, Vector3(0.f, 1.5f, -3.f));
  EXPECT_EQ(p.plane, Vector4(1.f, 0.f, 0.f, 4.f));
  EXPECT_TRUE(Quaternion::Approximately(p.turn, Quaternion::Euler(0.f, -90.f, 0.f)));
  EXPECT_EQ(p.tint, Color(1.f, 0.5f, 0.25f, 0.75f));
  EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p.weights, (std::array<float, 3>{0.25f, 0.5f, 0.25f}));
  EXPECT_EQ(p.switches, (std::vector<bool>{true, false}));
  EXPECT_EQ(p.main.mood, Mood::Sleepy);
  EXPECT_EQ(p.main.weight, 1) << "a field left out keeps its default";
  ASSERT_EQ(p.slots.size(), 2u);
  EXPECT_EQ(p.slots[0].weight, 3);
  EXPECT_EQ(p.slots[1].weight, 1);
  // scratch is not among Probe's registered fields, so reading a file leaves it alone.
  EXPECT_EQ(p.scratch, 7);

  Image& image = *managers.GetComponent<Image>();
  EXPECT_FALSE(image.enabled());
  EXPECT_EQ(image.shape, ImageShape::Circle);
  EXPECT_EQ(image.color, Color::black());
  EXPECT_TRUE(image.raycastTarget);

  SceneObject& hall = Object("Hall");
  EXPECT_EQ(hall.tag(), "Floor");
  EXPECT_EQ(hall.transform().localPosition(), Vector3(0.f, -1.f, 0.f));
  EXPECT_TRUE(Quaternion::Approximately(hall.transform().localRotation(), Quaternion::Euler(0.f, 45.f, 0.f)));
  EXPECT_EQ(hall.transform().localScale(), Vector3(2.f, 1.f, 2.f));
  Transform* closed = hall.transform().Find("Closed");
  ASSERT_NE(closed, nullptr);
  EXPECT_FALSE(closed->sceneObject().activeSelf());
}

TEST_F(SceneFileTest, ResolvesReferencesByPathComponentAndAsset) {
  LoadBasic();
  Probe& p = ProbeOf(Object("Managers"));
  SceneObject& spot = Object("Hall/Spot");
  EXPECT_EQ(p.target.get(), &spot);
  EXPECT_EQ(p.point.get(), &spot.transform());
  EXPECT_EQ(p.other.get(), &ProbeOf(spot, 1)) << "\"index\": 1 picks the second Probe";
  EXPECT_EQ(p.main.object.get(), &spot);
  EXPECT_EQ(p.slots[0].object.get(), &Object("Hall"));
  ASSERT_EQ(p.others.size(), 3u);
  EXPECT_EQ(p.others[0].get(), &ProbeOf(Object("Level")));
  EXPECT_FALSE(p.others[1]);
  EXPECT_EQ(p.others[2].get(), store_->LoadTemplate<Probe>("templates/Passenger")) << "an asset reference";

  // Inside the level instance the template's own references point at the copy's objects, and the
  // template's reference to another template stays on it.
  SceneObject& level = Object("Level");
  Probe& lp = ProbeOf(level);
  EXPECT_EQ(lp.others[0].get(), &ProbeOf(Object("Level/Front")));
  EXPECT_EQ(lp.others[1].get(), &ProbeOf(Object("Level/Back")));
  EXPECT_EQ(lp.target.get(), store_->LoadTemplate("templates/Bag"));
  // Front takes its count from the scene's override, while its label is not overridden there. Back
  // shows the layer below: its label is an override made by the level template, and its count is
  // left at 0.
  Probe& front = ProbeOf(Object("Level/Front"));
  EXPECT_EQ(front.target.get(), &Object("Level/Front/Hand"));
  EXPECT_EQ(front.other.get(), &front);
  EXPECT_EQ(front.count, 9) << "override from the scene";
  EXPECT_EQ(front.label, "passenger");
  Probe& back = ProbeOf(Object("Level/Back"));
  EXPECT_EQ(back.label, "back") << "override from the level template";
  EXPECT_EQ(back.count, 0);
  EXPECT_FALSE(back.transform().Find("Hand")->sceneObject().activeSelf());
  EXPECT_EQ(back.transform().localPosition(), Vector3(0.f, 0.f, -2.f));
}

TEST_F(SceneFileTest, HooksRunOnceEverythingIsBuiltInFileOrder) {
  LoadBasic();
  // A parent awakes before its children, as Level before Front and Back. Spot appears twice
  // because it carries two Probes, one entry for each.
  EXPECT_EQ(journal_, (std::vector<std::string>{"Managers.Awake", "Spot.Awake", "Spot.Awake", "Level.Awake",
                                                "Front.Awake", "Back.Awake"}))
      << "inactive objects and templates do not awake";
  // One size is recorded for each of the six Awake calls. If hooks ran during building, the
  // earlier entries would be smaller than the final count.
  EXPECT_EQ(Probe::sceneSizes, std::vector<size_t>(6, engine().scene().objectCount()))
      << "every Awake sees the whole scene";
}

TEST_F(SceneFileTest, BindingsCallOperationsByNameBeforeRuntimeListeners) {
  LoadBasic();
  Probe& p = ProbeOf(Object("Managers"));
  Probe& spot = ProbeOf(Object("Hall/Spot"));
  SceneObject& hall = Object("Hall");
  std::string seen;
  p.onFire.AddListener(
      [&] { seen = std::to_string(spot.count) + (hall.activeSelf() ? " active" : " inactive"); });
  ASSERT_EQ(p.onFire.bindingCount(), 2u);
  p.onFire.Invoke();
  EXPECT_EQ(spot.count, 5) << "SetCount with the constant argument 5";
  EXPECT_FALSE(hall.activeSelf()) << "SetActive(false) on a scene object";
  EXPECT_EQ(seen, "5 inactive") << "the runtime listener runs after the bindings";
}

TEST_F(SceneFileTest, EventTriggerDispatchesTheEntriesOfOneType) {
  Json scene = R"({"format": "scene", "objects": [
    {"name": "Surface", "components": [{"type": "EventTrigger", "fields": {"triggers": [
      {"eventID": "PointerDown", "callback": [{"target": {"path": "Hub", "component": "Probe"}, "operation": "Fire"}]},
      {"eventID": "PointerUp", "callback": [{"target": {"path": "Hub", "component": "Probe"}, "operation": "SetCount", "argument": 3}]},
      {"eventID": "PointerDown", "callback": [{"target": {"path": "Hub", "component": "Probe"}, "operation": "Double"}]}]}}]},
    {"name": "Hub", "components": [{"type": "Probe", "fields": {"count": 4}}]}]})"_json;
  // Surface stands before Hub in the list, so its callbacks refer to an object further down, and
  // the reader has to resolve them after Hub is built.
  ReadSceneDocument(engine().scene(), scene, "inline.json");
  auto& trigger = *Object("Surface").GetComponent<EventTrigger>();
  Probe& hub = ProbeOf(Object("Hub"));
  PointerEventData pointer;
  // Runs Fire and then Double, so count goes from 4 to 8. Had the PointerUp entry between them run
  // too, count would be 3 * 2 = 6. PointerClick has no entry and changes nothing.
  trigger.Dispatch(EventTriggerType::PointerDown, pointer);
  EXPECT_EQ(hub.fired, 1);
  EXPECT_EQ(hub.count, 8);
  trigger.Dispatch(EventTriggerType::PointerClick, pointer);
  EXPECT_EQ(hub.count, 8);
}

TEST_F(SceneFileTest, WritingWhatWasReadGivesTheFileBack) {
  LoadBasic();
  // The comparison is exact, so the asset files must be kept in the writer's own layout and key
  // order. It also holds the writer to storing the level as a template instance with its
  // overrides: written out in full, the text would differ.
  EXPECT_EQ(FormatJson(WriteSceneDocument(engine().scene())), AssetText("scenes/Basic.json"));
  for (const char* name : {"templates/Level", "templates/Passenger", "templates/Bag"}) {
    SceneObject* root = store_->LoadTemplate(name);
    ASSERT_NE(root, nullptr) << name;
    EXPECT_EQ(FormatJson(WriteTemplateDocument(*root)), AssetText(std::string(name) + ".json")) << name;
  }
  EXPECT_EQ(log_.Texts(LogLevel::Error), std::vector<std::string>{});
}

// Values and names that are easy to get wrong survive write -> read -> write unchanged.
TEST_F(SceneFileTest, RoundTripKeepsAwkwardNamesAndValues) {
  // Repeated, empty and path-like names: a slash and [3] look like the separators and indices that
  // reference paths use, so the writer has to keep them apart.
  const char* names[] = {"Twin", "Twin", "", "a/b", "slot[3]", "Twin"};
  std::vector<Probe*> probes;
  for (const char* n : names) probes.push_back(&SceneObject::Create(n).AddComponent<Probe>());
  SceneObject& child = SceneObject::Create("Twin", &probes[1]->transform());
  // A ring: object 0 refers to 1, and 5 back to 0, so each of the awkward names is the target of a
  // reference.
  for (size_t i = 0; i < probes.size(); ++i) probes[i]->other = probes[(i + 1) % probes.size()];
  probes[0]->target = &child;
  probes[0]->speed = 0.1f;
  // JSON has no number for infinity, so the writer needs some other form that the reader takes
  // back.
  probes[1]->speed = std::numeric_limits<float>::infinity();
  probes[2]->precise = -1e-300;
  probes[3]->turn = Quaternion::Euler(10.f, 270.f, -30.f);
  probes[4]->label = "quote \" backslash \\ tab \t and \xC3\xA9";
  probes[5]->count = std::numeric_limits<int>::min();
  probes[5]->tint = Color(0.1f, 0.2f, 0.3f, 0.4f);

  std::string first = FormatJson(WriteSceneDocument(engine().scene()));
  engine().ResetScene();
  Json document;
  std::string error;
  ASSERT_TRUE(ParseJson(first, document, error)) << error;
  ReadSceneDocument(engine().scene(), document, "round-trip.json");
  std::string second = FormatJson(WriteSceneDocument(engine().scene()));
  // Equal texts alone would not show a value lost in the first write, since both would lack it;
  // the checks below compare with the original values.
  EXPECT_EQ(first, second);

  std::vector<Probe*> read = FindObjectsOfType<Probe>();
  ASSERT_EQ(read.size(), 6u);
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i]->sceneObject().name(), names[i]);
    EXPECT_EQ(read[i]->other.get(), read[(i + 1) % read.size()]) << "reference from object " << i;
  }
  EXPECT_EQ(read[0]->target.get(), &read[1]->transform().GetChild(0).sceneObject());
  EXPECT_EQ(read[0]->speed, 0.1f);
  EXPECT_TRUE(std::isinf(read[1]->speed));
  EXPECT_EQ(read[2]->precise, -1e-300);
  EXPECT_TRUE(Quaternion::Approximately(read[3]->turn, Quaternion::Euler(10.f, 270.f, -30.f)));
  EXPECT_EQ(read[4]->label, "quote \" backslash \\ tab \t and \xC3\xA9");
  EXPECT_EQ(read[5]->count, std::numeric_limits<int>::min());
  EXPECT_EQ(read[5]->tint, Color(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(SceneFileTest, TemplatesStayDormantAndKeepTheirIdentity) {
  SceneObject* bag = store_->LoadTemplate("templates/Bag");
  ASSERT_NE(bag, nullptr);
  EXPECT_FALSE(bag->scene().running());
  EXPECT_EQ(store_->LoadTemplate("templates/Bag.json"), bag) << "the same asset by either spelling";
  // The id tells a kept object from a new one built at the same address, which a pointer
  // comparison could miss.
  int id = bag->GetInstanceID();
  Frames(3);
  EXPECT_TRUE(journal_.empty()) << "a template never awakes";

  LoadBasic();
  engine().LoadScene(0);
  Frames(1);
  EXPECT_EQ(store_->LoadTemplate("templates/Bag")->GetInstanceID(), id) << "scene loads keep the templates";
  EXPECT_EQ(FindObjectOfType<Probe>(true), &ProbeOf(Object("Managers")));
}

TEST_F(SceneFileTest, LoadSceneReplacesTheSceneAtTheEndOfTheFrame) {
  int index = RegisterSceneAsset(engine(), "scenes/Basic");
  EXPECT_EQ(index, 0);
  engine().LoadSceneNow(0);
  // A Ref turns false once its object is destroyed, so it can be tested afterwards, when a plain
  // pointer would dangle.
  Ref<SceneObject> managers(Object("Managers"));
  Ref<Probe> front(ProbeOf(Object("Level/Front")));
  ProbeOf(*managers).count = 1000;

  LoadScene(0);
  EXPECT_TRUE(managers) << "the old scene lives until the end of the frame";
  Frames(1);
  EXPECT_FALSE(managers);
  EXPECT_FALSE(front);
  EXPECT_EQ(ProbeOf(Object("Managers")).count, 42) << "the new scene is built from the file again";
  EXPECT_EQ(engine().scene().name(), "Basic");
}

}  // namespace
}  // namespace datatest
