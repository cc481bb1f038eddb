#pragma once
// A fresh headless engine per test: fixed random seed, a temporary data folder, quiet log.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace testsupport {

// A temporary folder removed when the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("beltway-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(); }
  void TearDown() override { engine_.reset(); }

  void StartEngine() {
    engine_.reset();
    engine::EngineOptions options;
    options.dataFolder = data_.path();
    options.randomSeed = 12345;
    engine_ = std::make_unique<engine::Engine>(options);
  }
  void RestartEngine() { StartEngine(); }

  engine::Engine& engine() { return *engine_; }
  void Frames(int count, float dt = 1.f / 60.f) {
    for (int i = 0; i < count; ++i) engine_->Step(dt);
  }

  TempFolder data_;
  engine::LogCapture log_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testsupport
