#pragma once
// The content both sides of the kill test agree on: version v of the saved data is a record (or a
// set of settings) that can be rebuilt from v alone, so a load that gives anything else, a mix of
// two versions say, is seen at once. Sizes differ from one version to the next (20 to 80 kB), so a
// new binary file is often shorter than the old one and keeps its tail.

#include <string>
#include <vector>

#include "toolkit/persistence/IData.h"

namespace killtest {

struct KillRecord : EngineExtensions::IData {
  int version = 0;
  std::string payload;
  std::vector<int> numbers;
  void Init() override {}
  DATA_RECORD_FIELDS(KillRecord, version, payload, numbers)
};

inline std::string Payload(int version) {
  const std::size_t size = 20000 + static_cast<std::size_t>(version) * 7919u % 60000u;
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (static_cast<std::size_t>(version) + i) % 26);
  return text;
}

inline std::vector<int> Numbers(int version) {
  std::vector<int> numbers(64);
  for (int i = 0; i < 64; ++i) numbers[static_cast<std::size_t>(i)] = version * (i + 1);
  return numbers;
}

inline KillRecord RecordOf(int version) {
  KillRecord record;
  record.version = version;
  record.payload = Payload(version);
  record.numbers = Numbers(version);
  return record;
}

// The settings of version v: "version" (int), "payload" (text), "half" (float, v / 2, exact).
inline constexpr const char* kVersionKey = "version";
inline constexpr const char* kPayloadKey = "payload";
inline constexpr const char* kHalfKey = "half";

}  // namespace killtest
