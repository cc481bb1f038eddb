#pragma once
// The record type of the record fuzz targets (json_record, binary_record) and the check both make:
// a file that loads must save, and the saved file must load to the same record.

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "fuzz/FuzzSupport.h"
#include "toolkit/persistence/IData.h"

namespace fuzzsupport {

struct FuzzBest {
  int level = 0;
  float time = 0.f;
  DATA_RECORD_FIELDS(FuzzBest, level, time)
};

// One field of each kind a record may hold.
struct FuzzRecord : EngineExtensions::IData {
  int level = 0;
  std::uint8_t lives = 3;
  std::uint32_t coins = 0;
  std::int64_t score = 0;
  float volume = 0.5f;
  double precise = 0.0;
  bool sound = true;
  std::string name;
  std::vector<int> unlocked;
  std::array<float, 3> position{};
  std::vector<std::string> tags;
  FuzzBest best;
  std::vector<FuzzBest> history;

  void Init() override { level = 1; }
  DATA_RECORD_FIELDS(FuzzRecord, level, lives, coins, score, volume, precise, sound, name, unlocked, position,
                     tags, best, history)
};

// The record as CBOR: two records are the same when these bytes are (NaN included).
inline std::vector<std::uint8_t> Bytes(const FuzzRecord& record) { return nlohmann::json::to_cbor(nlohmann::json(record)); }

// Loads `bytes` as the saver's file; when that works, saves the record and loads it back.
template <class Saver>
void CheckRecordFile(std::string_view bytes, const char* fileName) {
  Engine();
  const std::filesystem::path folder = engine::Application::persistentDataPath();
  ResetFolder(folder);
  WriteFile(folder / fileName, bytes);
  Saver saver;
  FuzzRecord record;
  try {
    record = saver.Load();
  } catch (const std::exception&) {
    return;  // refused, with its error line
  }
  try {
    saver.Save(record);
  } catch (const std::exception& e) {
    Fail(std::string("a record that loaded cannot be saved: ") + e.what());
  }
  FuzzRecord again;
  try {
    again = saver.Load();
  } catch (const std::exception& e) {
    Fail(std::string("a saved record does not load: ") + e.what());
  }
  if (Bytes(again) != Bytes(record)) Fail("a saved record loads back different");
  if (CountEntries(folder) != 1) Fail("a temporary file stayed beside the record");
}

}  // namespace fuzzsupport
