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

struct UIManagerTestAccess {
  static void Set(UIManager& ui, engine::Image* fade, std::vector<Panel> panels, engine::Text* win,
                  engine::Text* lose, engine::Text* remaining) {
    ui.fadeImage = fade;
    ui.panels = std::move(panels);
    ui.winLevelText = win;
    ui.loseLevelText = lose;
    ui.remainingBagText = remaining;
  }
};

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
    ui = &managers.AddComponent<UIManager>();

    std::vector<Panel> list;
    for (PanelType type : {PanelType::TapToPlay, PanelType::Gameplay, PanelType::Win, PanelType::Lose,
                           PanelType::Tutorial, PanelType::Input}) {
      SceneObject& panel = SceneObject::Create("Panel" + std::to_string(static_cast<int>(type)));
      panel.SetActive(type == PanelType::TapToPlay);
      panels[type] = &panel;
      list.push_back(Panel{&panel, type});
    }
    SceneObject& fadeObject = SceneObject::Create("Fade");
    fade = &fadeObject.AddComponent<Image>();
    fade->color = Color(0.f, 0.f, 0.f, 1.f);
    winText = &SceneObject::Create("WinText").AddComponent<Text>();
    loseText = &SceneObject::Create("LoseText").AddComponent<Text>();
    bagText = &SceneObject::Create("BagText").AddComponent<Text>();
    UIManagerTestAccess::Set(*ui, fade, list, winText, loseText, bagText);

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
