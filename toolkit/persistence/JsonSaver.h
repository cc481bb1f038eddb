#pragma once
// JsonSaver<T>: keeps the record as one compact JSON object, UTF-8 without a byte-order mark, in
// "data.json" of the persistent data folder ("Assets/data.json" inside the editor).
//
// A save replaces the file atomically (temporary file in the same folder, flushed, renamed over
// the old one, folder flushed), so an interrupted save, a power loss or a full disk leaves the
// previous record intact and loadable, never a torn or empty file. A record that cannot be
// converted leaves the file untouched; so does one holding NaN or an infinity, which JSON text
// cannot hold (refused as a serialisation failure naming the field). A file nested deeper than
// kMaxRecordDepth is refused. Contract in ISaver.h.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Files.h"
#include "toolkit/persistence/IData.h"
#include "toolkit/persistence/ISaver.h"
#include "toolkit/persistence/SaverFiles.h"

namespace EngineExtensions {

template <DataRecord T>
class JsonSaver final : public ISaver<T> {
 public:
  JsonSaver() : buildSavePath_(engine::Application::persistentDataPath() + "/data.json") {}

  std::string EditorSavePath() const override { return "Assets/data.json"; }
  std::string BuildSavePath() const override { return buildSavePath_; }

  using ISaver<T>::Save;
  void Save(const T* data) override {
    if (!data) throw NullReferenceError("Data cannot be null");
    std::string text;
    try {
      const nlohmann::json json(*data);
      detail::CheckFinite(json);
      text = json.dump();
    } catch (...) {
      detail::LogAndRethrow("Serialization failed due to: ");
    }
    try {
      engine::files::WriteAtomically(this->GetPath(), text);
    } catch (...) {
      detail::LogAndRethrow("File save failed due to: ");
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
    std::string text;
    try {
      text = engine::files::ReadAll(path);
    } catch (...) {
      detail::LogAndRethrow("Couldn't read data from " + path + " due to: ");
    }
    try {
      detail::CheckNesting(text, nlohmann::json::input_format_t::json);
      nlohmann::json::parse(text).get_to(record);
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
