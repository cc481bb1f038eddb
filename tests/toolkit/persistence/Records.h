#pragma once
// Record types shared by the persistence tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "toolkit/persistence/IData.h"

namespace persistence_test {

// Each Tag is its own record type, hence its own DataController: tests that need a fresh
// controller use a tag of their own.
template <int Tag>
struct Progress : EngineExtensions::IData {
  int level = 0;
  float volume = 0.5f;
  std::string name;
  std::vector<int> unlocked;
  bool initialized = false;  // not saved: tells a record that went through Init()

  void Init() override {
    level = 1;
    name = "start";
    initialized = true;
  }
  DATA_RECORD_FIELDS(Progress, level, volume, name, unlocked)
};
using Save = Progress<0>;

// A second record type with other fields, for sharing one file.
struct Wallet : EngineExtensions::IData {
  int coins = 0;
  void Init() override { coins = 100; }
  DATA_RECORD_FIELDS(Wallet, coins)
};

// A record with its own conversion, which fails on request.
struct Fragile : EngineExtensions::IData {
  int value = 0;
  bool failToEncode = false;
  void Init() override { value = 1; }
  friend void to_json(nlohmann::json& j, const Fragile& f) {
    if (f.failToEncode) throw std::runtime_error("cannot encode");
    j = nlohmann::json{{"value", f.value}};
  }
  friend void from_json(const nlohmann::json& j, Fragile& f) { f.value = j.value("value", 0); }
};

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace persistence_test
