#pragma once
// The real game scene, headless: the assets folder of the project, the game's types, the scene
// asset "scenes/Game" at build index 0, an event system for taps, a 1080 x 1920 screen, recording
// haptics and analytics. Every object, template and level comes from the files the game ships.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelObject.h"
#include "game/hall/Element.h"
#include "game/hall/ElementSpawner.h"
#include "game/hall/Ground.h"
#include "game/hall/Passenger.h"
#include "game/hall/Section.h"
#include "game/screens/UIManager.h"
#include "support/EngineFixture.h"

namespace gametest {

class GameSceneTest : public testsupport::RecordingEngineTest {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override {
    savedWidth_ = engine::Screen::width();
    savedHeight_ = engine::Screen::height();
    engine::Screen::SetSize(1080, 1920);
    RecordingEngineTest::SetUp();
    RegisterGameTypes();
    engine().AddSubsystem<engine::AssetStore>(BELTWAY_ASSETS_DIR);
    engine().AddSubsystem<engine::EventSystem>();
    ASSERT_EQ(engine::RegisterSceneAsset(engine(), "scenes/Game"), 0);
  }
  void TearDown() override {
    RecordingEngineTest::TearDown();
    engine::Screen::SetSize(savedWidth_, savedHeight_);
  }

  // Loads the game at the stored level number `stored` (kept as it is when absent; given, it also
  // forgets an earlier win, as the command line's level does).
  void Load(int stored = -1) {
    if (stored >= 0) {
      engine::Settings::Stored().SetInt(LevelManager::PrefsLevelKey, stored);
      engine::Settings::Stored().DeleteKey(LevelManager::PrefsLevelWonKey);
    }
    engine().LoadSceneNow(0);
    ASSERT_NE(engine().scene().FindObjectOfType<GameManager>(), nullptr) << "the scene did not load";
  }

  GameManager& hub() { return GameManager::Instance(); }
  LevelManager& levels() { return LevelManager::Instance(); }
  UIManager& ui() { return UIManager::Instance(); }
  Human& carrier() { return *hub().human; }

  // The object at `path` from a root of the scene ("Canvas/WinPanel/WinLevelText"), shown or not.
  engine::SceneObject& ObjectAt(std::string_view path) {
    const size_t slash = path.find('/');
    engine::SceneObject* at = engine().scene().Find(path.substr(0, slash));
    for (size_t from = slash; at && from != std::string_view::npos;) {
      const size_t to = path.find('/', from + 1);
      const std::string_view name = path.substr(from + 1, to == std::string_view::npos ? to : to - from - 1);
      engine::SceneObject* next = nullptr;
      for (engine::Transform* child : at->transform().children())
        if (child->sceneObject().name() == name) next = &child->sceneObject();
      at = next;
      from = to;
    }
    if (!at) throw std::runtime_error("the scene holds no " + std::string(path));
    return *at;
  }
  // The screens' texts and the fade where the scene puts them.
  engine::Text& WinLevelText() { return *ObjectAt("Canvas/WinPanel/WinLevelText").GetComponent<engine::Text>(); }
  engine::Text& LoseReasonText() { return *ObjectAt("Canvas/LosePanel/LoseReasonText").GetComponent<engine::Text>(); }
  engine::Text& RemainingBagText() {
    return *ObjectAt("Canvas/GameplayPanel/BagCounter/RemainingBagText").GetComponent<engine::Text>();
  }
  engine::Image& FadeImage() { return *ObjectAt("Canvas/Fade").GetComponent<engine::Image>(); }
  ElementSpawner& spawner() { return *hub().elementSpawner; }
  Ground& belt() { return *hub().ground; }

  // This test logs error lines on purpose: said to the engine fixture, on fixtures that check the
  // log for error lines nobody expected.
  template <class Self = GameSceneTest>
  void ExpectErrors() {
    if constexpr (requires(Self & self) { self.ExpectErrorLines(); })
      static_cast<Self&>(*this).ExpectErrorLines();
  }

  void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
  // A finger down and up at the middle of the screen, in one frame.
  void Tap() {
    engine::Input::PushPointerDown(0, engine::Vector2(540.f, 960.f));
    engine::Input::PushPointerUp(0, engine::Vector2(540.f, 960.f));
    Frames(1);
  }
  // Waits for the fade to reveal the level, then taps to play.
  void TapToPlay() {
    Seconds(0.6f);
    Tap();
  }

  std::vector<PanelType> VisiblePanels() {
    std::vector<PanelType> shown;
    for (const Panel& panel : ui().panelList())
      if (panel.panelObject && panel.panelObject->activeSelf()) shown.push_back(panel.panelType);
    std::sort(shown.begin(), shown.end());
    return shown;
  }

  // Takes a waiting bag of `colour` out of the release order and puts it in the hall, free, as
  // the spawner would.
  Element& FreeBag(const std::string& colour) {
    auto& waiting = hub().elements;
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
      if (!(*it)->sceneObject().CompareTag(colour)) continue;
      Element& bag = **it;
      waiting.erase(it);
      bag.sceneObject().SetActive(true);
      hub().activeElements.push_back(&bag);
      return bag;
    }
    ADD_FAILURE() << "no waiting " << colour << " bag";
    throw std::runtime_error("no bag");
  }
  // The carrier's contact callback for a bump into `bag`.
  void Bump(Element& bag) {
    engine::Collision contact;
    contact.sceneObject = &bag.sceneObject();
    contact.collider = bag.col;
    contact.rigidBody = bag.rb;
    contact.contactCount = 1;
    carrier().OnCollisionEnter(contact);
  }
  // Puts the carrier inside the collector area of `section`; the physics step reports the entry.
  void StepInto(Section& section) {
    engine::Transform& area = section.transform().GetChild(0);
    carrier().transform().SetPosition(area.position());
    Frames(2);
  }
  void StepOutOf(Section& section) {
    carrier().transform().SetPosition(section.transform().position() + engine::Vector3(0.f, 0.f, -8.f));
    Frames(2);
  }

  size_t InfoCount(std::string_view text) {
    size_t n = 0;
    for (const std::string& line : log_.Texts(engine::LogLevel::Info)) n += line == text;
    return n;
  }
  size_t Finished() {
    size_t n = 0;
    for (const auto& e : RecordAnalytics().events) n += e.kind == engine::AnalyticsEvent::Kind::GameFinished;
    return n;
  }

 private:
  int savedWidth_ = 1080, savedHeight_ = 1920;
};

}  // namespace gametest
