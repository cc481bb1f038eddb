// Memory that runs out while the game's scene and its level are built: the load says so and the
// half scene is unloaded; and the engine's teardown never throws.
// The heap is limited by the test itself (this binary's operator new), not by exhausting the
// machine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "support/GameSceneFixture.h"
#include "game/flow/LevelCheck.h"

namespace {

// Allocation number `failFrom` and the `failCount` after it fail (counted from the last Arm);
// -1: no limit. A failure lets go after its count, as memory does once an unwinding build has
// freed what it held.
std::atomic<long long> allocations{0}, failFrom{-1}, failCount{0};

void Arm(long long from, long long count) {
  allocations = 0;
  failCount = count;
  failFrom = from;
}
void Disarm() { failFrom = -1; }

void* Allocate(std::size_t size) {
  const long long from = failFrom.load(std::memory_order_relaxed);
  if (from >= 0) {
    const long long n = allocations.fetch_add(1, std::memory_order_relaxed);
    if (n >= from && n < from + failCount.load(std::memory_order_relaxed)) throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too, so that every plain allocation meets its own release (the sanitizer
// checks that pairing).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace gametest {
namespace {

class LevelLoadMemoryTest : public GameSceneTest {
 protected:
  void TearDown() override {
    Disarm();
    GameSceneTest::TearDown();
  }
};

// One allocation fails at cut points across the whole load (as when one large request cannot be
// met): each load ends with no scene, one line saying memory ran out, and the start-up check
// refusing it; the next load with memory to spare plays.
TEST_F(LevelLoadMemoryTest, OutOfMemoryDuringTheBuildIsReportedAndTheHalfSceneUnloaded) {
  ExpectErrorLines();
  Load(0);  // the templates are read and kept: every load after this one builds from them
  Arm(1LL << 60, 0);  // counts without failing
  engine().LoadSceneNow(0);
  const long long total = allocations.load();
  Disarm();
  ASSERT_GT(total, 100);
  ASSERT_TRUE(engine().scene().FindObjectOfType<LevelManager>()->currentLevel);

  for (int k = 1; k < 20; ++k) {
    const long long at = total * k / 20;
    SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(total) + " fails");
    log_.Clear();
    Arm(at, 1);
    ASSERT_NO_THROW(engine().LoadSceneNow(0));
    Disarm();
    EXPECT_TRUE(engine().lastLoadRanOutOfMemory());
    EXPECT_EQ(engine().scene().objectCount(), 0u) << "nothing of the half-built scene stays";
    const std::vector<std::string> errors = log_.Texts(engine::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "Scene 'Game' could not be built: out of memory; it was unloaded");
    const LevelCheckResult check = CheckGameScene(engine().scene(), "scenes/Game.json");
    ASSERT_FALSE(check.ok);
    EXPECT_NE(check.problems.front().find("memory ran out"), std::string::npos) << check.problems.front();
  }
  Load(0);
  EXPECT_FALSE(engine().lastLoadRanOutOfMemory());
  EXPECT_TRUE(engine().scene().FindObjectOfType<LevelManager>()->currentLevel);
  EXPECT_TRUE(CheckGameScene(engine().scene(), "scenes/Game.json").ok);
}

// The engine's teardown saves the stored settings; a save that fails (the data folder replaced by
// a file) is skipped, not thrown out of the destructor, where it would end the process.
TEST_F(LevelLoadMemoryTest, TeardownNeverThrowsWhenTheSettingsCannotBeSaved) {
  ExpectErrorLines();
  Load(0);
  Frames(10);
  engine::Settings::Stored().SetInt("Probe", 7);
  std::filesystem::remove_all(data_.path());
  { std::ofstream(data_.path()) << "not a folder"; }
  EXPECT_NO_THROW(engine_.reset());
  std::filesystem::remove(data_.path());
}

}  // namespace
}  // namespace gametest
