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
// ignored, so records written by an older or a different record type still load. A value that
// does not fit its field is refused, never cut to fit: an integer field (also inside a list or
// array) takes only whole numbers within the range of its type, a float field only numbers within
// the range of its type (NaN and the infinities of the binary format are kept), and the failure
// names the field (RecordFieldError: "field \"level\": 2.9 is not a whole number ..."). A type that
// needs more than the macro offers (it takes at most 64 fields) may instead provide its own
// to_json/from_json pair for nlohmann::json; the savers need nothing else.

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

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

namespace EngineExtensions {

// Raised when a record read from a file has a value that does not fit its field. `field` is the
// field's name, with the entry's index for lists and arrays, and the path for nested records
// ("unlocked[1]", "best.level").
class RecordFieldError : public std::runtime_error {
 public:
  RecordFieldError(std::string field, const std::string& reason)
      : std::runtime_error("field \"" + field + "\": " + reason), field_(std::move(field)), reason_(reason) {}
  const std::string& field() const { return field_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string field_, reason_;
};

namespace detail {

inline std::string DescribeValue(const nlohmann::json& j) {
  std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return text.size() > 40 ? text.substr(0, 36) + "..." : text;
}

template <class V>
V ReadWholeNumber(const nlohmann::json& j) {
  using L = std::numeric_limits<V>;
  const auto refuse = [&] {
    return std::out_of_range(DescribeValue(j) + " is not a whole number from " + std::to_string(L::min()) +
                             " to " + std::to_string(L::max()));
  };
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(L::max())) throw refuse();
    return static_cast<V>(u);
  }
  if (j.is_number_integer()) {
    const auto i = j.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<V>) {
      if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(L::max())) throw refuse();
    } else {
      if (i < static_cast<std::int64_t>(L::min()) || i > static_cast<std::int64_t>(L::max())) throw refuse();
    }
    return static_cast<V>(i);
  }
  if (j.is_number_float()) {
    // max + 1 is a power of two, exact as a double; max itself may round up to it.
    const double d = j.get<double>();
    const double below = static_cast<double>(L::min()), above = static_cast<double>(L::max()) + 1.0;
    if (!(d >= below && d < above) || d != std::floor(d)) throw refuse();
    return static_cast<V>(d);
  }
  throw std::invalid_argument(DescribeValue(j) + " is not a number");
}

template <class V>
struct IsStdVector : std::false_type {};
template <class E, class A>
struct IsStdVector<std::vector<E, A>> : std::true_type {};
template <class V>
struct IsStdArray : std::false_type {};
template <class E, std::size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};

// Reads `j` into `out`, checking the numbers the JSON library would convert unchecked; `field`
// names the value for errors.
template <class V>
void ReadFieldValue(const nlohmann::json& j, V& out, const std::string& field) {
  try {
    if constexpr (std::is_same_v<V, bool>) {
      j.get_to(out);
    } else if constexpr (std::is_integral_v<V>) {
      out = ReadWholeNumber<V>(j);
    } else if constexpr (std::is_floating_point_v<V>) {
      if (j.is_number()) {
        const double d = j.get<double>();
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<V>::max()))
          throw std::out_of_range(DescribeValue(j) + " is beyond the range of the field");
        out = static_cast<V>(d);
      } else {
        j.get_to(out);
      }
    } else if constexpr (IsStdVector<V>::value && !std::is_same_v<V, std::vector<bool>>) {
      if (!j.is_array()) {
        j.get_to(out);  // the library's own failure
        return;
      }
      V values(j.size());
      for (std::size_t i = 0; i < j.size(); ++i)
        ReadFieldValue(j[i], values[i], field + "[" + std::to_string(i) + "]");
      out = std::move(values);
    } else if constexpr (IsStdArray<V>::value) {
      if (!j.is_array() || j.size() != out.size()) {
        j.get_to(out);
        return;
      }
      V values = out;
      for (std::size_t i = 0; i < values.size(); ++i)
        ReadFieldValue(j[i], values[i], field + "[" + std::to_string(i) + "]");
      out = std::move(values);
    } else {
      j.get_to(out);
    }
  } catch (const RecordFieldError& e) {
    if (e.field() == field || e.field().rfind(field + "[", 0) == 0) throw;  // named from here down
    throw RecordFieldError(field + "." + e.field(), e.reason());
  } catch (const std::exception& e) {
    throw RecordFieldError(field, e.what());
  }
}

// One field of DATA_RECORD_FIELDS: a member missing from `j` gives the constructor's value.
template <class V>
void ReadField(const nlohmann::json& j, const char* name, V& out, const V& fallback) {
  auto it = j.find(name);
  if (it == j.end())
    out = fallback;
  else
    ReadFieldValue(*it, out, name);
}

inline void ExpectRecordObject(const nlohmann::json& j) {
  if (!j.is_object()) throw std::invalid_argument(std::string("a record is a JSON object, got ") + j.type_name());
}

}  // namespace detail
}  // namespace EngineExtensions

// Declares the saved fields of a record type (use inside the type's body).
#define DATA_RECORD_FIELDS(Type, ...)                                                              \
  friend void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {             \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                       \
  }                                                                                                \
  friend void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) {           \
    ::EngineExtensions::detail::ExpectRecordObject(nlohmann_json_j);                               \
    const Type nlohmann_json_default_obj;                                                          \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(DATA_RECORD_FIELD_FROM_JSON, __VA_ARGS__))            \
  }
#define DATA_RECORD_FIELD_FROM_JSON(field)                                                         \
  ::EngineExtensions::detail::ReadField(nlohmann_json_j, #field, nlohmann_json_t.field,            \
                                        nlohmann_json_default_obj.field);
