#pragma once
// A headless engine with an event system, a 1080 x 1920 screen and helpers to build screen UI and
// drive the pointer. The screen size is restored after each test.

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace testsupport {

// Records every pointer event it receives as "<object>.<event>", into a list shared by the test.
class PointerRecorder : public engine::Component,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler,
                        public engine::IDragHandler {
 public:
  std::vector<std::string>* log = nullptr;
  std::vector<engine::PointerEventData> records;  // copies, in order

  void OnPointerEnter(engine::PointerEventData& e) override { Add("enter", e); }
  void OnPointerExit(engine::PointerEventData& e) override { Add("exit", e); }
  void OnPointerDown(engine::PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(engine::PointerEventData& e) override { Add("up", e); }
  void OnPointerClick(engine::PointerEventData& e) override { Add("click", e); }
  void OnDrag(engine::PointerEventData& e) override { Add("drag", e); }

 private:
  void Add(const char* what, engine::PointerEventData& e) {
    if (log) log->push_back(name() + "." + what);
    records.push_back(e);
  }
};

class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    savedWidth_ = engine::Screen::width();
    savedHeight_ = engine::Screen::height();
    engine::Screen::SetSize(1080, 1920);
    EngineTest::SetUp();
    events_ = &engine().AddSubsystem<engine::EventSystem>();
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::Screen::SetSize(savedWidth_, savedHeight_);
  }

  // A root canvas at constant pixel size (one canvas unit per pixel).
  engine::SceneObject& MakeCanvas(const std::string& name = "Canvas") {
    engine::SceneObject& o = engine::SceneObject::Create(name);
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::Canvas>();
    return o;
  }
  // An element pinned to its parent's bottom-left corner, covering `r` (canvas units from there).
  engine::RectTransform& MakeElement(const std::string& name, engine::SceneObject& parent, engine::Rect r) {
    engine::SceneObject& o = engine::SceneObject::Create(name, &parent.transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = engine::Vector2::zero();
    rt.anchoredPosition = r.position();
    rt.sizeDelta = r.size();
    return rt;
  }
  engine::Image& MakeImage(const std::string& name, engine::SceneObject& parent, engine::Rect r) {
    return MakeElement(name, parent, r).sceneObject().AddComponent<engine::Image>();
  }
  PointerRecorder& Record(engine::Component& on) {
    auto& rec = on.sceneObject().AddComponent<PointerRecorder>();
    rec.log = &log;
    return rec;
  }

  void Tap(engine::Vector2 p, int id = 0) {
    engine::Input::PushPointerDown(id, p);
    engine::Input::PushPointerUp(id, p);
    Frames(1);
  }

  engine::EventSystem* events_ = nullptr;
  std::vector<std::string> log;

 private:
  int savedWidth_ = 1080, savedHeight_ = 1920;
};

}  // namespace testsupport
