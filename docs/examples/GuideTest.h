#pragma once
// The fixture of the guides' examples: each makes its own engine, as a game does, and fails on any
// error line logged while it ran (an example that only works with an error in the log has rotted).

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

class GuideTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::string unexpected;
    for (const std::string& text : errors_.Texts(engine::LogLevel::Error)) unexpected += "\n  " + text;
    if (!unexpected.empty()) ADD_FAILURE() << "the example logged error lines:" << unexpected;
  }

 private:
  engine::LogCapture errors_;
};
