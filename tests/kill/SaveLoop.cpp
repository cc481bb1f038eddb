// The process the kill test kills: saves version after version of one kind of stored data, and
// after each save that returned writes the version's number on its own line to stdout.
//
//   kill_save_loop settings|json|binary FOLDER FIRST [COUNT]
//
// Saves versions FIRST, FIRST + 1, ... (COUNT of them, else until killed) into FOLDER: the stored
// settings file settings.json, or the JSON or binary saver's file (data.json, data.bin) with FOLDER
// as the data folder. Exit code 0 after COUNT saves, 1 when a save fails, 2 on a bad command line.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/core/Settings.h"
#include "engine/scene/Engine.h"
#include "kill/KillRecord.h"
#include "toolkit/persistence/BinarySaver.h"
#include "toolkit/persistence/JsonSaver.h"

namespace {

using namespace killtest;

void Acknowledge(int version) {
  const std::string line = std::to_string(version) + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::exit(1);
}

template <class Save>
int Loop(int first, long count, Save save) {
  for (long i = 0; count < 0 || i < count; ++i) {
    const int version = first + static_cast<int>(i);
    save(version);
    Acknowledge(version);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s settings|json|binary FOLDER FIRST [COUNT]\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  const std::filesystem::path folder = argv[2];
  const int first = std::atoi(argv[3]);
  const long count = argc == 5 ? std::atol(argv[4]) : -1;
  try {
    if (kind == "settings") {
      engine::Settings settings(folder / "settings.json");
      return Loop(first, count, [&](int version) {
        settings.SetInt(kVersionKey, version);
        settings.SetString(kPayloadKey, Payload(version));
        settings.SetFloat(kHalfKey, static_cast<float>(version) / 2.f);
        settings.Save();
        if (settings.dirty()) throw std::runtime_error("the settings were not written");
      });
    }
    engine::EngineOptions options;
    options.dataFolder = folder;
    options.persistSettings = false;
    engine::Engine engine(options);
    if (kind == "json") {
      EngineExtensions::JsonSaver<KillRecord> saver;
      return Loop(first, count, [&](int version) { saver.Save(RecordOf(version)); });
    }
    if (kind == "binary") {
      EngineExtensions::BinarySaver<KillRecord> saver;
      return Loop(first, count, [&](int version) { saver.Save(RecordOf(version)); });
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kill_save_loop: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "kill_save_loop: unknown kind '%s'\n", kind.c_str());
  return 2;
}
