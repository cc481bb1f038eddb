// Temporary files left by an atomic replace that was cut short (a crash, a kill) are removed by the
// next replace of the same file; nothing else in the folder is touched.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/Files.h"
#include "engine/core/Settings.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::files::ReadAll;
using engine::files::WriteAtomically;

// A process id no process has now.
long DeadPid() {
  for (long pid = 4000000; pid > 1000; --pid)
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return pid;
  return -1;
}

TEST(AtomicReplace, StaleTemporariesOfTheFileAreRemovedOnTheNextReplace) {
  testsupport::TempFolder folder;
  const fs::path file = folder.path() / "data.json";
  const long dead = DeadPid();
  ASSERT_GT(dead, 0);
  const std::string stale[] = {
      "data.json.tmp" + std::to_string(dead) + "-0",
      "data.json.tmp" + std::to_string(dead) + "-123",
      "data.json.tmp" + std::to_string(::getpid()) + "-4000",  // ours, from a pid now reused by us
  };
  const std::string kept[] = {
      "data.json.tmp" + std::to_string(::getppid()) + "-1",  // a live process may be writing it
      "data.json.tmp", "data.json.tmp12-", "data.json.tmp-1", "data.json.tmpx1-1", "data.json.tmp1-2x",
      "data.json.tmp 1-2", "other.json.tmp" + std::to_string(dead) + "-0", "data.json.bak", "notes.txt",
  };
  for (const std::string& name : stale) WriteAtomically(folder.path() / name, "half a record");
  for (const std::string& name : kept) WriteAtomically(folder.path() / name, "keep");
  fs::create_directory(folder.path() / ("data.json.tmp" + std::to_string(dead) + "-9"));  // not a file

  WriteAtomically(file, "{}");
  EXPECT_EQ(ReadAll(file), "{}");
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadAll(folder.path() / name), "keep") << name;
  EXPECT_TRUE(fs::is_directory(folder.path() / ("data.json.tmp" + std::to_string(dead) + "-9")));
}

// Settings clean up at start, before any change is made.
TEST(AtomicReplace, StaleTemporariesOfTheSettingsAreRemovedAtStart) {
  testsupport::TempFolder folder;
  const fs::path stale = folder.path() / ("settings.json.tmp" + std::to_string(DeadPid()) + "-7");
  WriteAtomically(folder.path() / "settings.json", R"({"version": 1, "values": {}})");
  WriteAtomically(stale, "half");
  engine::Settings settings(folder.path() / "settings.json");
  EXPECT_FALSE(fs::exists(stale));
}

}  // namespace
