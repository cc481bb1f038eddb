#pragma once
// The game scene as the app plays it, headless: the game's and the debug tools' types, the scene
// "scenes/Game" registered with or without the debug tools, an event system, a 1080 x 1920
// screen, recording haptics and analytics. `assetsFolder` may point at a copy of the assets.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Screen.h"
#include "engine/data/AssetStore.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/GameManager.h"
#include "gamedebug/GameDebugTypes.h"
#include "gamedebug/GameScene.h"
#include "support/EngineFixture.h"

namespace gamedebugtest {

class GameDebugTest : public testsupport::RecordingEngineTest {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override {
    savedWidth_ = engine::Screen::width();
    savedHeight_ = engine::Screen::height();
    engine::Screen::SetSize(1080, 1920);
    RecordingEngineTest::SetUp();
    RegisterGameDebugTypes();
  }
  void TearDown() override {
    RecordingEngineTest::TearDown();
    engine::Screen::SetSize(savedWidth_, savedHeight_);
  }

  // Installs the asset store and the event system, registers the game scene and loads it.
  void Load(bool debugTools = true, const std::filesystem::path& assetsFolder = BELTWAY_ASSETS_DIR) {
    engine().AddSubsystem<engine::AssetStore>(assetsFolder);
    engine().AddSubsystem<engine::EventSystem>();
    ASSERT_EQ(RegisterGameScene(engine(), "scenes/Game", debugTools), 0);
    engine().LoadSceneNow(0);
    ASSERT_NE(engine().scene().FindObjectOfType<GameManager>(), nullptr) << "the scene did not load";
  }

  void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

 private:
  int savedWidth_ = 0, savedHeight_ = 0;
};

}  // namespace gamedebugtest
