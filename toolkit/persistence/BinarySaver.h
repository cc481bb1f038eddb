#pragma once
// BinarySaver<T>: keeps the record as CBOR in "data.bin" of the persistent data folder
// ("Assets/data.bin" inside the editor).
//
// A save replaces the file atomically (the same temporary file, flush and rename as JsonSaver), so
// an interrupted save, a kill or a power loss leaves the previous record whole, never a mix of new
// and old bytes. The new file holds the record followed, when the earlier file was longer, by that
// file's bytes after the record's end: the old tail stays, as it did when the file was overwritten
// in place, and the reader stops at the end of the first record, so it is ignored. A record that
// cannot be encoded leaves the file as it was. A file nested deeper than kMaxRecordDepth is refused.
// Contract in ISaver.h.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Files.h"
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
    std::string contents;
    try {
      const std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(nlohmann::json(*data));
      contents.assign(bytes.begin(), bytes.end());
    } catch (...) {
      detail::LogAndRethrow("Serialization failed due to: ");
    }
    const std::string path = this->GetPath();
    std::string previous;
    if (detail::ReadExisting(path, previous) && previous.size() > contents.size())
      contents.append(previous, contents.size());
    try {
      engine::files::WriteAtomically(path, contents);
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
