#pragma once
// BinarySaver<T>: keeps the record as CBOR in "data.bin" of the persistent data folder
// ("Assets/data.bin" inside the editor).
//
// The file is overwritten in place, never truncated: a record shorter than the file before it
// leaves the old tail after its end. The reader stops at the end of the first record, so that
// tail is ignored. A record that cannot be encoded leaves the file as it was; a failure while
// writing may leave it torn (use JsonSaver where that matters). A file nested deeper than
// kMaxRecordDepth is refused. Contract in ISaver.h.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "toolkit/persistence/IData.h"
#include "toolkit/persistence/ISaver.h"
#include "toolkit/persistence/SaverFiles.h"

namespace EngineExtensions {

template <DataRecord T>
class BinarySaver final : public ISaver<T> {
 public:
  BinarySaver() : buildSavePath_(engine::Application::persistentDataPath() + "/data.bin") {}

  std::string EditorSavePath() const override { return "Assets/data.bin"; }
  std::string BuildSavePath() const override { return buildSavePath_; }

  using ISaver<T>::Save;
  void Save(const T* data) override {
    if (!data) throw NullReferenceError("Data cannot be null");
    std::vector<std::uint8_t> bytes;
    try {
      bytes = nlohmann::json::to_cbor(nlohmann::json(*data));
    } catch (...) {
      detail::LogAndRethrow("Serialization failed due to: ");
    }
    detail::InPlaceFile file(this->GetPath());
    try {
      file.Write(bytes);
      file.Close();
    } catch (...) {
      detail::LogAndRethrow("Serialization failed due to: ");
    }
  }

  T Load() override {
    const std::string path = this->GetPath();
    T record{};
    if (!detail::FileExists(path)) {
      record.Init();
      Save(&record);
      return record;
    }
    std::string bytes;
    detail::ReadExisting(path, bytes);
    try {
      detail::CheckNesting(bytes, nlohmann::json::input_format_t::cbor);
      nlohmann::json::from_cbor(bytes, /*strict=*/false).get_to(record);
    } catch (...) {
      detail::LogAndRethrow("Deserialization failed due to: ");
    }
    return record;
  }

  void Delete() override { detail::DeleteIfExists(this->GetPath()); }

 private:
  std::string buildSavePath_;
};

}  // namespace EngineExtensions
