#pragma once
// A headless engine for the debug tools: the debug types registered, a 1080 x 1920 screen, the
// project's asset store, and the invariant number culture unless a test picks another.

#include <memory>

#include "debug/DebugTypes.h"
#include "engine/core/NumberCulture.h"
#include "engine/core/Screen.h"
#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "support/EngineFixture.h"

namespace debugtest {

class DebugTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    RegisterDebugTypes();
    savedWidth_ = engine::Screen::width();
    savedHeight_ = engine::Screen::height();
    engine::Screen::SetSize(1080, 1920);
    EngineTest::SetUp();
    if (installAssets_) store_ = &engine().AddSubsystem<engine::AssetStore>(BELTWAY_ASSETS_DIR);
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::Screen::SetSize(savedWidth_, savedHeight_);
  }

  // A click at a GUI point (top-left origin, y down), seen by the next frame's GUI pass.
  static void Click(float guiX, float guiY) {
    const engine::Vector2 screen(guiX, 1920.f - guiY);
    engine::Input::PushPointerDown(0, screen);
    engine::Input::PushPointerUp(0, screen);
  }

  bool installAssets_ = true;
  engine::AssetStore* store_ = nullptr;

 private:
  engine::ScopedNumberCulture culture_{engine::NumberCulture::Invariant()};
  int savedWidth_ = 1080, savedHeight_ = 1920;
};

}  // namespace debugtest
