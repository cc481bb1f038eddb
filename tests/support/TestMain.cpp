// Shared gtest entry point: the engine's log stays quiet on stderr unless a test fails to capture it.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::Log::SetEchoToStderr(false);
  return RUN_ALL_TESTS();
}
