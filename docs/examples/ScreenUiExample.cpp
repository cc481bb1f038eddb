// docs/ui.md: a screen canvas with a button, clicked through the event system.

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "GuideTest.h"

namespace {

using ScreenUiGuide = GuideTest;

// [example]
TEST_F(ScreenUiGuide, AButtonHearsATap) {
  engine::Screen::SetSize(1080, 1920);  // headless: the screen is what we say it is
  engine::EngineOptions options;
  options.persistSettings = false;
  engine::Engine engine(options);
  engine.AddSubsystem<engine::EventSystem>();  // turns pointer input into clicks, drags, ...

  // A root canvas: one canvas unit per pixel, origin at the bottom-left corner.
  engine::SceneObject& canvas = engine::SceneObject::Create("Canvas");
  canvas.AddComponent<engine::RectTransform>();
  canvas.AddComponent<engine::Canvas>();

  // A 400 x 200 button centred at the bottom of the screen, 100 px up.
  engine::SceneObject& play = engine::SceneObject::Create("Play", &canvas.transform());
  auto& rect = play.AddComponent<engine::RectTransform>();
  rect.anchorMin = rect.anchorMax = {0.5f, 0.f};
  rect.pivot = {0.5f, 0.f};
  rect.anchoredPosition = {0.f, 100.f};
  rect.sizeDelta = {400.f, 200.f};
  play.AddComponent<engine::Image>();  // the button's pointer target
  auto& button = play.AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick.AddListener([&clicks] { ++clicks; });

  // A tap (down and up at one place, screen pixels) inside the button, then one beside it.
  for (engine::Vector2 at : {engine::Vector2(540.f, 200.f), engine::Vector2(100.f, 200.f)}) {
    engine::Input::PushPointerDown(0, at);
    engine::Input::PushPointerUp(0, at);
    engine.Step(1.f / 60.f);  // events are dispatched at the start of the frame
  }
  EXPECT_EQ(clicks, 1);
}
// [end]

}  // namespace
