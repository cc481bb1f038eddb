// The log from several threads at once: every line reaches the capture whole, and each thread's
// lines keep their order (the thread sanitizer preset runs this).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace {

TEST(LogThreads, LinesFromManyThreadsArriveWholeAndInOrder) {
  engine::LogCapture capture;
  constexpr int kThreads = 4, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) engine::Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& thread : threads) thread.join();

  const std::vector<std::string> texts = capture.Texts();
  ASSERT_EQ(texts.size(), static_cast<size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const std::string& text : texts) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "thread %d line %d", &t, &i), 2) << text;
    ASSERT_TRUE(t >= 0 && t < kThreads) << text;
    EXPECT_EQ(i, next[static_cast<size_t>(t)]++) << text;
  }
}

}  // namespace
