/*
 * Builds the shared state of a fuzz run on first use and keeps it in function-local statics, so
 * the many inputs of one process pay for it once. Engine() calls Scratch() while it builds, so the
 * folder is complete before the engine and is destroyed after it. Setup and file errors that are
 * checked here end in Fail.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/scene/Engine.h"
#include "game/GameTypes.h"
#include "game/hall/Passenger.h"

namespace fuzzsupport {

namespace {

struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = ".";
    path = base / ("beltway-fuzz-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id left behind; the next call overwrites `ec`,
    // so only the creation decides failure.
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path, ec);
    if (ec) Fail("cannot make the scratch folder " + path.string() + ": " + ec.message());
  }
  ~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::filesystem::path& Scratch() {
  static ScratchFolder folder;
  return folder.path;
}

engine::Engine& Engine() {
  static std::unique_ptr<engine::Engine> engine = [] {
    const char* echo = std::getenv("BELTWAY_FUZZ_LOG");
    // Only the first character counts: unset, empty or "0" leaves the echo off.
    engine::Log::SetEchoToStderr(echo && *echo == '1');
    RegisterGameTypes();
    engine::EngineOptions options;
    options.dataFolder = Scratch() / "data";
    options.randomSeed = 1;
    options.persistSettings = false;
    std::filesystem::create_directories(options.dataFolder);
    return std::make_unique<engine::Engine>(options);
  }();
  return *engine;
}

const std::filesystem::path& AssetsCopy() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path copy = Scratch() / "assets";
    // Copying throws on a file that already exists, so this relies on Scratch() starting empty and
    // on running once.
    std::filesystem::copy(BELTWAY_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
    return copy;
  }();
  return folder;
}

const std::vector<engine::Ref<Passenger>>& PassengerTemplates() {
  // Must precede `passengers`, whose initializer loads through it.
  static engine::AssetStore& store = Engine().AddSubsystem<engine::AssetStore>(BELTWAY_ASSETS_DIR);
  static const std::vector<engine::Ref<Passenger>> passengers = [] {
    std::vector<engine::Ref<Passenger>> list;
    for (const char* name : {"templates/PassengerHat", "templates/PassengerStout", "templates/PassengerTall"}) {
      Passenger* passenger = store.LoadTemplate<Passenger>(name);
      if (!passenger) Fail(std::string("the passenger template ") + name + " does not load");
      list.emplace_back(passenger);
    }
    return list;
  }();
  return passengers;
}

void ResetFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  if (ec) Fail("cannot make " + folder.string() + ": " + ec.message());
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One test covers both steps: after a failed open the write does nothing and the stream stays
  // failed.
  if (!out) Fail("cannot write " + path.string());
}

int CountEntries(const std::filesystem::path& folder) {
  int count = 0;
  std::error_code ec;
  // Counts direct entries only, so a record with a temporary file beside it gives 2; a missing
  // folder gives 0.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++count;
  return count;
}

void Fail(std::string_view what) {
  // The precision bounds the read, as a string_view need not end in a null.
  std::fprintf(stderr, "fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzzsupport
