#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/core/Files.h"
#include "support/EngineFixture.h"

namespace {

TEST(FilesReadAll, ReadsBytesAndRefusesWhatIsNotAReadableFile) {
  testsupport::TempFolder folder;
  const auto file = folder.path() / "bytes.bin";
  const std::string bytes("a\0b\xff", 4);
  std::ofstream(file, std::ios::binary) << bytes;
  EXPECT_EQ(engine::files::ReadAll(file), bytes);

  // A folder opens like a file but every read fails; that must not pass for an empty file.
  EXPECT_THROW(engine::files::ReadAll(folder.path()), std::runtime_error);
  EXPECT_THROW(engine::files::ReadAll(folder.path() / "absent"), std::runtime_error);
}

}  // namespace
