/*
 * Exercises the type registry behind Types(): types are looked up by name or by C++ type, and what
 * they describe is then used on live objects. Fields are read and written as JSON through an
 * untyped data pointer, which for a component comes from the type's data(), while operations and
 * routines are started by name. Refusals take two forms: FromJson answers false and can fill an
 * error string, whereas InvokeOperation and StartRoutine log a line. The Probe types must be
 * registered before a test body runs; the flags test adds types of its own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "DataTestTypes.h"

namespace datatest {
namespace {

class RegistryTest : public DataTest {};

TEST_F(RegistryTest, FieldsKeepTheirOrderTypesAndAttributes) {
  const TypeInfo* probe = Types().Find("Probe");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->kind, TypeKind::Component);
  EXPECT_EQ(Types().Find<Probe>(), probe);
  std::vector<std::string> fields;
  // Name and type are joined so that one comparison covers the order, the names and the types; a
  // field added to Probe has to be added here too. The type name float stands for more than one
  // C++ type: precise bears it, yet keeps -1e-300 in the scene file tests, far below what a float
  // can hold.
  for (const FieldInfo& f : probe->fields) fields.push_back(f.name + ":" + ValueTypeName(*f.type));
  EXPECT_EQ(fields, (std::vector<std::string>{"flag:bool",
                                              "count:int",
                                              "speed:float",
                                              "precise:float",
                                              "label:string",
                                              "mood:Mood",
                                              "size:Vector2",
                                              "offset:Vector3",
                                              "plane:Vector4",
                                              "turn:Quaternion",
                                              "tint:Color",
                                              "numbers:List<int>",
                                              "weights:Array<float, 3>",
                                              "switches:List<bool>",
                                              "main:Slot",
                                              "slots:List<Slot>",
                                              "target:Ref<SceneObject>",
                                              "point:Ref<Transform>",
                                              "other:Ref<Probe>",
                                              "others:List<Ref<Probe>>",
                                              "onFire:Event"}));

  const FieldAttributes& count = probe->FindField("count")->attributes;
  EXPECT_EQ(count.header, "Numbers");
  EXPECT_TRUE(count.headerIsTitle);
  EXPECT_EQ(count.spaceBefore, 16.f);
  const FieldAttributes& speed = probe->FindField("speed")->attributes;
  EXPECT_TRUE(speed.clamped);
  EXPECT_EQ(speed.clampMax, 10.f);
  // speed follows count in the list, and the header given to count does not carry over to it.
  EXPECT_TRUE(speed.header.empty());
  EXPECT_EQ(probe->FindField("label")->attributes.multilineLines, 4);

  const TypeInfo* transform = Types().Find("Transform");
  ASSERT_NE(transform, nullptr);
  EXPECT_TRUE(transform->FindField("localRotation")->isProperty);
  EXPECT_EQ(Types().Find("Slot")->kind, TypeKind::Record);
  EXPECT_EQ(Types().Find("SceneObject")->kind, TypeKind::Object);
}

TEST_F(RegistryTest, BaseTypeFieldsComeFirst) {
  const TypeInfo* loud = Types().Find("LoudProbe");
  ASSERT_NE(loud, nullptr);
  // Probe has 21 fields, so LoudProbe must list 22: the inherited ones first, then its own volume.
  ASSERT_EQ(loud->fields.size(), Types().Find("Probe")->fields.size() + 1);
  EXPECT_EQ(loud->fields.front().name, "flag");
  EXPECT_EQ(loud->fields.back().name, "volume");
  EXPECT_NE(loud->FindOperation("Fire"), nullptr);
  EXPECT_NE(loud->FindRoutine("Tick"), nullptr);

  LoudProbe& p = SceneObject::Create("Loud").AddComponent<LoudProbe>();
  // An inherited field is set through LoudProbe's own data pointer, so the accessor registered for
  // Probe has to reach the base part of the larger object.
  EXPECT_TRUE(loud->FindField("count")->FromJson(loud->data(p), Json(12)));
  EXPECT_EQ(p.count, 12);
  EXPECT_TRUE(InvokeOperation(p, "SetCount", 4));
  EXPECT_EQ(p.count, 4);
}

TEST_F(RegistryTest, RegisteringAgainChangesNothingAndNamesAreNotShared) {
  ExpectErrorLines();
  size_t types = Types().types().size();
  size_t fields = Types().Find("Probe")->fields.size();
  RegisterDataTestTypes();
  EXPECT_EQ(Types().types().size(), types);
  EXPECT_EQ(Types().Find("Probe")->fields.size(), fields);
  EXPECT_EQ(log_.Count(), 0u);

  struct Impostor : Component {
    int count = 0;
  };
  // The name is taken, so the builder that comes back is inert: its info() is null, and Field can
  // still be called on it without touching Probe. The whole attempt logs one line, not one for
  // each call.
  auto builder = Types().Type<Impostor>("Probe");
  builder.Field("count", &Impostor::count);
  EXPECT_EQ(builder.info(), nullptr);
  EXPECT_EQ(Types().Find<Impostor>(), nullptr);
  EXPECT_EQ(Types().Find("Probe"), Types().Find<Probe>());
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(RegistryTest, OperationsAreCalledByName) {
  ExpectErrorLines();
  // A null effect means the component's state is not checked, and a null error means the call must
  // log nothing.
  struct Case {
    const char* operation;
    Value argument;
    bool accepted;
    std::function<bool(const Probe&)> effect;
    const char* error;
  };
  // An integer is accepted for a float argument, but 2.5 is refused for an integer one instead of
  // being cut to 2. An enum takes a name or the number of one of its values. The Double row starts
  // from a count of 0, so it proves just that the call is accepted; the event trigger test is
  // where doubling shows, from 4 to 8.
  const Case cases[] = {
      {"Fire", {}, true, [](const Probe& p) { return p.fired == 1; }, nullptr},
      {"SetCount", 3, true, [](const Probe& p) { return p.count == 3; }, nullptr},
      {"SetSpeed", 2, true, [](const Probe& p) { return p.speed == 2.f; }, nullptr},
      {"SetSpeed", 0.25f, true, [](const Probe& p) { return p.speed == 0.25f; }, nullptr},
      {"SetLabel", std::string("hi"), true, [](const Probe& p) { return p.label == "hi"; }, nullptr},
      {"SetMood", std::string("Sleepy"), true, [](const Probe& p) { return p.mood == Mood::Sleepy; },
       nullptr},
      {"SetMood", 1, true, [](const Probe& p) { return p.mood == Mood::Angry; }, nullptr},
      {"SetFlag", true, true, [](const Probe& p) { return p.flag; }, nullptr},
      {"CountUp", {}, true, [](const Probe& p) { return p.count == 1; }, nullptr},
      {"Double", {}, true, [](const Probe& p) { return p.count == 0; }, nullptr},
      {"SetEnabled", false, true, [](const Probe& p) { return !p.enabled(); }, nullptr},
      {"SetCount", std::string("three"), false, [](const Probe& p) { return p.count == 0; },
       "Operation 'SetCount' of Probe takes an integer, got \"three\""},
      {"SetCount", 2.5f, false, nullptr, "Operation 'SetCount' of Probe takes an integer, got 2.5"},
      {"Fire", 1, false, [](const Probe& p) { return p.fired == 0; },
       "Operation 'Fire' of Probe takes no argument, got 1"},
      {"SetMood", std::string("Furious"), false, [](const Probe& p) { return p.mood == Mood::Calm; },
       "Operation 'SetMood' of Probe takes a value of Mood, got \"Furious\""},
      {"SetMood", 7, false, nullptr, "Operation 'SetMood' of Probe takes a value of Mood, got 7"},
      {"Jump", {}, false, nullptr, "Operation 'Jump' is not registered for Probe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + "(" + DescribeValue(c.argument) + ")");
    log_.Clear();
    Probe& p = SceneObject::Create("Target").AddComponent<Probe>();
    EXPECT_EQ(InvokeOperation(p, c.operation, c.argument), c.accepted);
    if (c.effect) {
      EXPECT_TRUE(c.effect(p));
    }
    if (c.error) {
      EXPECT_EQ(log_.Texts(LogLevel::Error), std::vector<std::string>{c.error});
    } else {
      EXPECT_EQ(log_.Count(), 0u);
    }
  }

  SceneObject& object = SceneObject::Create("Panel");
  EXPECT_TRUE(InvokeOperation(object, "SetActive", false));
  EXPECT_FALSE(object.activeSelf());
  Unlisted& unlisted = object.AddComponent<Unlisted>();
  EXPECT_TRUE(InvokeOperation(unlisted, "SetEnabled", false)) << "built in for every component";
  log_.Clear();
  EXPECT_FALSE(InvokeOperation(unlisted, "Fire"));
  // The message gives the qualified C++ name here, where Probe was called by its registered one.
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{"Operation 'Fire' is not registered for datatest::Unlisted"});
}

// Hero is a named group, 1 | 2 = 3, and shares its bits with Fast and Strong, so a value such as 3
// could be written in more than one way.
enum class Perk : uint8_t { None = 0, Fast = 1, Strong = 2, Lucky = 4, Hero = Fast | Strong };
struct Perks {
  Perk perks = Perk::None;
  void Grant(Perk p) { perks = static_cast<Perk>(static_cast<uint8_t>(perks) | static_cast<uint8_t>(p)); }
};
class PerkHolder : public Component {
 public:
  Perks held;
  void Grant(Perk p) { held.Grant(p); }
};

TEST_F(RegistryTest, FlagsAreWrittenByNameAndCombineWithBars) {
  ExpectErrorLines();
  Types().Flags<Perk>("Perk", {{"None", Perk::None},
                               {"Fast", Perk::Fast},
                               {"Strong", Perk::Strong},
                               {"Lucky", Perk::Lucky},
                               {"Hero", Perk::Hero}});
  Types().Type<Perks>("Perks").Field("perks", &Perks::perks);
  Types()
      .Type<PerkHolder>("PerkHolder")
      .Field("held", &PerkHolder::held)
      .Operation("Grant", &PerkHolder::Grant);
  const FieldInfo& field = *Types().Find<Perks>()->FindField("perks");

  // Written: a value's own name, else the fewest names (wider groups first), in registration order.
  const std::pair<int, Json> written[] = {
      {0, "None"},         {4, "Lucky"},          {3, "Hero"}, {5, "Fast | Lucky"},
      {7, "Hero | Lucky"}, {6, "Strong | Lucky"}, {8, 8}};
  // For 7, Hero covers 3 and Lucky the remaining 4. For 6, Hero does not fit because the bit of
  // Fast is clear, so Strong and Lucky are listed. No name covers 8, which stays a number.
  for (const auto& [value, text] : written) {
    Perks p;
    p.perks = static_cast<Perk>(value);
    EXPECT_EQ(field.ToJson(&p), text) << value;
  }
  // Read: names in any order and spacing, or a number made of the flags.
  const std::pair<Json, int> read[] = {
      {"Lucky|Fast", 5}, {" Fast |  Strong ", 3}, {"Hero | Fast", 3}, {"None", 0}, {6, 6}, {0, 0}};
  for (const auto& [text, value] : read) {
    Perks p;
    EXPECT_TRUE(field.FromJson(&p, text)) << text;
    EXPECT_EQ(static_cast<int>(p.perks), value) << text;
  }
  // "Fast|" and "Fast | Slow" begin with a valid name, so the field may be stored only after the
  // whole text has been accepted; otherwise Fast would be left behind.
  for (const Json& bad : {Json("Fast|"), Json("Fast | Slow"), Json(""), Json("|"), Json(8), Json(-1)}) {
    Perks p;
    std::string error;
    EXPECT_FALSE(field.FromJson(&p, bad, &error)) << bad;
    EXPECT_EQ(p.perks, Perk::None) << bad;
  }

  PerkHolder& holder = SceneObject::Create("Holder").AddComponent<PerkHolder>();
  EXPECT_TRUE(InvokeOperation(holder, "Grant", std::string("Strong | Lucky")));
  EXPECT_TRUE(InvokeOperation(holder, "Grant", 1));
  // Strong | Lucky gives 6, and the plain number 1 then adds Fast.
  EXPECT_EQ(static_cast<int>(holder.held.perks), 7);
  EXPECT_FALSE(InvokeOperation(holder, "Grant", std::string("Slow")));
}

TEST_F(RegistryTest, RoutinesStartByName) {
  ExpectErrorLines();
  Probe& p = SceneObject::Create("Runner").AddComponent<Probe>();
  RoutineHandle handle = p.StartRoutine("Tick");
  EXPECT_TRUE(handle.running());
  EXPECT_EQ(p.ticks, 1) << "the first step runs inside the start";
  p.StopRoutine("Tick");
  p.StartRoutine("Tick");
  EXPECT_EQ(p.RunningRoutineCount(), 1u);
  Frames(2);
  // One tick from the first start, one from the second, and one for each of the two frames. Had
  // the stop not ended the first run, two routines would tick in each frame and the sum would be
  // 6.
  EXPECT_EQ(p.ticks, 4);

  EXPECT_FALSE(p.StartRoutine("Nap"));
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{"Routine 'Nap' is not registered for Probe"});
  LoudProbe& loud = SceneObject::Create("Loud").AddComponent<LoudProbe>();
  EXPECT_TRUE(loud.StartRoutine("Tick").running()) << "inherited through Base<Probe>()";
}

TEST_F(RegistryTest, FieldsReadAndWriteAsDataForTheInspector) {
  Probe& p = SceneObject::Create("Shown").AddComponent<Probe>();
  const TypeInfo& type = *Types().Find<Probe>();
  void* data = type.data(p);
  EXPECT_EQ(type.FindField("speed")->ToJson(data), Json(1.5));
  EXPECT_EQ(type.FindField("mood")->ToJson(data), Json("Calm"));
  EXPECT_TRUE(type.FindField("offset")->FromJson(data, Json::parse("[1, 2, 3]")));
  EXPECT_EQ(p.offset, Vector3(1.f, 2.f, 3.f));
  std::string error;
  EXPECT_FALSE(type.FindField("count")->FromJson(data, Json("many"), &error));
  EXPECT_EQ(error, "count: expected an integer, got \"many\"");
  // Given by itself, outside the reading of a scene, a reference cannot be set from a path, even
  // though an object called Shown exists. Null is accepted.
  EXPECT_FALSE(type.FindField("target")->FromJson(data, Json::parse(R"({"path": "Shown"})"), &error));
  EXPECT_TRUE(type.FindField("target")->FromJson(data, Json()));
}

}  // namespace
}  // namespace datatest
