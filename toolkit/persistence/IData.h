#pragma once
// IData: the persistent data record of an application, one record per record type.
//
// A record type derives from IData, has a public constructor without arguments, and declares its
// saved fields once, with DATA_RECORD_FIELDS inside the type:
//
//   struct Progress : EngineExtensions::IData {
//     int level = 0;
//     std::string name;
//     void Init() override { level = 1; }
//     DATA_RECORD_FIELDS(Progress, level, name)
//   };
//
// That one declaration serves both savers: JsonSaver writes the fields as the members of one JSON
// object named after them, BinarySaver writes the same object as CBOR. On load, a field missing
// from the file keeps the value the constructor gave it and members the type does not know are
// ignored, so records written by an older or a different record type still load. A type that
// needs more than the macro offers (it takes at most 64 fields) may instead provide its own
// to_json/from_json pair for nlohmann::json; the savers need nothing else.

#include <concepts>

#include <nlohmann/json.hpp>

namespace EngineExtensions {

class IData {
 public:
  virtual ~IData() = default;
  // Fills a freshly constructed record with its starting values. Called by a saver's Load when
  // there is no file yet; a record read from a file is not passed through it.
  virtual void Init() = 0;

 protected:
  IData() = default;
  IData(const IData&) = default;
  IData(IData&&) = default;
  IData& operator=(const IData&) = default;
  IData& operator=(IData&&) = default;
};

// What the savers and the controller need of a record type.
template <class T>
concept DataRecord = std::derived_from<T, IData> && std::default_initializable<T> && std::copyable<T> &&
    requires(const T& record, const nlohmann::json& j) {
  nlohmann::json(record);
  { j.template get<T>() } -> std::same_as<T>;
};

}  // namespace EngineExtensions

// Declares the saved fields of a record type (use inside the type's body).
#define DATA_RECORD_FIELDS(Type, ...) NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(Type, __VA_ARGS__)
