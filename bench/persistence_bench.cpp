// Save plus load of a record with 1,000 fields (250 each of int, float, text and flag), through
// each saver, and the same record's conversion alone (in memory), so the file work's share shows.
// The JSON save replaces its file atomically and flushes it to disk; the binary save overwrites in
// place without a flush.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Engine.h"
#include "toolkit/persistence/BinarySaver.h"
#include "toolkit/persistence/IData.h"
#include "toolkit/persistence/JsonSaver.h"

namespace {

constexpr size_t kPerKind = 250;

const std::vector<std::string>& FieldNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const char* kind : {"count", "ratio", "label", "flag"})
      for (size_t i = 0; i < kPerKind; ++i) n.push_back(std::string(kind) + std::to_string(i));
    return n;
  }();
  return names;
}

// 1,000 named fields; the conversion is written out by hand because the field macro stops at 64.
struct WideRecord : EngineExtensions::IData {
  std::array<int, kPerKind> counts{};
  std::array<float, kPerKind> ratios{};
  std::array<std::string, kPerKind> labels{};
  std::array<bool, kPerKind> flags{};

  void Init() override {
    for (size_t i = 0; i < kPerKind; ++i) {
      counts[i] = static_cast<int>(i * 7919 % 100000);
      ratios[i] = static_cast<float>(i) / 3.f;
      labels[i] = "label number " + std::to_string(i);
      flags[i] = i % 3 == 0;
    }
  }

  friend void to_json(nlohmann::json& j, const WideRecord& r) {
    const auto& names = FieldNames();
    j = nlohmann::json::object();
    for (size_t i = 0; i < kPerKind; ++i) {
      j[names[i]] = r.counts[i];
      j[names[kPerKind + i]] = r.ratios[i];
      j[names[2 * kPerKind + i]] = r.labels[i];
      j[names[3 * kPerKind + i]] = r.flags[i];
    }
  }
  friend void from_json(const nlohmann::json& j, WideRecord& r) {
    const auto& names = FieldNames();
    for (size_t i = 0; i < kPerKind; ++i) {
      r.counts[i] = j.value(names[i], r.counts[i]);
      r.ratios[i] = j.value(names[kPerKind + i], r.ratios[i]);
      r.labels[i] = j.value(names[2 * kPerKind + i], r.labels[i]);
      r.flags[i] = j.value(names[3 * kPerKind + i], r.flags[i]);
    }
  }
};

// A headless engine whose data folder is a fresh temporary folder.
class BenchEngine {
 public:
  BenchEngine() {
    folder_ =
        std::filesystem::temp_directory_path() / ("beltway-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
    engine::EngineOptions options;
    options.dataFolder = folder_;
    options.persistSettings = false;
    engine_ = std::make_unique<engine::Engine>(options);
  }
  ~BenchEngine() {
    engine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<engine::Engine> engine_;
};

template <class Saver>
void BM_SaveLoad(benchmark::State& state) {
  BenchEngine engine;
  Saver saver;
  WideRecord record;
  record.Init();
  for (auto _ : state) {
    saver.Save(record);
    WideRecord loaded = saver.Load();
    benchmark::DoNotOptimize(loaded.counts.data());
  }
  state.counters["file bytes"] = static_cast<double>(std::filesystem::file_size(saver.GetPath()));
}
BENCHMARK_TEMPLATE(BM_SaveLoad, EngineExtensions::JsonSaver<WideRecord>)
    ->Name("SaveLoad/Json")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SaveLoad, EngineExtensions::BinarySaver<WideRecord>)
    ->Name("SaveLoad/Binary")
    ->Unit(benchmark::kMicrosecond);

void BM_EncodeDecodeJson(benchmark::State& state) {
  WideRecord record;
  record.Init();
  for (auto _ : state) {
    std::string text = nlohmann::json(record).dump();
    WideRecord loaded = nlohmann::json::parse(text).get<WideRecord>();
    benchmark::DoNotOptimize(loaded.counts.data());
  }
}
BENCHMARK(BM_EncodeDecodeJson)->Name("InMemory/Json")->Unit(benchmark::kMicrosecond);

void BM_EncodeDecodeCbor(benchmark::State& state) {
  WideRecord record;
  record.Init();
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(nlohmann::json(record));
    WideRecord loaded = nlohmann::json::from_cbor(bytes, false).get<WideRecord>();
    benchmark::DoNotOptimize(loaded.counts.data());
  }
}
BENCHMARK(BM_EncodeDecodeCbor)->Name("InMemory/Binary")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
