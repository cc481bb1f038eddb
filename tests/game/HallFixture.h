#pragma once
// A small hall built in code, for the game's unit tests: the managers, the screens with one panel
// of each type, the input surface with its tap trigger, the spawner, the belt (disabled), the belt's
// visible piece, the confetti and the carrier; bag and passenger templates in the asset store's
// dormant scene; sections added on demand. Recording haptics and analytics from the start.
// The end-to-end tests load the real scene instead (GameSceneFixture.h).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneFile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/hall/Element.h"
#include "game/hall/ElementSpawner.h"
#include "game/hall/Ground.h"
#include "game/hall/Passenger.h"
#include "game/hall/Section.h"
#include "game/screens/UIManager.h"
#include "support/EngineFixture.h"
#include "toolkit/ui/InputPanel.h"

namespace gametest {

inline constexpr float kFrame = 1.f / 60.f;

class HallTest : public testsupport::RecordingEngineTest {
 protected:
  void SetUp() override {
    RecordingEngineTest::SetUp();
    RegisterGameTypes();
    engine().AddSubsystem<engine::AssetStore>(BELTWAY_TEST_ASSETS_DIR);
    BuildHall();
  }

  void BuildHall() {
    using namespace engine;
    SceneObject& managers = SceneObject::Create("Managers");
    hub = &managers.AddComponent<GameManager>();
    ReadScreens(DefaultPanels());

    SceneObject& surface = SceneObject::Create("InputSurface");
    surface.AddComponent<Image>();
    input = &surface.AddComponent<EngineExtensions::InputPanel>();
    tapTrigger = &surface.AddComponent<EventTrigger>();

    SceneObject& spawnerObject = SceneObject::Create("Spawner");
    spawnerObject.transform().SetPosition(Vector3(0.f, 3.f, 8.f));
    spawner = &spawnerObject.AddComponent<ElementSpawner>();

    SceneObject& belt = SceneObject::Create("Belt");
    belt.transform().SetPosition(Vector3(30.f, 0.f, 0.f));  // clear of the carrier and the sections
    RigidBody& beltBody = belt.AddComponent<RigidBody>();
    beltBody.isKinematic = true;
    belt.AddComponent<BoxCollider>().size = Vector3(2.f, 0.2f, 20.f);
    ground = &belt.AddComponent<Ground>();
    ground->SetEnabled(false);

    beltStraight = &SceneObject::Create("BeltStraight");
    beltAnimator = &beltStraight->AddComponent<Animator>();
    beltAnimator->SetEnabled(false);

    confetti = &SceneObject::Create("Confetti");
    confetti->SetActive(false);

    SceneObject& carrier = SceneObject::Create("Carrier");
    carrier.transform().SetPosition(Vector3(-5.f, 0.5f, 0.f));
    RigidBody& carrierBody = carrier.AddComponent<RigidBody>();
    carrierBody.useGravity = false;
    carrier.AddComponent<BoxCollider>();
    human = &carrier.AddComponent<Human>();
    human->limits = Vector4(-20.f, 20.f, -20.f, 20.f);

    hub->human = human;
    hub->elementSpawner = spawner;
    hub->confetti = confetti;
    hub->ground = ground;
    hub->beltStraight = beltStraight;
    hub->passengerPrefabs.push_back(&PassengerTemplate("PassengerA"));
  }

  engine::Scene& dormant() { return engine::Assets().templates(); }

  // A panel of the screens document: its object under "Screens" (empty name: a null reference),
  // whether it starts shown, and its type.
  struct PanelEntry {
    std::string name;
    PanelType type;
    bool shown = false;
  };
  static const char* PanelTypeName(PanelType type) {
    static const char* const names[] = {"None", "All", "TapToPlay", "Gameplay", "Win", "Lose", "Tutorial", "Input"};
    return names[static_cast<int>(type)];
  }
  static std::vector<PanelEntry> DefaultPanels() {
    std::vector<PanelEntry> list;
    for (PanelType type : {PanelType::TapToPlay, PanelType::Gameplay, PanelType::Win, PanelType::Lose,
                           PanelType::Tutorial, PanelType::Input})
      list.push_back({"Panel" + std::to_string(static_cast<int>(type)), type, type == PanelType::TapToPlay});
    return list;
  }

  // The screens as a scene file holds them: "Screens" with its UIManager, which names its panels,
  // the fade and the texts by path. Replaces the screens read before. `levelTexts`: false leaves
  // the win and lose texts unset.
  void ReadScreens(const std::vector<PanelEntry>& list, bool levelTexts = true) {
    using engine::Json;
    if (engine::SceneObject* old = engine().scene().Find("Screens")) engine::DestroyImmediate(old);
    auto ref = [](const std::string& path, const char* component) {
      Json r = {{"path", "Screens/" + path}};
      if (component) r["component"] = component;
      return r;
    };
    auto object = [](const std::string& name, bool active, const char* component) {
      Json o = {{"name", name}, {"components", Json::array()}};
      if (!active) o["active"] = false;
      if (component) o["components"].push_back({{"type", component}, {"fields", Json::object()}});
      return o;
    };
    Json children = Json::array(), entries = Json::array();
    for (const PanelEntry& panel : list) {
      const bool named = !panel.name.empty();
      if (named) {
        bool listed = false;
        for (const Json& child : children) listed = listed || child["name"] == panel.name;
        if (!listed) children.push_back(object(panel.name, panel.shown, nullptr));
      }
      entries.push_back({{"panelObject", named ? ref(panel.name, nullptr) : Json(nullptr)},
                         {"panelType", PanelTypeName(panel.type)}});
    }
    children.push_back(object("Fade", true, "Image"));
    for (const char* text : {"WinText", "LoseText", "BagText"}) children.push_back(object(text, true, "Text"));
    Json fields = {{"fadeImage", ref("Fade", "Image")},
                   {"panels", entries},
                   {"winLevelText", levelTexts ? ref("WinText", "Text") : Json(nullptr)},
                   {"loseLevelText", levelTexts ? ref("LoseText", "Text") : Json(nullptr)},
                   {"remainingBagText", ref("BagText", "Text")}};
    Json screens = {{"name", "Screens"},
                    {"components", Json::array({Json{{"type", "UIManager"}, {"fields", fields}}})},
                    {"children", children}};
    engine::ReadSceneDocument(engine().scene(), Json{{"format", "scene"}, {"version", 1}, {"objects", {screens}}},
                              "screens");
    ui = engine().scene().FindObjectOfType<UIManager>();
    auto find = [&](const std::string& name) {
      engine::SceneObject* found = nullptr;
      for (engine::Transform* child : ui->transform().children())
        if (child->sceneObject().name() == name) found = &child->sceneObject();
      return found;
    };
    panels.clear();
    for (const PanelEntry& panel : list)
      if (engine::SceneObject* o = panel.name.empty() ? nullptr : find(panel.name); o && !panels.count(panel.type))
        panels[panel.type] = o;
    fade = find("Fade")->GetComponent<engine::Image>();
    fade->color = engine::Color(0.f, 0.f, 0.f, 1.f);
    winText = find("WinText")->GetComponent<engine::Text>();
    loseText = find("LoseText")->GetComponent<engine::Text>();
    bagText = find("BagText")->GetComponent<engine::Text>();
  }
  // A panel object of the screens by name (shown or not).
  engine::SceneObject& ScreenObject(const std::string& name) {
    for (engine::Transform* child : ui->transform().children())
      if (child->sceneObject().name() == name) return child->sceneObject();
    ADD_FAILURE() << "no screen object " << name;
    return ui->sceneObject();
  }

  // An inactive bag template tagged `tag`, with a body and a box collider.
  Element& BagTemplate(const std::string& tag) {
    auto it = bagTemplates.find(tag);
    if (it != bagTemplates.end()) return *it->second;
    engine::SceneObject& bag = dormant().CreateObject(tag + "Bag");
    bag.SetTag(tag);
    bag.SetActive(false);
    bag.AddComponent<engine::RigidBody>();
    bag.AddComponent<engine::BoxCollider>().size = engine::Vector3(0.5f, 0.5f, 0.5f);
    Element& element = bag.AddComponent<Element>();
    element.color = tag;
    bagTemplates[tag] = &element;
    return element;
  }

  Passenger& PassengerTemplate(const std::string& name) {
    engine::SceneObject& root = dormant().CreateObject(name);
    engine::SceneObject& hand = dormant().CreateObject("Hand", &root.transform());
    hand.transform().SetLocalPosition(engine::Vector3(0.f, 1.f, 0.5f));
    Passenger& passenger = root.AddComponent<Passenger>();
    passenger.handPos = &hand;
    return passenger;
  }

  // A section of `colour` at `position` with its collector trigger on a child, created active (its
  // Awake builds its queue and bags at once).
  Section& AddSection(const std::string& colour, int passengerCount, engine::Vector3 position = {}) {
    using namespace engine;
    SceneObject& object = SceneObject::Create(colour + "Section");
    object.SetActive(false);
    object.SetTag(colour + "Collector");
    object.transform().SetPosition(position);
    SceneObject& area = SceneObject::Create("Area", &object.transform());
    area.SetTag(colour + "Collector");
    BoxCollider& trigger = area.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = Vector3(3.f, 1.f, 3.f);
    SceneObject& stay = SceneObject::Create("Stay", &object.transform());
    stay.transform().SetLocalPosition(Vector3(0.f, 0.f, 4.f));
    Section& section = object.AddComponent<Section>();
    section.passengerCount = passengerCount;
    section.elementPrefab = &BagTemplate(colour);
    section.stayPosition = &stay.transform();
    section.color = colour;
    object.SetActive(true);
    return section;
  }

  engine::Collider& TriggerOf(Section& section) {
    return *section.transform().GetChild(0).sceneObject().GetComponent<engine::Collider>();
  }

  // A bag as the spawner leaves it after its release: shown, listed as free.
  Element& ReleaseBag(const std::string& colour, engine::Vector3 at = engine::Vector3(0.f, 1.f, 0.f)) {
    Element& bag = engine::Instantiate(BagTemplate(colour), at, engine::Quaternion::identity());
    bag.sceneObject().SetActive(true);
    hub->activeElements.push_back(&bag);
    return bag;
  }

  // The carrier bumps into `object` (as a contact callback delivers it).
  void Bump(engine::SceneObject& object) {
    engine::Collision contact;
    contact.sceneObject = &object;
    contact.collider = object.GetComponent<engine::Collider>();
    contact.rigidBody = object.GetComponent<engine::RigidBody>();
    contact.contactCount = 1;
    human->OnCollisionEnter(contact);
  }

  // Puts a released bag of `colour` on the carrier's stack.
  Element& Carry(const std::string& colour) {
    Element& bag = ReleaseBag(colour);
    Bump(bag.sceneObject());
    return bag;
  }

  // This test logs error lines on purpose: said to the engine fixture, on fixtures that check the
  // log for error lines nobody expected.
  template <class Self = HallTest>
  void ExpectErrors() {
    if constexpr (requires(Self & self) { self.ExpectErrorLines(); })
      static_cast<Self&>(*this).ExpectErrorLines();
  }

  void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

  size_t PulseCount(engine::HapticPulse kind) {
    size_t n = 0;
    for (engine::HapticPulse p : RecordHaptics().pulses) n += p == kind;
    return n;
  }
  size_t InfoCount(std::string_view text) {
    size_t n = 0;
    for (const std::string& line : log_.Texts(engine::LogLevel::Info)) n += line == text;
    return n;
  }
  std::vector<PanelType> VisiblePanels() {
    std::vector<PanelType> shown;
    for (auto& [type, object] : panels)
      if (object->activeSelf()) shown.push_back(type);
    return shown;
  }

  GameManager* hub = nullptr;
  UIManager* ui = nullptr;
  Human* human = nullptr;
  ElementSpawner* spawner = nullptr;
  Ground* ground = nullptr;
  engine::SceneObject* beltStraight = nullptr;
  engine::Animator* beltAnimator = nullptr;
  engine::SceneObject* confetti = nullptr;
  EngineExtensions::InputPanel* input = nullptr;
  engine::EventTrigger* tapTrigger = nullptr;
  engine::Image* fade = nullptr;
  engine::Text* winText = nullptr;
  engine::Text* loseText = nullptr;
  engine::Text* bagText = nullptr;
  std::map<PanelType, engine::SceneObject*> panels;
  std::map<std::string, Element*> bagTemplates;
};

}  // namespace gametest
