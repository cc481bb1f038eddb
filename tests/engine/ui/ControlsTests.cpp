/*
 * Drives a button and a slider with pointer input and direct calls, then checks what their events
 * reported. The base fixture makes a canvas for each test; the slider fixture adds a slider 400
 * wide with the range 0 to 2, whose listener appends every reported value to a list. Tests compare
 * that list and the stored value with what they expect.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class ControlsTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = &MakeCanvas();
  }
  SceneObject* canvas = nullptr;
};

TEST_F(ControlsTest, ButtonClicksOnLeftPressAndReleaseWhileInteractable) {
  Image& image = MakeImage("Button", *canvas, {0, 0, 200, 100});
  auto& button = image.sceneObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  Tap({50, 50});
  EXPECT_EQ(clicks, 1);
  Tap({50, 50}, Input::kMouseRight);
  EXPECT_EQ(clicks, 1);
  button.interactable = false;
  Tap({50, 50});
  EXPECT_EQ(clicks, 1);
  button.interactable = true;
  // Interactable is switched back on first, so only the disabled component can be what stops this
  // tap.
  button.SetEnabled(false);
  Tap({50, 50});
  EXPECT_EQ(clicks, 1);
}

class SliderTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    RectTransform& rt = MakeElement("Slider", *canvas, {100, 0, 400, 50});
    rt.sceneObject().AddComponent<Image>();
    slider = &rt.sceneObject().AddComponent<Slider>();
    slider->minValue = 0.f;
    slider->maxValue = 2.f;
    slider->onValueChanged.AddListener(listener);
  }
  Slider* slider = nullptr;
  std::vector<float> changes;
  // Kept as a field so that a test can pass the same delegate to RemoveListener and AddListener.
  Delegate<void(float)> listener{[this](float v) { changes.push_back(v); }};
};

struct SetCase {
  float set;
  float stored;
  bool raised;
};

TEST_F(SliderTest, SetValueClampsAndRaisesOnlyOnChange) {
  // The cases run in order on one slider, each starting from the value the last one left. Setting
  // 2.5 clamps to 2, which 5 has already stored, so no change is raised.
  const SetCase cases[] = {{1.f, 1.f, true}, {1.f, 1.f, false}, {5.f, 2.f, true}, {2.5f, 2.f, false}, {-1.f, 0.f, true}};
  for (const SetCase& c : cases) {
    changes.clear();
    slider->SetValue(c.set);
    EXPECT_EQ(slider->value, c.stored) << "set " << c.set;
    EXPECT_EQ(changes, c.raised ? std::vector<float>{c.stored} : std::vector<float>{}) << "set " << c.set;
  }
  slider->wholeNumbers = true;
  slider->SetValue(1.4f);
  EXPECT_EQ(slider->value, 1.f);
}

TEST_F(SliderTest, RemovedListenerHearsNothingAndSilentSetRaisesNothing) {
  slider->onValueChanged.RemoveListener(listener);
  slider->SetValue(1.f);
  slider->onValueChanged.AddListener(listener);
  // The listener is attached again and 0.5 differs from the stored 1, so a notification here would
  // show up in the list.
  slider->SetValueWithoutNotify(0.5f);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(slider->value, 0.5f);
}

TEST_F(SliderTest, PointerSetsTheValueAlongTheRectOnlyWhileInteractable) {
  // The slider spans x 100 to 500, so 200 gives (200 - 100) / 400 = 0.25 of the range 0 to 2,
  // which is 0.5.
  Input::PushPointerDown(0, {200, 25});  // a quarter of the way
  Frames(1);
  EXPECT_FLOAT_EQ(slider->value, 0.5f);
  Input::PushPointerMove(0, {700, 25});  // dragged past the end
  Input::PushPointerUp(0, {700, 25});
  Frames(1);
  EXPECT_FLOAT_EQ(slider->value, 2.f);
  EXPECT_EQ(changes, (std::vector<float>{0.5f, 2.f}));

  slider->interactable = false;
  // This is the left end, which would set 0 if the press were accepted.
  Tap({100, 25});
  EXPECT_FLOAT_EQ(slider->value, 2.f);
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
  RectTransform& fill = MakeElement("Fill", slider->sceneObject(), {0, 0, 0, 0});
  RectTransform& handle = MakeElement("Handle", slider->sceneObject(), {0, 0, 0, 0});
  slider->fillRect = &fill;
  slider->handleRect = &handle;
  slider->SetValue(0.5f);
  // A value of 0.5 in 0 to 2 is a fraction of 0.25. The fill moves only its right anchor, while
  // the handle puts both anchors on that point.
  EXPECT_EQ(fill.anchorMax.x, 0.25f);
  EXPECT_EQ(handle.anchorMin.x, 0.25f);
  EXPECT_EQ(handle.anchorMax.x, 0.25f);
}

}  // namespace
