#pragma once
// What the fuzz targets share: one headless engine for the whole run, a scratch folder that goes
// when the process ends, and the way a target says it found a fault.
//
// Each target defines LLVMFuzzerTestOneInput. Built with clang under the `fuzz` preset it links
// libFuzzer; in every other build it links Replay.cpp instead, whose main feeds it each file of
// the target's corpus (the CTest entries fuzz.replay.<target>). A target answers 0 for input the
// code refused cleanly and aborts (Fail) when the code broke its contract, so a replay fails and
// libFuzzer keeps the input as a crash.
// Log lines are dropped (BELTWAY_FUZZ_LOG=1 echoes them to stderr, to see why an input was refused).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"

namespace engine {
class Engine;
}
class Passenger;

namespace fuzzsupport {

// The engine every input runs on: created at the first call with the game's types registered, its
// data folder inside Scratch()/data, settings in memory only.
engine::Engine& Engine();

// A folder of this process only, removed (with what is in it) when the process ends.
const std::filesystem::path& Scratch();

// A copy of the game's assets folder, Scratch()/assets, made at the first call: the level targets
// write their input into it.
const std::filesystem::path& AssetsCopy();

// The passenger templates as the game's hub lists them, loaded once from the real assets through
// an asset store of Engine().
const std::vector<engine::Ref<Passenger>>& PassengerTemplates();

// Empties `folder` (creating it when missing).
void ResetFolder(const std::filesystem::path& folder);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The number of entries in `folder`.
int CountEntries(const std::filesystem::path& folder);

// Prints "fuzz: <what>" and aborts.
[[noreturn]] void Fail(std::string_view what);

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzsupport

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
